#pragma once

// The object tables of a design besides its shapes: the name table, nets and
// global members, terminals, pins, instance headers and instances, vector
// instance definitions, instance terminals, boundaries and properties. Each
// builder returns the finished table; the design assembly places it.
//
// Name references: a name-table entry is 2 x string offset + 2; nets,
// terminals, instances and vector definitions refer to their name as
// 2 x row + 1 (0: no name); instance headers name their library, cell and
// view by row + 1.

#include "oageometry.h"
#include "oawritebytes.h"
#include "oawriterecords.h"

#include <QByteArray>
#include <QList>

namespace oa {

// The name-table entry of the string at pool offset `offset`.
inline quint32 nameEntryOf(quint64 offset)
{
    return quint32(2 * offset + 2);
}

// The name table of `entries` (row 0 first), one column 0x101.
QByteArray buildNameTable(const QList<quint32>& entries);
// The compact name table of a design without instances whose nets and
// terminals carry 1, 2 or 4 distinct names: `byteList` holds the cell name's
// entry and one per name, each 2 x offset + 2 (every offset at most 126).
// Empty for any other length.
QByteArray buildSdkConnNameTable(const QByteArray& byteList);

// Nets: `nameRefs` per net; `firstTerms` and `firstInstTerms` per net, the
// first terminal on it and the first row of its instance terminals' list (-1
// none).
QByteArray buildNetTable(const QList<WriteNetRecord>& nets, const QList<quint32>& nameRefs,
    const QList<qint32>& firstTerms, const QList<qint32>& firstInstTerms);
// The global members: the 0-based net index of every global net.
QByteArray buildGlobalMemTable(const QList<quint32>& globalNets);
QByteArray buildTermTable(const QList<WriteTermRecord>& terms, const QList<quint32>& nameRefs);
// `nameValues`: each pin's name as stored (2 x pool offset + 1; even: none).
QByteArray buildPinTable(const QList<WritePinRecord>& pins, const QList<quint32>& nameValues);
// The lists that tie instance terminals to their instances and nets, threaded
// as the kit threads them: a new instance terminal goes to the front of its
// instance's list and of its net's, so each list starts at its highest row
// and runs down. Rows without a valid instance or net are on no such list.
struct InstTermChains {
    QList<qint32> instanceHead;   // per instance: the first row of its list, -1 none
    QList<qint32> netHead;        // per net
    QList<qint32> nextInInstance; // per instance terminal: the next row of its instance's list, -1 at the end
    QList<qint32> nextOnNet;      // per instance terminal: the next row of its net's list
};
InstTermChains chainInstTerms(const QList<WriteInstTermRecord>& instTerms, qsizetype instances, qsizetype nets);
// `termPositions`: per instance terminal, its terminal's position in its
// header's names, or -1 for its termIndex. Each row keeps its next on its net
// and in its instance from `chains`; no column names the instance.
QByteArray buildInstTermTable(
    const QList<WriteInstTermRecord>& instTerms, const QList<qint32>& termPositions, const InstTermChains& chains);

// One row per master: the name-table rows of its library, cell and view.
// `termNameRefs`: per header, the name references of the terminal names its
// instances' instance terminals count in (none: they count in master rows);
// `termNameUses`: per header and name, how many instance terminals name it.
QByteArray buildInstHeaderTable(const QList<quint32>& libRows, const QList<quint32>& cellRows,
    const QList<quint32>& viewRows, const QList<QList<quint32>>& termNameRefs,
    const QList<QList<quint32>>& termNameUses);
// One row per instance: its master (0-based), its name row (-1 none), its
// vector definition (0-based; 0 for scalars and arrays) and its first instance
// terminal (-1 none).
QByteArray buildInstTable(const QList<WriteInstRecord>& instances, const QList<quint32>& masterIndex,
    const QList<qint32>& nameRows, const QList<quint32>& vectorDefIndex, const QList<qint32>& firstInstTerms);
// 12 zero bytes, then the values as signed 32-bit words.
void writeVarMemTblI4(ByteWriter& w, const QList<qint32>& values);
// One row per vector definition; the entries already stored (name reference,
// lowest bit + 1, highest bit + 1).
QByteArray buildVectorInstDefTable(
    const QList<quint32>& nameEntries, const QList<quint32>& lowEntries, const QList<quint32>& highEntries);

QByteArray buildBoundaryTable(const QList<QList<ObjPoint>>& boundaries, const QList<ObjBox>& boundaryBoxes);

// `nameRefs` per property: the pool offset of its name; `valueRefs`: that of
// a string property's value or an application value's type name (0 for the
// others).
QByteArray buildPropTable(
    const QList<WritePropRecord>& props, const QList<quint32>& nameRefs, const QList<quint32>& valueRefs);

} // namespace oa
