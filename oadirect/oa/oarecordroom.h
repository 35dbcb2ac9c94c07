#pragma once

// Room for every row of a table, which the row walk fills in place, handed to
// the end of a record list when the walk finishes; the room it leaves over is
// dropped. A record appended, or built aside and moved in, a row at a time
// goes through QList's out-of-line emplace, which costs more than filling the
// record; and a list resized for the room would write every record's
// defaults once before the walk writes them again.

#include <QList>

#include <new>

namespace oa {

template <typename Record>
class RecordRoom {
public:
    // Room for `rows` records, for the end of `list`, which the room leaves
    // alone until finish() or keepFirst().
    RecordRoom(QList<Record>& list, quint32 rows)
        : m_list(list), m_room(QTypedArrayData<Record>::allocate(qsizetype(rows)))
    {
        if (rows > 0)
            Q_CHECK_PTR(m_room.data());
        m_next = m_room.data();
        m_end = m_next + rows;
    }
    // A room not handed over is dropped with the records added to it.
    ~RecordRoom()
    {
        if (!m_handed)
            m_room.size = addedCount();
    }
    RecordRoom(const RecordRoom&) = delete;
    RecordRoom& operator=(const RecordRoom&) = delete;

    // The next record to fill, a default one; at most `rows` of them.
    Record& add() { return *new (m_next++) Record(); }
    // Every record of the room, default ones added at once.
    Record* addAll()
    {
        while (m_next != m_end)
            new (m_next++) Record();
        return m_room.data();
    }
    // Gives the last record added back: the next add() makes a default one.
    void dropLast() { (--m_next)->~Record(); }

    // The records added, in order.
    Record* added() { return m_room.data(); }
    qsizetype addedCount() const { return m_next - m_room.data(); }

    // Hands the records added to the end of the list. Once only, as
    // keepFirst().
    void finish() { keepFirst(addedCount()); }
    // Hands only the first `count` records added to the end of the list. A
    // list that holds records grows by appending, in steps, so that a file
    // of many tables of one kind costs linear time.
    void keepFirst(qsizetype count)
    {
        Record* const kept = m_room.data() + count;
        while (m_next != kept)
            (--m_next)->~Record();
        m_room.size = count;
        m_handed = true;
        if (m_list.isEmpty())
            m_list = QList<Record>(std::move(m_room));
        else
            m_list.append(QList<Record>(std::move(m_room)));
    }

private:
    QList<Record>& m_list;
    // The records, constructed as they are added; its size is set when they
    // are handed over or dropped.
    QArrayDataPointer<Record> m_room;
    Record* m_next; // the next record add() makes
    Record* m_end;  // the end of the room
    bool m_handed = false;
};

} // namespace oa
