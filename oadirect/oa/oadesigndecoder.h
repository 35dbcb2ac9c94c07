#pragma once

// The design decoder: instances (with arrays and vector instances), vias and
// the design's via parameter sets. It has its own nested-table readers, which
// search for a table of contents and keep column offsets as stored, and the
// name machinery every instance and via goes through. Created for one decode
// of one database and dropped afterwards.

#include "bytereader.h"
#include "oabusnames.h"
#include "oadesignrecords.h"
#include "oaidmap.h"
#include "oaindexcolumns.h"
#include "oainstancelist.h"
#include "oanestedtable.h"
#include "oastrings.h"
#include "oatoc.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

namespace oa {

// The status word of an instance or via row: bit 5 in block, bit 8
// implicit, bit 9 excluded.
struct InstStatus {
    static constexpr quint32 kInBlock = 0x20;
    static constexpr quint32 kImplicit = 0x100;
    static constexpr quint32 kExcluded = 0x200;
    // The word of a row without one: in block, neither implicit nor excluded.
    static constexpr quint32 kUnknown = kInBlock;

    bool implicit = false;
    bool inBlock = true;
    bool excluded = false;
    void set(quint32 word)
    {
        implicit = word & kImplicit;
        inBlock = word & kInBlock;
        excluded = word & kExcluded;
    }
};

class OaDesignDecoder {
public:
    void decode(const QByteArray& data, bool swap, const QList<FileTocEntry>& toc, const StringList& strings);

    // Names.
    QString lookupString(quint64 key) const;
    QString lookupLocalNameRef(quint32 ref) const;
    QString lookupInternalNameRef(quint32 ref) const;
    QString lookupStringFlexible(quint32 ref) const { return lookupInternalNameRef(ref); }
    QString resolveNameRef(quint32 ref) const;
    bool readNameRefColumnRow(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, quint64 member, qint64 row,
        QString& out) const;
    void parseNameTbl(const QList<FileTocEntry>& toc);
    // The name of a 0-based row of the design name table, or an empty text.
    QString nameTableEntry(quint32 row) const;
    static QString autoInstName(qint64 n);
    static QString autoViaName(qint64 n);

    // Nested-table readers. Column positions are relative to the stored
    // column offset (the column base).
    bool parseNestedToc(qint64 tableStart, qint64 tableEnd, NestedToc& out) const;
    static qint64 tocColumnOffset(const NestedToc& toc, quint64 member);
    static quint64 tocColumnSize(const NestedToc& toc, quint64 member, quint64 defaultSize);
    quint32 readTableNumUsed(qint64 tableStart, const NestedToc& toc) const;
    bool readOaIndexTbl(qint64 start, qint64 end, QList<quint32>& out) const;
    bool readOaUInt16Tbl(qint64 start, qint64 end, QList<quint32>& out) const;
    bool readIndexMemTbl(qint64 start, qint64 end, QList<quint32>& out) const;
    bool readU1MemTbl(qint64 start, qint64 end, QList<quint32>& out) const;
    bool readIndexMemTblValue(qint64 start, qint64 end, qint64 index, quint32& out) const;
    // An index column of the Inst or InstHeader table, as references, from
    // the column's stored offset `at`.
    bool findInstIndexTbl(qint64 at, qint64 end, IndexColumn& out) const;

    // Instances.
    void decodeInstTable(const FileTocEntry& inst, const FileTocEntry& header);
    // An InstHeader table: where it lies, its table of contents and its
    // library, cell and view columns (empty where it has none), found once
    // for all the headers the rows name, with the name each column gave
    // last: headers share their library and view, and a name costs a
    // string look-up.
    struct InstHeaderTable {
        InstHeaderTable(const OaDesignDecoder& decoder, const NestedToc& headerToc, qint64 headerStart,
            qint64 headerEnd);
        struct LastName {
            quint32 entry = 0xFFFFFFFFu; // beyond any name table: its name is empty
            QString name;
        };
        const NestedToc& toc;
        qint64 start;
        qint64 end;
        IndexColumn nameColumns[3];
        LastName lastNames[3];
    };
    // The master a header row names (from 1), or nothing.
    std::optional<InstanceMaster> resolveMasterForHeader(InstHeaderTable& headers, quint32 headerIndex) const;

    // Instance arrays and vector instances.
    quint32 readInstSubDataIndex(const NestedToc& toc, qint64 tableStart, qint64 row) const;
    void decodeArrayInstAttrs(InstanceDetails& record, const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
        qint64 row) const;
    void decodeVectorInstAttrs(InstanceDetails& record, const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
        qint64 row) const;
    void decodeVectorInstBitAttrs(InstanceDetails& record, const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
        qint64 row) const;
    bool readArrayDimU4(qint64 start, qint64 end, qint64 row, quint32& out) const;
    bool readArrayInterleavedDims(qint64 start, qint64 end, qint64 row, quint32& rows, quint32& cols) const;
    bool readVarMemTblI4(qint64 start, qint64 end, qint64 row, qint32& out) const;
    bool readSubTblU32(const NestedToc& subToc, qint64 subStart, qint64 end, quint64 member, qint64 row,
        quint32& out) const;

