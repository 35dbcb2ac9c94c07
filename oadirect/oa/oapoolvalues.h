#pragma once

// Values of properties and parameters. Member P of a property or parameter
// table is a nested pool whose sub-member 768 holds the values of one kind,
// one per pool row (application values keep theirs in sub-member 769).

#include "oaidmap.h"
#include "oanestedtable.h"
#include "oastringcache.h"

#include <QList>
#include <QString>

#include <array>
#include <map>
#include <memory_resource>
#include <vector>

namespace oa {

struct OaTable;

// How a pool's values are stored.
enum class PoolValueKind : quint8 {
    None = 0,
    Integer = 1,
    Float = 2,
    String = 3,
    Application = 4,
    Double = 5,
    Boolean = 6,
    Time = 7,
    Hier = 8, // no stored value: always "oaHierProp"
};

// Reads pooled values of one table. Each pool column is located once and kept,
// so a table's rows cost constant work each. The texts it makes go to
// `texts`, the records' texts, and the nodes of its few look-ups come from
// `nodes`; both outlive it.
class OaPoolValueReader {
public:
    OaPoolValueReader(const OaNestedTableReader& tables, const StringCache& strings, RecordTexts& texts,
        const OaTable& table, std::pmr::memory_resource* nodes);
    OaPoolValueReader(const OaPoolValueReader&) = delete; // it points into its own column map
    OaPoolValueReader& operator=(const OaPoolValueReader&) = delete;

    // The text of pool row `row` in pool `poolMember`; the null text's
    // position (RecordText{}) when the value cannot be read or is empty, so
    // that a caller tests the position, not the text. Strings come between
    // double quotes ("" for none). A table's rows may give the same few pool
    // rows again and again: such a pool row's text is made once and shared by
    // them. Inline for that answer.
    RecordText value(quint64 poolMember, PoolValueKind kind, quint32 row)
    {
        ValueColumn& column = valueColumn(poolMember);
        const quint32 made = column.madeKind == kind && row < column.madeOfRow.size() ? column.madeOfRow[row] : kUnmade;
        return made != kUnmade ? RecordText{made} : makeValue(column, poolMember, kind, row);
    }
    // The type name of application value `row` of pool `poolMember` (its
    // sub-member 768 holds one string key + 1 per row); empty when none.
    RecordText appType(quint64 poolMember, quint32 row);
    // "oaHierProp", the value of every hierarchical property.
    RecordText hierValue() { return constantText(m_hierText, QStringLiteral("oaHierProp")); }

private:
    static constexpr quint32 kUnmade = 0xFFFFFFFFu;

    struct ValueColumn {
        bool found = false;
        qint64 start = 0; // S
        qint64 end = 0;   // X
        bool stringsRead = false;
        QList<quint32> stringRefs;
        // Per pool row below the table's row count, its text's position in
        // m_texts once made as a value of madeKind, else kUnmade. Pool
        // rows past the table's rows are made at each look-up: the room kept
        // is bounded by the table, whatever rows the file names. Files mostly
        // give each pool row once, in ascending order, where keeping texts
        // gains nothing: texts are kept from the first pool row given again
        // or out of order.
        PoolValueKind madeKind = PoolValueKind::None;
        std::vector<quint32> madeOfRow;
        qint64 highestRow = -1; // of those given while no text is kept
    };
    // Where a pool's application values lie (row offsets, lengths, data).
    struct AppValueArea {
        bool found = false;
        quint32 rows = 0;
        qint64 offsets = 0;     // first offset entry
        quint32 offsetWidth = 0;
        qint64 lengths = 0;     // first length entry
        quint32 lengthWidth = 0;
        qint64 data = 0;        // where offsets count from
        qint64 end = 0;         // end of the value area
    };

    // Value texts made so far, by the word they are made from (a number's
    // or time's bits, a string's key): the same few values recur across a
    // table's rows, and each text made once is shared by them. Runs of rows
    // with one value are common: the last word answers without the map.
    template <typename Word>
    struct WordTexts {
        IdMapOf<Word> byWord; // -> position in m_texts
        Word lastWord{};
        quint32 lastAt = IdMapOf<Word>::kAbsent; // position of lastWord's text, or kAbsent before the first
    };
    // The text of `word` among `made`, which `make(word)` makes the first time.
    template <typename Word, typename Make>
    RecordText textOf(WordTexts<Word>& made, Word word, Make make)
    {
        if (made.lastAt != IdMapOf<Word>::kAbsent && word == made.lastWord)
            return RecordText{made.lastAt};
        quint32 at = made.byWord.find(word);
        if (at == IdMapOf<Word>::kAbsent) {
            // Made before it is indexed: a throw leaves no index to no text.
            at = m_texts.add(make(word)).at;
            made.byWord.insert(word, at);
        }
        made.lastWord = word;
        made.lastAt = at;
        return RecordText{at};
    }
    // The position of `text`, kept at the first call: `kept` holds it after
    // that (no text is kept at the null text's position).
    RecordText constantText(RecordText& kept, const QString& text)
    {
        if (kept.at == 0)
            kept = m_texts.add(text);
        return kept;
    }

    // Rows mostly hold values of their neighbour's kind: the column of the
    // last row answers without a search. Inline for that answer.
    ValueColumn& valueColumn(quint64 poolMember)
    {
        return m_lastColumn && m_lastPoolMember == poolMember ? *m_lastColumn : findValueColumn(poolMember);
    }
    ValueColumn& findValueColumn(quint64 poolMember);
    // Makes the text of a pool row not made before, and keeps it where the
    // pool's rows come again.
    Q_NEVER_INLINE RecordText makeValue(ValueColumn& column, quint64 poolMember, PoolValueKind kind, quint32 row);
    // The text of pool row `row` of `column`, pool `poolMember`'s, as stored.
    inline RecordText readValue(ValueColumn& column, quint64 poolMember, PoolValueKind kind, quint32 row);
    QString quotedString(quint32 key);
    const AppValueArea& appValueArea(quint64 poolMember);
    QString appValue(quint64 poolMember, quint32 row);
    bool readLittleEndian(qint64 at, quint32 width, quint32& out) const;

    const OaNestedTableReader& m_tables;
    const StringCache& m_strings;
    const OaTable& m_table;
    // A few of each, looked up per row.
    std::pmr::map<quint64, ValueColumn> m_columns;
    quint64 m_lastPoolMember = 0;
    ValueColumn* m_lastColumn = nullptr; // the column valueColumn found last
    std::pmr::map<quint64, AppValueArea> m_appAreas;
    std::pmr::map<quint64, QList<quint32>> m_appTypeKeys; // per pool, as references
    WordTexts<quint32> m_integerTexts;
    WordTexts<quint32> m_floatTexts;
    // The number kept for a double's bits, a slot per top byte of their hash.
    struct RecentDouble {
        quint64 bits = 0;
        RecordText number; // the null text for none
    };
    std::array<RecentDouble, 256> m_recentDoubles{};
    WordTexts<quint32> m_timeTexts;
    WordTexts<quint32> m_quotedTexts; // by string key
    RecordText m_hierText;
    RecordText m_trueText;
    RecordText m_falseText;
    RecordText m_emptyQuotedText;
    // Where the texts made go: those of the words above, and the others.
    RecordTexts& m_texts;
    TextBlocks m_blocks; // where value texts are made
};

// Seconds since 1970-01-01 UTC in the form "Thu Jan  1 00:00:00 1970", in UTC
// with English names, so that the text is the same on every machine.
QString formatOaTime(quint32 seconds);

} // namespace oa
