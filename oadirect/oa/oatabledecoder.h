#pragma once

#include "oabusnames.h"
#include "oaidmap.h"
#include "oanestedtable.h"
#include "oashapedecoder.h"
#include "oastringcache.h"
#include "oastrings.h"
#include "oatablelists.h"
#include "oatechlookup.h"
#include "oatoc.h"

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <forward_list>
#include <map>
#include <memory_resource>
#include <vector>

namespace oa {

// One object table opened for decoding: its range, its parsed nested table of
// contents and its row count.
struct OaTable {
    quint64 dataId = 0;
    qint64 start = 0; // T: the TOC entry's offset
    qint64 end = 0;   // E: offset + size
    quint32 rows = 0;

    // The table's contents and the flags of its rows, as many as the flags
    // column holds. The decoder keeps both for the whole decode; a table
    // opened again refers to them instead of copying their lists.
    const NestedToc& toc() const { return *m_toc; }
    const QList<quint16>& flags() const { return *m_flags; }

    bool has(quint64 member) const { return m_toc->columnOffsets.contains(member); }
    // The flags of `row`; false, with 0, when the column does not hold the row.
    bool readFlags(quint32 row, quint16& out) const
    {
        out = row < quint32(m_flags->size()) ? m_flags->at(row) : 0;
        return row < quint32(m_flags->size());
    }
    // Absolute start of a member's column, or -1 when the member is absent.
    qint64 column(quint64 member) const;
    // Where a member's column ends: the next column's start, or the table end.
    qint64 columnEnd(quint64 member) const;

private:
    friend class OaTableDecoder;
    static const NestedToc& noToc();
    static const QList<quint16>& noFlags();

    const NestedToc* m_toc = &noToc();
    const QList<quint16>* m_flags = &noFlags();
};

// Bit 15 of a row's flags marks a deleted property or parameter. In other
// tables the slot of a deleted object has flags of exactly this value (the
// technology's pseudo purposes carry bit 15 beside other flags, and live).
constexpr quint16 kDeletedRow = 0x8000;

// Rows 0 to rows - 1 of a table except the slots of deleted objects, walked
// in place: a table keeps those slots, with their old names and links, but
// they are not objects any more.
class LiveRows {
public:
    class Iterator {
    public:
        // The flags are taken once: the row walk appends records, which the
        // compiler cannot tell from writes to the table's flags.
        Iterator(const OaTable& table, quint32 row)
            : m_flags(table.flags().constData()),
              m_flagged(qMin(table.rows, quint32(table.flags().size()))), m_row(row)
        {
            skipDeleted();
        }
        quint32 operator*() const { return m_row; }
        Iterator& operator++()
        {
            ++m_row;
            skipDeleted();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_row != other.m_row; }

    private:
        void skipDeleted()
        {
            while (m_row < m_flagged && m_flags[m_row] == kDeletedRow)
                ++m_row;
        }
        const quint16* m_flags;
        quint32 m_flagged; // the rows that have flags
        quint32 m_row;
    };

    explicit LiveRows(const OaTable& table) : m_table(table) {}
    // Whether no row is a deleted slot: row i is then the i-th live row.
    bool all() const
    {
        const quint16* flags = m_table.flags().constData();
        const quint16* end = flags + qMin(m_table.rows, quint32(m_table.flags().size()));
        return std::find(flags, end, kDeletedRow) == end;
    }
    Iterator begin() const { return Iterator(m_table, 0); }
    Iterator end() const { return Iterator(m_table, m_table.rows); }

private:
    const OaTable& m_table;
};

// Entry `row` of a column list, or kNoRef when the list is shorter.
inline quint32 refAt(const QList<quint32>& list, quint32 row)
{
    return row < quint32(list.size()) ? list[row] : kNoRef;
}

// What the instance tables say about instance terminals.
struct InstTermLinks {
    QList<quint32> firstInstTerm;        // per Inst-table row: its first instance terminal's row
    QList<quint32> headerOfInst;         // per Inst-table row: its InstHeader row
    QList<QList<RecordText>> headerTermNames; // per InstHeader row: the terminal names its instances count in
};

// The row a relative link of row `row` leads to, or kNoRef where the list
// ends. `stored` is the column's value as stored. Links from a row to another
// row of the same table (the next instance terminal of an instance, or on a
// net) are stored relative to the row: the low two bits 01 step forward, 11
// step back, by the value shifted right by two; anything else ends the list.
// Inline: an instance list takes one step per instance terminal.
inline quint32 relativeLinkTarget(quint32 stored, quint32 row)
{
    const quint32 step = stored >> 2;
    switch (stored & 3) {
    case 1: return step <= kNoRef - 1 - row ? row + step : kNoRef;
    case 3: return step <= row ? row - step : kNoRef;
    default: return kNoRef;
    }
}
// The instance (its Inst-table row) of each of `rows` instance terminals, from
// each instance's first instance terminal (references) and each row's next one
// in the same instance (relative links as stored); kNoRef where no instance's
// list reaches a row.
QList<quint32> instancesOfInstTerms(const QList<quint32>& firstInstTerms, const QList<quint32>& nextInInstance,
    quint32 rows);

// Decodes every object table that is neither a shape nor an instance/via
// table into the record lists of `lists`. Created for one decode and dropped
// afterwards. Best effort and silent: a damaged table, column or row is passed
// over or keeps its defaults; only the few unguarded row-count reads let
// OaError leave decode().
//
// The table readers live in one source file per concern: the frame and name
// lookups here, then properties, connectivity, hierarchy, groups, the other
// design tables, boundaries, technology layers, values, vias and application
// objects.
class OaTableDecoder {
public:
    OaTableDecoder();
    ~OaTableDecoder();

