/*
 * Hands key and brightness changes from the thread that makes them to the thread that sends them.
 * Setters store the newest value and raise m_dirty; takeWork lowers it and returns copies, so the
 * slow device writes happen without the mutex held.
 */
#include "deckstate.h"

#include <QMutexLocker>

namespace deck {

void sharedState::resetKeys(int keyCount)
{
    QMutexLocker lock(&m_mutex);
    m_keys.clear();
    for (int key = 0; key < keyCount; ++key)
        m_keys.append(keyData{key, QString(), QString(), false});
    // The records are unsent although nothing is due, so the first change that takeWork lets
    // through takes the blank keys along too.
    m_dirty = false;
}

int sharedState::keyCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_keys.size());
}

void sharedState::setKey(int key, const QString& icon, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (key < 0 || key >= m_keys.size())
        return;
    keyData& record = m_keys[key];
    record.icon = icon;
    record.text = text;
    record.sent = false;
    m_dirty = true;
}

void sharedState::setBrightness(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    QMutexLocker lock(&m_mutex);
    m_requestedBrightness = percent;
    m_dirty = true;
}

void sharedState::setUpdateEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_updateEnabled = enabled;
}

pendingWork sharedState::takeWork()
{
    QMutexLocker lock(&m_mutex);
    pendingWork work;
    if (!m_dirty || !m_updateEnabled)
        return work;
    m_dirty = false;
    work.due = true;
    // The last request is repeated on each pass that is due, even if only a key changed.
    work.brightness = m_requestedBrightness;
    for (keyData& record : m_keys) {
        if (!record.sent) {
            work.keys.append(record);
            record.sent = true;
        }
    }
    return work;
}

} // namespace deck
