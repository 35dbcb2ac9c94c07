#pragma once

// The table decoder's look-ups in the string table, each text made once. A
// string table makes a new text at every look-up, and the tables look the
// same texts up again and again: every property of a kind has the same name,
// many values are the same few strings, a net and its terminal share their
// name. A text made once is shared by every record that holds it: the cache
// keeps its texts among the records' texts, and a record holds its position
// there.

#include "oarecordtexts.h"
#include "oastrings.h"

#include <QString>

#include <vector>

namespace oa {

class StringCache {
public:
    StringCache() = default;
    // A cache that keeps the texts it makes in `made`, which outlives its
    // look-ups.
    StringCache(const StringList& strings, RecordTexts& made) : m_strings(strings), m_made(&made) {}

    // As lookupString: the text stored exactly at `key`, or an empty text.
    QString exactly(quint64 key) const
    {
        const qsizetype row = m_strings.rowOf(key);
        return row < 0 ? QString() : textOfRow(row);
    }
    // As exactly(key), the text's position; the null text's when none.
    RecordText exactlyAt(quint64 key) const
    {
        const qsizetype row = m_strings.rowOf(key);
        return row < 0 ? RecordText{} : RecordText{positionOfRow(row)};
    }
    // The row of the text stored exactly at `key` when that text holds
    // anything, else -1: a look-up that tries several keys makes only the
    // text it keeps.
    qsizetype rowWithText(quint64 key) const
    {
        const qsizetype row = m_strings.rowOf(key);
        return row >= 0 && m_strings.hasText(row) ? row : -1;
    }
    // As rowWithText(key), else rowWithText(key - 1). A table read from a
    // file, whose texts all hold something, answers both from one look at
    // its start masks.
    qsizetype rowWithTextAtOrBefore(quint64 key) const
    {
        if (m_strings.hasStartMasks())
            return m_strings.rowAtOrBeforeByMasks(key);
        const qsizetype row = rowWithText(key);
        return row >= 0 || key == 0 ? row : rowWithText(key - 1);
    }
    // The string table looked up in.
    const StringList& table() const { return m_strings; }
    // The text of string table row `row`.
    QString textOfRow(qsizetype row) const { return m_made->text(RecordText{positionOfRow(row)}); }
    // Where the text of row `row` is among the texts made, made now if it
    // was not: a record holds it as its RecordText, and its readers take the
    // text from the lists' texts. A decode keeps far fewer texts than kUnmade.
    quint32 positionOfRow(qsizetype row) const
    {
        if (m_textOfRow.empty())
            prepare();
        const quint32 text = m_textOfRow[size_t(row)];
        return text == kUnmade ? make(row) : text;
    }

private:
    static constexpr quint32 kUnmade = 0xFFFFFFFFu;

    // Made on the first look-up: a decode that looks nothing up costs nothing
    // for it. The texts take room for every row at once, so that the list
    // seldom moves the texts it holds to grow; room a decode leaves unused
    // is never touched.
    Q_NEVER_INLINE void prepare() const
    {
        m_textOfRow.assign(size_t(m_strings.size()), kUnmade);
        m_made->reserveMore(size_t(m_strings.size()));
    }
    // Makes the text of a row looked up for the first time. Out of line:
    // every look-up inlines the test for a text made before.
    Q_NEVER_INLINE quint32 make(qsizetype row) const
    {
        const quint32 position = m_made->add(m_strings.text(row, m_blocks)).at;
        m_textOfRow[size_t(row)] = position;
        return position;
    }

    StringList m_strings;
    // Per row of the string table, its text's position in *m_made, or kUnmade.
    mutable std::vector<quint32> m_textOfRow;
    RecordTexts* m_made = nullptr;
    mutable TextBlocks m_blocks; // where the texts read from the file are made
};

} // namespace oa
