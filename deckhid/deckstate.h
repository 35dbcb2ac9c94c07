#pragma once

#include <QList>
#include <QMutex>
#include <QString>

// One key as Korvane set it.
struct keyData {
    int key = 0;      // equal to the record's position
    QString icon;     // image file; empty: no icon
    QString text;     // label; empty: no label
    bool sent = false; // the current icon and text went to the device
};

namespace deck {

// What one pass of the device thread has to send.
struct pendingWork {
    bool due = false;            // false: nothing to do this pass
    QList<keyData> keys;         // keys not sent yet, in key order
    int brightness = -1;         // brightness asked for; outside 0-100: none
};

// The key records and flags that Korvane's thread changes and the device
// thread sends, behind one mutex.
class sharedState {
public:
    // A fresh set of `keyCount` blank, unsent keys; nothing waiting.
    void resetKeys(int keyCount);
    int keyCount() const;

    // Out-of-range keys and percentages are ignored.
    void setKey(int key, const QString& icon, const QString& text);
    void setBrightness(int percent);
    // Holds updates back (false) or lets them go (true); marks nothing.
    void setUpdateEnabled(bool enabled);

    // When something is waiting and updates are enabled: the unsent keys,
    // marked sent as they are taken (a change made while they are being sent
    // marks them again), and the brightness asked for. Otherwise nothing, and
    // what is waiting stays waiting.
    pendingWork takeWork();

private:
    mutable QMutex m_mutex;
    QList<keyData> m_keys;
    bool m_dirty = false;
    bool m_updateEnabled = true;
    int m_requestedBrightness = -1;
};

} // namespace deck
