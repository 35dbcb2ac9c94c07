#pragma once

// A loaded database whose decoded lists a test fills by hand, for the dump
// sections: the records are exactly what the test says, whatever the decoders
// make of the image.

#include "oadatabaseprivate.h"

#include <QList>
#include <QString>

namespace oatest {

struct DumpFixture {
    // An image of `dbType` with one object table of each type in `tableTypes`
    // (data IDs 0x100 on, two rows and one column each), so that empty-table
    // lines and the unlisted-table listing have tables to report. Every decode
    // group counts as done, so the dump shows only what the test puts in.
    DumpFixture(quint16 dbType, const QList<quint32>& tableTypes);

    // The object-table block of the dump, from its "Object table blocks"
    // heading up to the instance and shape sections.
    QString tableBlock();
    // The instance and shape sections of the dump (with the shape
    // properties after them), without the final empty line.
    QString geometrySections();

    oa::OaDatabasePrivate db;
};

} // namespace oatest
