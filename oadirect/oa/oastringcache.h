#pragma once

// The table decoder's look-ups in the string table, each text made once. A
// string table makes a new text at every look-up, and the tables look the
// same texts up again and again: every property of a kind has the same name,
// many values are the same few strings, a net and its terminal share their
// name. A text made once is shared by every record that holds it.

#include "oastrings.h"

#include <QString>

#include <vector>

namespace oa {

class StringCache {
public:
    StringCache() = default;
    explicit StringCache(const StringList& strings) : m_strings(strings) {}

    // As lookupString: the text stored exactly at `key`, or an empty text.
    QString exactly(quint64 key) const
    {
        const qsizetype row = m_strings.rowOf(key);
        return row < 0 ? QString() : textOfRow(row);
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
    QString textOfRow(qsizetype row) const { return madeText(positionOfRow(row)); }
    // Where the text of row `row` is among the texts made, made now if it
    // was not: a caller that keeps its own index into the texts takes them
    // from there with madeText. Positions are below the string table's size.
    quint32 positionOfRow(qsizetype row) const
    {
        if (m_textOfRow.empty())
            prepare();
        const quint32 text = m_textOfRow[size_t(row)];
        return text == kUnmade ? make(row) : text;
    }
    const QString& madeText(quint32 position) const { return m_texts[position]; }

private:
    static constexpr quint32 kUnmade = 0xFFFFFFFFu;

    // Made on the first look-up: a decode that looks nothing up costs nothing
    // for it. The texts take room for every row at once, so that the list
    // never moves the texts it holds to grow; room a decode leaves unused is
    // never touched.
    Q_NEVER_INLINE void prepare() const
    {
        m_textOfRow.assign(size_t(m_strings.size()), kUnmade);
        m_texts.reserve(size_t(m_strings.size()));
    }
    // Makes the text of a row looked up for the first time. Out of line:
    // every look-up inlines the test for a text made before.
    Q_NEVER_INLINE quint32 make(qsizetype row) const
    {
        const quint32 position = quint32(m_texts.size());
        m_textOfRow[size_t(row)] = position;
        m_texts.push_back(m_strings.text(row, m_blocks));
        return position;
    }

    StringList m_strings;
    // Per row of the string table, its text's position in m_texts, or kUnmade.
    mutable std::vector<quint32> m_textOfRow;
    mutable std::vector<QString> m_texts;
    mutable TextBlocks m_blocks; // where the texts read from the file are made
};

} // namespace oa
