#pragma once

// The points of a list of decoded shapes, one buffer for all of them. It
// hands a decoder room that is not cleared first, as the decoder writes
// every point it keeps and gives back the room of those it does not, and it
// grows by doubling through realloc, which moves a large block's pages
// rather than copying its points.

#include "oageometry.h"
#include "oahugepages.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace oa {

class PointBuffer {
public:
    PointBuffer() = default;
    PointBuffer(const PointBuffer& other) { append(other.m_data, other.m_size); }
    PointBuffer(PointBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    PointBuffer& operator=(PointBuffer other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~PointBuffer() { std::free(m_data); }

    const ObjPoint* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const ObjPoint& operator[](qsizetype i) const { return m_data[i]; }
    QList<ObjPoint> toList() const { return QList<ObjPoint>(m_data, m_data + m_size); }

    // Room for `count` more points at the end, not cleared: the caller
    // writes each of them, or truncates the buffer back before any is read.
    ObjPoint* grow(qsizetype count)
    {
        if (count > m_capacity - m_size)
            reallocate(m_size + count);
        ObjPoint* const room = m_data + m_size;
        m_size += count;
        return room;
    }
    void append(const ObjPoint* points, qsizetype count)
    {
        if (count > 0)
            std::memcpy(grow(count), points, std::size_t(count) * sizeof(ObjPoint));
    }
    // Room for `count` points in all, taken at once.
    void reserve(qsizetype count)
    {
        if (count > m_capacity)
            reallocate(count);
    }
    // Back to its first `size` points, keeping its room.
    void truncate(qsizetype size) { m_size = size; }
    void clear() { m_size = 0; }

private:
    // A block for at least `needed` points, twice the present one or more;
    // huge pages are asked for behind it, as a large buffer is filled at once.
    Q_NEVER_INLINE void reallocate(qsizetype needed)
    {
        constexpr qsizetype most = qsizetype(std::numeric_limits<qsizetype>::max() / qsizetype(sizeof(ObjPoint)));
        if (needed > most)
            throw std::bad_alloc();
        const qsizetype capacity = qMax(needed, m_capacity > most / 2 ? most : qMax<qsizetype>(2 * m_capacity, 16));
        void* const block = std::realloc(m_data, std::size_t(capacity) * sizeof(ObjPoint));
        if (!block)
            throw std::bad_alloc();
        m_data = static_cast<ObjPoint*>(block);
        m_capacity = capacity;
        adviseHugePages(m_data, std::size_t(m_capacity) * sizeof(ObjPoint));
    }

    ObjPoint* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace oa