    // Decodes the tables of `toc`, each entry by its tableType; the nets and
    // instance terminals only with `part` All.
    void decode(const QByteArray& data, bool swap, quint16 dbType, const QList<FileTocEntry>& toc,
        const StringList& strings, TablePart part = TablePart::All);
    // Adds the nets and instance terminals of `toc` to `decoded`, the lists a
    // decode of the other tables of the same file made. The lists go back to
    // `decoded` whatever happens, holding none of these records when OaError
    // leaves.
    void decodeConnectivity(const QByteArray& data, bool swap, quint16 dbType, const QList<FileTocEntry>& toc,
        const StringList& strings, TableLists& decoded);

    TableLists lists;

    // Name and string lookups shared by the table readers.
    QString lookupNameRef(quint32 key) const;        // the text at exactly `key`
    QString lookupStringFlexible(quint32 key) const; // key, key-1, key/2, (key-1)/2
    // Through the name table: the name's position among the records' texts.
    // Inline, as nameWithFallback is: the tables ask once per named row.
    RecordText localNameText(quint32 ref)
    {
        // Reference 0 is the name table's first slot, as real files use it (a
        // cell's first terminal is often named there); only odd references,
        // kNoRef among them, are none.
        static_assert(kNoRef & 1, "the test for odd references covers kNoRef");
        const quint32 slot = ref / 2;
        if ((ref & 1) || slot >= quint32(m_nameTable.size()))
            return RecordText{};
        // Nets and their terminals, instance terminals and headers look the
        // same slots up again: a slot's text is found once.
        quint32& text = m_textOfSlot[slot];
        if (text == kSlotUnread)
            text = textOfSlot(slot);
        return RecordText{text};
    }
    // As localNameText, the name itself.
    QString lookupLocalNameRef(quint32 ref) { return lists.text(localNameText(ref)); }
    QString lookupNameValue(quint32 value) const;    // 2 x key + 1: the text at key; even: none
    QString moduleNameForIndex(quint32 ref) const;   // the module's name, or "M__<ref+1>"

    // Technology answers the value and via readers share.
    unsigned int resolveTechLayerNum(unsigned int ref) const;
    QString formatTechValuePayload(quint8 subType, quint32 slot) const;

    // Array scanners of the Value table's pool columns, over [start, end);
    // each true when it found a non-empty array.
    bool scanPiIndexColumn(qint64 start, qint64 end, QList<quint32>& out) const;
    bool scanPiU8Pool(qint64 start, qint64 end, QList<quint8>& out) const;
    bool scanPiI4Pool(qint64 start, qint64 end, QList<qint32>& out) const;
    bool scanPiF4Pool(qint64 start, qint64 end, QList<float>& out) const;
    bool scanPiF8Pool(qint64 start, qint64 end, QList<double>& out) const;

private:
    enum class RowCount {
        NumUsed, // readTableNumUsed
        Member2, // the file-order word behind member 2, else the member count
    };

    // What one Value-table type's pool column yielded.
    struct ValueSubColCache {
        bool scanned = false;
        QList<quint32> rowSlots; // pool slot per value row ("slots" is a Qt keyword)
        QList<quint8> u8Pool;
        QList<qint32> i4Pool;
        QList<float> f4Pool;
        QList<quint32> stringRefs;
    };

