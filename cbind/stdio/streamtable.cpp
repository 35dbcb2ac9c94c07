/*
 * Tracks streams in an open and a closed set, both guarded by one mutex.
 */
#include "streamtable.h"

void StreamTable::opened(std::FILE* stream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed.erase(stream);
    m_open.insert(stream);
}

bool StreamTable::beginClose(std::FILE* stream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed.count(stream))
        return false;
    // Unknown streams get no closed mark, so closing them again passes too.
    if (m_open.erase(stream))
        m_closed.insert(stream);
    return true;
}

bool StreamTable::usable(std::FILE* stream) const
{
    if (!stream)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_closed.count(stream);
}
