#pragma once

// Short lists handed out of shared blocks: a decode makes thousands of them
// (a table's member IDs, a column's entries), each of which would otherwise
// take an allocation of its own. A block lives while any list in it does; a
// list changed afterwards is copied out first, as any shared QList is (the
// last one left may grow in place into the room its neighbours left, which
// no other list refers to).

#include <QList>

#include <utility>

namespace oa {

template <typename T>
class ListBlocks {
public:
    // Room for `count` entries, which list() then hands out in part or whole.
    // A room not handed out is dropped by the next.
    T* room(qsizetype count)
    {
        m_single = {};
        if (count > kBlockEntries) {
            // A long list takes a block of its own; the current one stays.
            m_single = QArrayDataPointer<T>(QTypedArrayData<T>::allocate(count));
            Q_CHECK_PTR(m_single.data());
            return m_single.data();
        }
        if (!m_block.d_ptr() || m_block.constAllocatedCapacity() - m_used < count) {
            m_block = QArrayDataPointer<T>(QTypedArrayData<T>::allocate(kBlockEntries));
            Q_CHECK_PTR(m_block.data());
            m_used = 0;
        }
        return m_block.data() + m_used;
    }
    // The first `count` entries of the last room as a list.
    QList<T> list(qsizetype count)
    {
        if (m_single.d_ptr()) {
            QArrayDataPointer<T> single = std::exchange(m_single, {});
            single.size = count;
            return QList<T>(std::move(single));
        }
        T* const entries = m_block.data() + m_used;
        m_used += count;
        m_block.d_ptr()->ref();
        return QList<T>(QArrayDataPointer<T>(m_block.d_ptr(), entries, count));
    }

private:
    static constexpr qsizetype kBlockEntries = 4096 / sizeof(T);

    QArrayDataPointer<T> m_block;  // its own size stays 0: the entries are the lists'
    QArrayDataPointer<T> m_single; // the room of a long list, until list() hands it out
    qsizetype m_used = 0;
};

// Room for one list of `count` entries, which the caller writes in full
// through data() before it takes the list: in `blocks` where given, else in
// an allocation of its own, left unset (a column's list is its largest
// allocation, and zeroing it first would go over all of it twice).
template <typename T>
class ListRoom {
public:
    ListRoom(ListBlocks<T>* blocks, qsizetype count) : m_blocks(blocks), m_count(count)
    {
        if (blocks) {
            m_data = blocks->room(count);
        } else if (count > 0) {
            m_own = QArrayDataPointer<T>(QTypedArrayData<T>::allocate(count), count);
            Q_CHECK_PTR(m_own.data());
            m_data = m_own.data();
        }
    }

    T* data() const { return m_data; }
    // The list, once: the room is handed over.
    QList<T> take() { return m_blocks ? m_blocks->list(m_count) : QList<T>(std::move(m_own)); }

private:
    ListBlocks<T>* m_blocks;
    qsizetype m_count;
    QArrayDataPointer<T> m_own;
    T* m_data = nullptr;
};

} // namespace oa
