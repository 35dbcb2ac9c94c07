#pragma once

// Room at the end of a record list for every row of a table, which the row
// walk fills in place; the room it leaves over is dropped at the end. A
// record appended, or built aside and moved in, a row at a time goes through
// QList's out-of-line emplace, which costs more than filling the record.

#include <QList>

namespace oa {

template <typename Record>
class RecordRoom {
public:
    // Room for `rows` default records behind those `list` holds. An empty
    // list takes exactly that, where resizing alone would take room for up to
    // twice as many; a list that holds records grows by resizing, in steps,
    // so that a file of many tables of one kind costs linear time.
    RecordRoom(QList<Record>& list, quint32 rows) : m_list(list), m_first(list.size())
    {
        if (m_first == 0)
            list.reserve(qsizetype(rows));
        list.resize(m_first + qsizetype(rows));
        m_records = list.data() + m_first;
        m_next = m_records;
    }

    // The next record to fill; at most `rows` of them.
    Record& add() { return *m_next++; }
    // Every record of the room, added at once.
    Record* addAll()
    {
        m_next = m_records + (m_list.size() - m_first);
        return m_records;
    }
    // Gives the last record added back, to its defaults, for the next add().
    void dropLast() { *--m_next = Record(); }

    // The records added, in order.
    Record* added() { return m_records; }
    qsizetype addedCount() const { return m_next - m_records; }

    // Keeps the records added and drops the rest of the room.
    void finish() { keepFirst(addedCount()); }
    // Keeps only the first `count` records added.
    void keepFirst(qsizetype count) { m_list.resize(m_first + count); }

private:
    QList<Record>& m_list;
    qsizetype m_first;   // where the room starts in the list
    Record* m_records;   // the room
    Record* m_next;      // the next record add() gives
};

} // namespace oa
