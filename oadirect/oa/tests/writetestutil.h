#pragma once

// Helpers of the writer tests: hex literals, little-endian words, property
// records, the compact box tables, and a plain reading of the nested object tables the writer lays out.

#include "oawriterecords.h"
#include "oawriteshapes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace writetest {

// "FF FF 00 C8" -> bytes (spaces and commas ignored).
QByteArray hex(const char* text);
// Little-endian u32 words -> bytes.
QByteArray words(std::initializer_list<quint32> values);
quint32 u32At(const QByteArray& b, qint64 at);
quint64 u64At(const QByteArray& b, qint64 at);
qint32 i32At(const QByteArray& b, qint64 at);
// Bytes as lower-case hex pairs separated by spaces, for readable failures.
std::string spaced(const QByteArray& b);

struct NestedMember {
    quint64 id = 0;
    quint64 offset = 0; // as stored
    quint64 size = 0;
};

// A nested object table as laid out by writeNestedObjTable.
struct NestedTable {
    QByteArray bytes;
    qint64 dataOffsetAt = 0;
    quint64 dataOffset = 0;
    quint32 capacity = 0;
    QList<NestedMember> members;
    quint64 bias = 0; // 4 when the columns start a word after their offsets

    // The member's bytes (empty when absent).
    QByteArray member(quint64 id) const;
    bool has(quint64 id) const;
    // `length` bytes of the table from the member's first byte on (across
    // member boundaries).
    QByteArray from(quint64 id, qsizetype length) const;
    QList<quint64> ids() const;
    // Count member 2 (allocated rows) and 3 (rows).
    quint32 allocatedRows() const { return u32At(member(2), 0); }
    quint32 rows() const { return u32At(member(3), 0); }
};

// A property of `type` (its value left at the default) owned as given: -1 the
// design, else the owner kind and its 1-based index.
oa::WritePropRecord prop(const QString& name, quint8 type, qint32 ownerKind = -1, qint32 ownerIndex = -1);

// Boxes on one pair as the writer gathers them, `types` a byte each (a
// missing one a box).
oa::CompactBoxes onePair(qint32 layer, qint32 purpose, const QList<oa::ObjBox>& boxes, const QByteArray& types = {});
// The box file's compact shape tables of boxes on one pair.
oa::ShapeTables boxShapeTables(
    qint32 layer, qint32 purpose, const QList<oa::ObjBox>& boxes, const QByteArray& types = {});
// The compact tables of boxes on two to four pairs; false, and `out`
// untouched, when the shapes do not take them.
bool multiPairBoxTables(const QList<oa::WriteShapeRecord>& shapes, oa::ShapeTables& out);

NestedTable parseNestedTable(const QByteArray& table, quint32 alignmentBase = 0, bool offsetBias = false);
// A sub-table as placed in a shape-table column at `position`: one word, then
// the table.
NestedTable parseSubTable(const QByteArray& column, quint32 position = 0);

} // namespace writetest
