#pragma once

// The texts of the records a table keeps one of per row: properties,
// parameters, nets, terminals and instance terminals. Such a record holds its
// text's position among the texts of its lists rather than a QString: every
// copy of a QString into a record is a locked count taken at decode and
// given back when the record goes, and a design's rows would pay them by the
// ten thousand. Each text is kept once, however many records name it, and is
// read through the lists (TableLists::text, OaDatabase::text).

#include <QArrayDataPointer>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <new>
#include <vector>

namespace oa {

// A record's text: a position among the texts of the lists that hold the
// record, or from RecordTexts::kLater on among the numbers whose texts they
// make when first read. The default is the null text. Two positions may hold
// equal texts: compare the texts, not the positions.
struct RecordText {
    quint32 at = 0;
};

class RecordTexts {
public:
    RecordTexts() = default;
    RecordTexts(const RecordTexts&) = default;
    RecordTexts(RecordTexts&&) = default;
    RecordTexts& operator=(const RecordTexts&) = default;
    RecordTexts& operator=(RecordTexts&&) = default;
    ~RecordTexts() { releaseTexts(); }

    // Keeps `text` behind the texts kept so far; its position. Inline, with
    // the texts in an array of their own: every text a decode makes comes
    // here, and a vector's push_back is not inlined with its growth.
    RecordText add(QString text)
    {
        if (Q_UNLIKELY(m_texts.needsDetach() || m_texts.freeSpaceAtEnd() < 1))
            return addWithoutRoom(std::move(text));
        new (m_texts.end()) QString(std::move(text));
        return RecordText{quint32(++m_texts.size)};
    }
    // Keeps a number whose text, significantDigitsText(value, kNumberDigits),
    // is made the first time it is read rather than now: an extracted view
    // holds tens of thousands of values of its devices that a layout read
    // never reads, so only the value is kept until then. Its position. A
    // number's text is never empty.
    RecordText addNumber(double value)
    {
        m_numbers.push_back(value);
        return RecordText{kLater + quint32(m_numbers.size() - 1)};
    }
    // The text at `text`; the null text for the default position and for a
    // position these texts never gave. Valid until the next add() or
    // reservation of room, and once keepInPlace() is called for as long as
    // these texts are; a number's text stays where it is made. Reading a
    // number's text the first time makes it: these texts are read from one
    // thread at a time.
    const QString& text(RecordText text) const
    {
        return text.at - 1 < size_t(m_texts.size) ? m_texts.data()[text.at - 1] : laterText(text);
    }
    // Whether the text at `text` is empty, without making a number's text.
    bool isEmpty(RecordText text) const
    {
        return text.at >= kLater ? text.at - kLater >= m_numbers.size() : this->text(text).isEmpty();
    }
    // Room for `more` texts behind those kept, so that adding them moves none.
    void reserveMore(size_t more)
    {
        if (!m_keptInPlace && (m_texts.needsDetach() || size_t(m_texts.freeSpaceAtEnd()) < more))
            reallocate(m_texts.size + qsizetype(more));
    }
    // Gives back the room reserved beyond the texts kept where it is most of
    // it: a decode reserves room for every text of its string table, and may
    // make few of them.
    void releaseSlack()
    {
        if (!m_keptInPlace && m_texts.constAllocatedCapacity() > 2 * m_texts.size)
            reallocate(m_texts.size);
    }
    // From now on no text kept moves: texts added later, by a decode of
    // tables left for later while the records of the others are read, go
    // where those kept stay valid.
    void keepInPlace()
    {
        m_keptInPlace = true;
        m_placed = m_texts.constAllocatedCapacity();
    }

    // The first position of the numbers: the texts kept never reach it.
    static constexpr quint32 kLater = 0x80000000u;
    // The significant digits of a number's text, as the kit writes a
    // property's double.
    static constexpr int kNumberDigits = 12;

private:
    // A text added beyond its array's room, or beside it when the array is
    // shared with a copy.
    Q_NEVER_INLINE RecordText addWithoutRoom(QString text)
    {
        if (m_keptInPlace) {
            m_beyond.push_back(std::move(text));
            return RecordText{quint32(m_placed + qsizetype(m_beyond.size()))};
        }
        reallocate(qMax<qsizetype>(2 * m_texts.size, 16)); // doubling: linear time for any count
        new (m_texts.end()) QString(std::move(text));
        return RecordText{quint32(++m_texts.size)};
    }
    // A text kept beyond the array or a number's text, made at its first
    // reading; the null text for a position these texts never gave.
    const QString& laterText(RecordText text) const;
    // Where the text of number `i` goes, in the block that holds it, made
    // if no block does.
    QString& numberTextRoom(size_t i) const;

    // The texts moved into room for `capacity` of them, or copied when they
    // are shared with a copy of these texts.
    Q_NEVER_INLINE void reallocate(qsizetype capacity)
    {
        QArrayDataPointer<QString> room(QTypedArrayData<QString>::allocate(capacity));
        if (capacity > 0)
            Q_CHECK_PTR(room.data());
        if (m_texts.needsDetach())
            room->copyAppend(m_texts.begin(), m_texts.end());
        else
            room->moveAppend(m_texts.begin(), m_texts.end());
        m_texts.swap(room);
    }

    // The texts' references given back a block at a time when these texts
    // are the last to hold them: the texts a decode makes share blocks, and
    // a locked decrement per text would wait for the one before it. Where a
    // copy still shares them, the copy that goes last gives them back.
    void releaseTexts()
    {
        if (m_texts.isShared())
            return;
        QString* const texts = m_texts.data();
        QArrayData* block = nullptr;
        int held = 0;
        for (qsizetype i = 0; i < m_texts.size; ++i) {
            QArrayData* const d = texts[i].data_ptr().d_ptr();
            if (!d)
                continue;
            if (d != block) {
                giveBack(block, held);
                block = d;
                held = 0;
            }
            ++held;
            // Its reference is given back with its block's: what is left
            // holds none, and the array's own release passes over it.
            new (&texts[i]) QString();
        }
        giveBack(block, held);
    }
    // Gives back `references` to `block` at once, freeing it with the last.
    static void giveBack(QArrayData* block, int references)
    {
        if (block && block->ref_.fetchAndAddOrdered(-references) == references)
            QTypedArrayData<char16_t>::deallocate(block);
    }

    static inline const QString s_null;
    QArrayDataPointer<QString> m_texts; // the text at position p is m_texts.data()[p - 1]
    // Once kept in place, the text at position p past the array's room is
    // m_beyond[p - m_placed - 1].
    bool m_keptInPlace = false;
    qsizetype m_placed = 0;
    std::deque<QString> m_beyond;
    std::vector<double> m_numbers; // the number at position kLater + i is m_numbers[i]
    // Their texts once read, in blocks that each take the numbers from the
    // last block's end to the last number kept when a reading first reaches
    // past it; a block never grows, so a text made stays where it is.
    mutable std::vector<std::vector<QString>> m_numberTexts;
};

} // namespace oa
