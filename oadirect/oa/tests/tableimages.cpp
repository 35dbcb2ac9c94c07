#include "tableimages.h"

#include "testimages.h"

namespace oatest {

namespace {

constexpr quint64 kNameTableDataId = 11;

// The stored bytes of a column: a 4-byte word the decoder passes over, then
// the content.
QByteArray storedColumn(const QByteArray& content)
{
    return OaImageBuilder::le4(0) + content;
}

QByteArray indexTable(const QList<quint32>& values, quint32 width)
{
    // indexColumn() writes the passed-over word first; the content starts
    // with the marker.
    return indexColumn(values, width).mid(4);
}

} // namespace

TableImageBuilder::TableImageBuilder(quint16 dbType, bool opposite)
    : m_image(opposite)
{
    m_image.dbType = dbType;
}

void TableImageBuilder::setStrings(const QStringList& texts)
{
    quint32 key = 0;
    for (const QString& text : texts) {
        m_keys.insert(text, key);
        key += quint32(text.toUtf8().size()) + 1;
    }
    m_image.addStrings(texts);
}

quint32 TableImageBuilder::key(const QString& text) const
{
    return m_keys.value(text, 0xFFFFFFFEu);
}

void TableImageBuilder::addTable(quint64 dataId, quint32 type, quint32 rows, const QList<Column>& columns)
{
    // Member 2: capacity, then the word that the table's own row-count
    // readers take (member 3's word in a real table).
    QList<OaImageBuilder::Column> stored{{2, m_image.u4(rows) + m_image.u4(rows)}, {3, m_image.u4(rows)}};
    for (const Column& c : columns)
        stored.append({c.member, storedColumn(c.content)});
    // Real tables keep their table of contents behind the columns, so no
    // column is cut short by the table's end: member 4 stands in for it.
    stored.append({4, QByteArray(16, '\0')});
    m_image.addObjectTable(dataId, type, stored);
}

void TableImageBuilder::addNameTable(const QStringList& names, const QByteArray& kinds)
{
    QList<quint32> entries;
    for (const QString& name : names)
        entries.append(name.isEmpty() ? 0 : 2 * key(name) + 2);
    QList<Column> columns{{257, stored(entries, 4)}};
    if (!kinds.isEmpty())
        columns.append({256, OaImageBuilder::le4(0xC8000000u) + kinds});
    addTable(kNameTableDataId, 0xFFFFFFF0u, quint32(names.size()), columns);
}

QByteArray TableImageBuilder::refs(const QList<quint32>& values, quint32 width)
{
    QList<quint32> plusOne;
    for (quint32 v : values)
        plusOne.append(v == 0xFFFFFFFFu ? 0 : v + 1);
    return indexTable(plusOne, width);
}

QByteArray TableImageBuilder::stored(const QList<quint32>& values, quint32 width)
{
    return indexTable(values, width);
}

QByteArray TableImageBuilder::flags(const QList<quint16>& values)
{
    // Not interpreted, f = 1 (the width word is the only header word), entry
    // width 2, then the entries.
    QByteArray bytes = OaImageBuilder::le4(0) + OaImageBuilder::le4(1) + OaImageBuilder::le4(2);
    for (quint16 v : values)
        bytes += char(v & 0xFF) + QByteArray(1, char(v >> 8));
    return bytes;
}

QByteArray TableImageBuilder::words(const QList<qint32>& values) const
{
    QByteArray bytes;
    for (qint32 v : values)
        bytes += m_image.u4(quint32(v));
    return bytes;
}

QByteArray TableImageBuilder::boxes(const QList<oa::ObjBox>& values) const
{
    QByteArray bytes(4, '\0');
    for (const oa::ObjBox& b : values)
        bytes += words({b.x1, b.y1, b.x2, b.y2});
    return bytes;
}

QByteArray TableImageBuilder::pool(const QList<Column>& subColumns) const
{
    // The pool's start is a column start, 4 past an 8-aligned offset: a
    // leading length word of 4 puts its table of contents on the next
    // multiple of 8.
    const qint64 n = subColumns.size();
    const qint64 columnsAt = 4 + 16 + 24 * n;
    QList<qint64> offsets;
    QByteArray body;
    for (const Column& c : subColumns) {
        offsets.append(columnsAt + body.size());
        QByteArray column = storedColumn(c.content);
        column.append(QByteArray((8 - column.size() % 8) % 8, '\0'));
        body += column;
    }
    QByteArray bytes = OaImageBuilder::le4(4) + m_image.u8(0) + m_image.u4(quint32(n)) + m_image.u4(quint32(n));
    for (const Column& c : subColumns)
        bytes += m_image.u8(c.member);
    for (qint64 o : offsets)
        bytes += m_image.u8(quint64(o));
    for (qint64 i = 0; i < n; ++i)
        bytes += m_image.u8(quint64((i + 1 < n ? offsets[i + 1] : columnsAt + body.size()) - offsets[i]));
    return bytes + body;
}

} // namespace oatest
