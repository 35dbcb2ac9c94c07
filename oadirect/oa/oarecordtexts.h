#pragma once

// The texts of the records a table keeps one of per row: properties,
// parameters, nets, terminals and instance terminals. Such a record holds its
// text's position among the texts of its lists rather than a QString: every
// copy of a QString into a record is a locked count taken at decode and
// given back when the record goes, and a design's rows would pay them by the
// ten thousand. Each text is kept once, however many records name it, and is
// read through the lists (TableLists::text, OaDatabase::text).

#include <QString>
#include <QtGlobal>

#include <vector>

namespace oa {

// A record's text: a position among the texts of the lists that hold the
// record. The default is the null text. Two positions may hold equal texts:
// compare the texts, not the positions.
struct RecordText {
    quint32 at = 0;
};

class RecordTexts {
public:
    // Keeps `text` behind the texts kept so far; its position.
    RecordText add(QString text)
    {
        m_texts.push_back(std::move(text));
        return RecordText{quint32(m_texts.size())};
    }
    // The text at `text`; the null text for the default position and for a
    // position these texts never gave. Valid until the next add().
    const QString& text(RecordText text) const
    {
        return text.at - 1 < m_texts.size() ? m_texts[text.at - 1] : s_null;
    }
    // Room for `more` texts behind those kept, so that adding them moves none.
    void reserveMore(size_t more) { m_texts.reserve(m_texts.size() + more); }
    // Gives back the room reserved beyond the texts kept where it is most of
    // it: a decode reserves room for every text of its string table, and may
    // make few of them.
    void releaseSlack()
    {
        if (m_texts.capacity() > 2 * m_texts.size())
            m_texts.shrink_to_fit();
    }

private:
    static inline const QString s_null;
    std::vector<QString> m_texts; // the text at position p is m_texts[p - 1]
};

} // namespace oa
