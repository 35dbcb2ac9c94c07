#pragma once

// Images whose object tables are laid out as real files lay them out for the
// table decoder: a column's content sits 4 bytes past its stored offset, and
// the row count is the word of member 3 (which member 2's second word
// repeats, as the consecutive count words of real tables do).

#include "oageometry.h"
#include "oaimagebuilder.h"
#include "oatablelists.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace oa {
class OaDatabase;
}

namespace oatest {

class TableImageBuilder {
public:
    // One column: its member ID and the bytes at its column start, or, for
    // columns other decoders read from their stored offset, the bytes there.
    struct Column {
        quint64 member;
        QByteArray content;
        bool atStoredOffset = false;
    };

    explicit TableImageBuilder(quint16 dbType = 0, bool opposite = false);

    OaImageBuilder& image() { return m_image; }

    // The string table; key() gives each text's key.
    void setStrings(const QStringList& texts);
    quint32 key(const QString& text) const;

    // An object table of `rows` rows with the given columns.
    void addTable(quint64 dataId, quint32 type, quint32 rows, const QList<Column>& columns);
    // The design name table (data ID 11): one entry per slot, 2 x key + 2 for
    // a plain name; with `kinds` (1 plain, 2 bus bit, 3 bus) when given.
    void addNameTable(const QStringList& names, const QByteArray& kinds = QByteArray());

    QByteArray build(Compression compression = Compression::None) const { return m_image.build(compression); }

    // Column contents.
    // An index table read as references: each value stored + 1; kNoRef as 0.
    static QByteArray refs(const QList<quint32>& values, quint32 width = 4);
    // An index table read as stored.
    static QByteArray stored(const QList<quint32>& values, quint32 width = 4);
    // The flags data column, 2 bytes per row.
    static QByteArray flags(const QList<quint16>& values);
    // 32-bit words in the image's byte order (for boxes, points and pools).
    QByteArray words(const QList<qint32>& values) const;
    // Boxes of 16 bytes per row behind a 4-byte header.
    QByteArray boxes(const QList<oa::ObjBox>& values) const;
    // A nested pool: a whole object table inside a column.
    QByteArray pool(const QList<Column>& subColumns) const;

private:
    OaImageBuilder m_image;
    QHash<QString, quint32> m_keys;
};

// Loads `image` into `db` and decodes all its tables, the nets and instance
// terminals with the others; the lists stay empty when it does not load.
const oa::TableLists& decodeTables(oa::OaDatabase& db, const QByteArray& image);

// A design with a table of every kind the table decoder reads, and a
// technology database likewise: small fixtures for the robustness test and
// seeds for the fuzz target.
TableImageBuilder sampleTableDesign(bool opposite = false);
TableImageBuilder sampleTableTech(bool opposite = false);

} // namespace oatest