    // Vias.
    void decodeDesignViaParamTable(const FileTocEntry& entry);
    void decodeViaTable(const FileTocEntry& via, const FileTocEntry& header);
    // The via header table's columns, one entry per header row (names and
    // numbers as stored).
    struct ViaHeaders {
        qint64 rows = 0;
        QList<quint16> flags; // bit 15 deleted
        QList<quint32> libs, cells, views; // a custom via's master: name-table row + 1
        QList<quint32> defNames;           // a standard via's definition: string key + 1
        QList<quint32> paramSets;          // the via's own parameter set, from 1; 0 none
    };
    ViaHeaders readViaHeaders(const NestedToc& headerToc, qint64 headerStart, qint64 headerEnd) const;
    void applyViaHeader(const ViaHeaders& headers, quint32 header, ViaRecord& via) const;
    // The index table of a member exactly where its column begins, entries as
    // stored; empty when the table has no such member or it holds none.
    QList<quint32> readExactIndexColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
        quint64 member) const;
    // The flags word of the first `rows` rows, as far as the column holds them.
    QList<quint16> readFlagsColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 rows) const;

    // Listings to standard error, as DumpOptions describes them.
    bool listInstanceColumns = false;
    bool listInstanceRows = false;

    // Outputs.
    InstanceList instances;
    QList<ViaRecord> vias;
    QList<ViaParamRecord> viaParams; // stays here: vias carry copies of theirs

private:
    enum class ColumnReading { OaIndex, OaUInt16, IndexMem };
    // Whole-column readings repeat per row; each is read once per decode.
    const QList<quint32>* cachedColumn(ColumnReading how, qint64 start, qint64 end) const;
    const QList<quint32>* statusColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd) const;
    QString headerName(qint64 at, qint64 headerStart, qint64 headerEnd, quint32 headerRow) const;
    qint64 headerBase(const NestedToc& headerToc, qint64 headerStart) const;
    std::optional<InstanceMaster> masterFromNameColumns(InstHeaderTable& headers, quint32 row) const;
    // The row loop of decodeInstTable, apart from the table's setup so that
    // its few values stay in registers.
    struct InstRows;
    void decodeInstRows(const InstRows& rows);
    bool nameInstance(quint32 ref, qint64 row, InstanceRow& out) const;
    QString busInstanceName(quint32 ref) const;
    void addInstanceDetails(InstanceRow& row, quint32 nameRef, const NestedToc& toc, qint64 tableStart,
        qint64 tableEnd, qint64 r);
    quint32 headerFromBytes(std::optional<QList<quint32>>& bytes, qint64 column, qint64 columnEnd, qint64 row) const;
    quint32 masterOfHeader(IdMapOf<quint32>& masters, InstHeaderTable& headers, quint32 headerId);
    qint64 subTableRow(const NestedToc& toc, qint64 tableStart, qint64 row) const;
    bool readVectorSubTable(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row, quint64 member,
        quint32* values, int count) const;
    bool parseSubTable(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, quint64 member, qint64& start,
        qint64& end, NestedToc& sub) const;
    void debugTableListing(const NestedToc& instToc, const NestedToc& headerToc) const;

    ByteReader reader;
    QList<quint32> nameTable;
    NameTableKinds nameKinds; // slot kinds and bus names
    StringLookup strings;
    StringList stringList; // as bus names read it
    struct ColumnKey {
        ColumnReading how;
        qint64 start;
        qint64 end;
        friend bool operator==(const ColumnKey& a, const ColumnKey& b)
        {
            return a.how == b.how && a.start == b.start && a.end == b.end;
        }
        friend size_t qHash(const ColumnKey& k, size_t seed = 0)
        {
            return qHashMulti(seed, int(k.how), k.start, k.end);
        }
    };
    mutable QHash<ColumnKey, QList<quint32>> columnCache;
};

// Splits a library name "lib.cell.view" into its parts where cell or view is
// empty; a name of any other number of dotted parts stays as it is.
void splitCombinedLcv(QString& lib, QString& cell, QString& view);

// One via parameter set (88 bytes in the file's byte order) at `at`; false
// only when it does not fit in the buffer.
bool parseViaParamDataAt(const ByteReader& reader, qint64 at, bool swap, ViaParamRecord& out);

} // namespace oa
