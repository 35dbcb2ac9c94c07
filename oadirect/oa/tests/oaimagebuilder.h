#pragma once

// Builds small OpenAccess database images for tests: header, TOC, header-body
// metadata, string table, data-table map and object tables with nested tables
// of contents, in either byte order, uncompressed or compressed with either
// scheme. Compressed images inflate to exactly the uncompressed image (the
// per-member scheme keeps plain what it does not compress).

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace oatest {

enum class Compression { None, WholeDatabase, PerMember };

class OaImageBuilder {
public:
    // One member column of an object table: raw bytes placed at an 8-aligned
    // position; the nested TOC stores that position.
    struct Column {
        quint64 member;
        QByteArray bytes;
    };

    explicit OaImageBuilder(bool opposite = false) : m_opposite(opposite) {}

    quint16 dbType = 0;
    quint16 schemaRevision = 99;

    // Values in the image's byte order.
    QByteArray u2(quint16 v) const;
    QByteArray u4(quint32 v) const;
    QByteArray u8(quint64 v) const;
    static QByteArray le4(quint32 v);
    // A NUL-terminated text padded to whole 8-byte units.
    static QByteArray cstring(const QByteArray& text);

    // A header-body section (metadata such as ZFlags is added by build()).
    void addHeaderBodySection(quint64 dataId, const QByteArray& bytes);
    // A body section, placed after the header body.
    void addSection(quint64 dataId, const QByteArray& bytes);
    // A TOC entry with an all-ones offset.
    void addAbsentEntry(quint64 dataId);
    // The string table (data ID 43) in the 32-bit layout.
    void addStrings(const QStringList& texts, quint64 dataId = 43);
    // The same with texts as raw bytes (for bytes that are no valid UTF-8).
    void addStringBytes(const QList<QByteArray>& texts, quint64 dataId = 43);
    // An object table and its data-table map entry. The section starts with the
    // leading length word, then the nested TOC, then the columns.
    void addObjectTable(quint64 dataId, quint32 type, const QList<Column>& columns);
    // The bytes of an object table as addObjectTable lays them out: for a
    // section that is no object table (the name table) or a column that is a
    // nested table of its own.
    QByteArray tableBytes(const QList<Column>& columns) const;
    // Count column (members 2 and 3): one value in the image's byte order.
    Column countColumn(quint64 member, quint32 rows) const { return {member, u4(rows) + QByteArray(4, 0)}; }

    // The image; `chunkBytes` is the body slice per chunk of the whole-database scheme.
    QByteArray build(Compression compression = Compression::None, int chunkBytes = 256) const;

private:
    struct Section {
        quint64 dataId;
        QByteArray bytes;
        bool headerBody;
        bool absent;
        QList<std::pair<qint64, qint64>> compressible; // ranges inside the section, per-member scheme
    };
    QByteArray objectTableBytes(const QList<Column>& columns, QList<std::pair<qint64, qint64>>& ranges) const;
    QByteArray chunk(const QByteArray& plain) const;

    bool m_opposite;
    QList<Section> m_sections;
    QList<std::pair<quint64, quint32>> m_map;
};

} // namespace oatest