    // ---- frame (oatabledecoder.cpp) ----
    void parseNameTbl();
    // The tables of one kind decoded after the first pass: mostly one.
    using DeferredEntries = QVarLengthArray<FileTocEntry, 2>;
    // Ready to decode the tables of `toc` into `start`.
    void begin(const QByteArray& data, bool swap, quint16 dbType, const QList<FileTocEntry>& toc,
        const StringList& strings, TableLists&& start);
    void dispatch(const FileTocEntry& entry, quint32 type, DeferredEntries deferred[]);
    void deferConnectivity(const FileTocEntry& entry, quint32 type, DeferredEntries deferred[]);
    bool openTable(const FileTocEntry& entry, RowCount rule, OaTable& out) const;
    // The nested table of contents of the table at [start, end), parsed on
    // the first call (the readers of definitions open every table again),
    // or null when there is none.
    const NestedToc* tableToc(qint64 start, qint64 end) const;
    QList<quint32> readRefs(const OaTable& table, quint64 member) const;
    QList<quint32> readStored(const OaTable& table, quint64 member) const;
    QList<quint32> readStringRefs(const OaTable& table, quint64 member) const;
    static LiveRows liveRows(const OaTable& table) { return LiveRows(table); }
    // The text at exactly `key` when it holds anything, found once and made
    // only then; else the flexible look-up, which tries the other keys.
    QString nameWithFallback(quint32 key) const
    {
        const qsizetype row = key == kNoRef ? -1 : m_texts.rowWithText(key);
        return row >= 0 ? m_texts.textOfRow(row) : lookupStringFlexible(key);
    }
    // The position among the records' texts of the name of name-table slot
    // `slot`, made now: the string cache's text for a plain name, else the
    // name nameOfSlot composes, kept (0, the null text's, for none).
    quint32 textOfSlot(quint32 slot);
    // The name of slot `slot` found from its entry: for a slot that names no plain text.
    QString nameOfSlot(quint32 slot) const;

    // ---- properties and parameters (oatableprops.cpp) ----
    void decodePropTable(const FileTocEntry& entry);
    void decodeParamTable(const FileTocEntry& entry, quint16 flavour);

    // ---- connectivity (oatableconnectivity.cpp) ----
    void decodeNetTable(const FileTocEntry& entry);
    void decodeTermTable(const FileTocEntry& entry);
    void decodeInstTermTable(const FileTocEntry& entry);
    void decodePinTable(const FileTocEntry& entry);
    bool openFirstTable(quint32 type, OaTable& table) const;
    QList<QList<RecordText>> readHeaderTermNames();
    InstTermLinks readInstTermLinks();

    // ---- hierarchy (oatablehierarchy.cpp) ----
    void decodeModuleTable(const FileTocEntry& entry);
    void decodeBlockTable(const FileTocEntry& entry);
    void decodeOccurrenceTable(const FileTocEntry& entry);
    quint32 readTopRow(const OaTable& table, quint64 member) const;

    // ---- groups (oatablegroups.cpp) ----
    void decodeGroupTable(const FileTocEntry& entry);
    void decodeGroupMemTable(const FileTocEntry& entry);
    void decodeGroupDefTable(const FileTocEntry& entry);
    void decodeConnectDefTable(const FileTocEntry& entry);

    // ---- other design tables (oatabledesignextras.cpp) ----
    void decodeGuideTable(const FileTocEntry& entry);
    void decodeBlockageTable(const FileTocEntry& entry);
    void decodeDesignFeatureTable(const FileTocEntry& entry);
    void decodeDesignFeaturePolicyTable(const FileTocEntry& entry);
    void decodeFigGroupTable(const FileTocEntry& entry);
    void decodeFigGroupMemTable(const FileTocEntry& entry);
    void decodeVectorInstDefTable(const FileTocEntry& entry);
    void decodeGlobalMemTable(const FileTocEntry& entry);
    void decodeTechFeatureTable(const FileTocEntry& entry);
    void decodeTechFeaturePolicyTable(const FileTocEntry& entry);
    bool readBoxAt(qint64 at, qint64 tableEnd, ObjBox& out) const;

    // ---- boundaries (oatableboundaries.cpp) ----
    void decodeBoundaryTable(const FileTocEntry& entry);
    // The shape decoder's point reader over this database, prepared on first use.
    OaShapeDecoder& shapePointDecoder();

