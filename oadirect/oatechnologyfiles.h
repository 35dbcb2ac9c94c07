#pragma once

#include "oafilestamp.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace oa {
class OaDatabase;
}

// The files that say which technology a library's designs use, kept from one
// read to the next while they stay as they were: each tech.db decoded for
// its layers, units and via definitions, and the technology library that
// each data.dm names. A library's technology is asked for by every layout
// read and by every cell it sends, and a process design kit's tech.db is
// large, where the designs read are often small.
//
// A file is taken again when its stamp (OaFileStamp) differs from the one it
// was read with, and a file whose stamp was not settled when it was read is
// not kept at all: a write in the same tick of the file system's clock would
// not show. A read keeps what it was given for its whole length.
class OaTechnologyFiles {
public:
    struct Technology {
        std::shared_ptr<const oa::OaDatabase> database; // null: it does not load
        QString error;
    };

    // The tech.db at `file`, loaded and decoded for the technology kinds.
    Technology technology(const QString& file);
    // The library a data.dm names as "techLibName" (its quotes removed), or
    // empty when the file is absent, does not load or names none.
    QString techLibName(const QString& dataDm);

    // Milliseconds since the epoch: a test moves the clock on to settle the
    // files it has just written.
    std::function<qint64()> clock;

private:
    template <class Value>
    struct Kept {
        OaFileStamp stamp;
        Value value;
    };
    // The value kept for `file` when its stamp is unchanged, else `read(file)`,
    // kept when the file stayed as it was while it was read and had settled.
    template <class Value, class Read>
    Value keptOrRead(QHash<QString, Kept<Value>>& kept, const QString& file, Read&& read);
    qint64 now() const;

    QHash<QString, Kept<Technology>> technologies;
    QHash<QString, Kept<QString>> techLibNames;
};