    // ---- technology layers, purposes and units (oatabletechlayers.cpp) ----
    void decodeNameNumberTable(const FileTocEntry& entry, QList<TechNameRecord>& list);
    void decodeStringNameRows(const FileTocEntry& entry, quint32 tableType, quint64 member, bool useStringRef);
    void decodeTechLayerTable(const FileTocEntry& entry);
    void decodeTechUnitsFromHeader(const QList<FileTocEntry>& entries);

    // ---- technology values and constraints (oatabletechvalues.cpp) ----
    void decodeTechValueTable(const FileTocEntry& entry);
    void fillTechValuePayloads(qint64 tableStart, qint64 tableEnd, const NestedToc& toc);
    static qint64 techValueSubColOffset(const NestedToc& toc, quint8 subType);
    void decodeTechConstraintTable(const FileTocEntry& entry);
    void decodeTechConstraintGroupMemTable(const FileTocEntry& entry);
    void applyTechLayerConstraints();
    void fillTechValuesFromFirstValueTable(const QList<FileTocEntry>& entries);

    // ---- via definitions and specifications (oatabletechvias.cpp) ----
    void decodeTechHeaderTable(const FileTocEntry& entry);
    void decodeTechViaDefTable(const FileTocEntry& entry);
    void decodeTechViaSpecTable(const FileTocEntry& entry);

    // ---- application objects (oatableappobjects.cpp) ----
    void decodeAppObjectTable(const FileTocEntry& entry);
    void decodeAppDefs(const FileTocEntry& entry);

    QByteArray m_data;
    bool m_swap = false;
    quint16 m_dbType = 0;
    QList<FileTocEntry> m_toc;
    StringList m_strings;
    StringCache m_texts; // every text the tables look up, each made once and shared
    OaNestedTableReader m_tables; // the column readers over m_data
    // Where readRefs, readStored and readStringRefs make their lists: a
    // decode reads thousands of columns, mostly short.
    mutable ListBlocks<quint32> m_columnLists;
    mutable ListBlocks<quint16> m_flagLists; // the flags of the tables opened
    mutable ListBlocks<quint64> m_tocLists; // the words of the tables' contents
    // Where the nodes of the tables' contents and flags, and of the value
    // readers' look-ups, go: a decode makes a few for every table it opens,
    // which the heap would make and free one by one. Given back with the
    // decoder.
    std::array<std::byte, 4096> m_nodeRoom;
    mutable std::pmr::monotonic_buffer_resource m_nodes{m_nodeRoom.data(), m_nodeRoom.size()};
    struct ParsedToc {
        using allocator_type = std::pmr::polymorphic_allocator<std::byte>;
        explicit ParsedToc(const allocator_type& nodes) : flags(nodes) {}

        bool found = false;
        NestedToc toc;
        // The flags for each row count the table was opened with, by those
        // rows: opened tables refer to their flags, which stay where they are.
        std::pmr::forward_list<std::pair<quint32, QList<quint16>>> flags;
    };
    // The table of contents of the table at [start, end), parsed on first use.
    ParsedToc& parsedToc(qint64 start, qint64 end) const;
    mutable std::pmr::map<std::pair<qint64, qint64>, ParsedToc> m_tocs{&m_nodes}; // by table start and end
    QList<quint32> m_nameTable;
    // Per name-table slot, the position among the records' texts of its
    // name (textOfSlot), or kSlotUnread before its first look-up. Positions
    // are below the mark, as StringCache keeps them.
    static constexpr quint32 kSlotUnread = 0xFFFFFFFFu;
    std::vector<quint32> m_textOfSlot; // one per slot of m_nameTable, made with it
    NameTableKinds m_nameKinds; // slot kinds and bus names
    IdMap m_moduleByIndex; // module `index` -> first position in lists.modules
    // The Value table's pool columns read so far: per value type its
    // position in m_valueCaches + 1, or 0 while the type's column is unread.
    std::array<quint16, 256> m_valueCacheOf{};
    std::vector<ValueSubColCache> m_valueCaches;
    // Layer and purpose lookups by index and number, brought up to date where
    // the lists they index are complete for the step that uses them.
    TechNameLookup m_layerLookup;
    TechNameLookup m_purposeLookup;
    IdMap m_physicalLayerNumbers; // as keys
    qsizetype m_physicalLayersIndexed = 0; // the physical layers m_physicalLayerNumbers holds
    OaShapeDecoder m_shapePoints; // reads boundaries' stored points
    bool m_shapePointsPrepared = false;
    void refreshTechLookups();
};

} // namespace oa
