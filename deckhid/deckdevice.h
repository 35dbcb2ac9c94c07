#pragma once

#include "deckmodel.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

struct hid_device_;

namespace deck {

// An open key pad. Every call into hidapi for the device goes through here,
// behind one mutex, so Korvane's thread may send while the device thread
// polls. Sending does nothing while no device is open.
class device {
public:
    device() = default;
    device(const device&) = delete;
    device& operator=(const device&) = delete;
    ~device();

    // Opens the device at `path` for non-blocking reads.
    bool open(const QByteArray& path, const model& deck);
    bool isOpen() const;
    void close();

    void sendReset();
    void sendResetKeys();
    // Ignores values outside 0-100; remembers the value sent.
    void sendBrightness(int percent);
    // The brightness last sent; -1 before any.
    int brightness() const;
    // Draws and sends one key; keys the model does not have are ignored. A
    // page the device does not take whole prints "error <result>" and the
    // rest still goes.
    void sendImage(int key, const QString& icon, const QString& text);

    // One queued input report; empty when nothing was queued or reading failed.
    QByteArray read();

private:
    void sendFeature(const QByteArray& report);

    mutable QMutex m_mutex;
    hid_device_* m_handle = nullptr;
    const model* m_model = nullptr;
    int m_brightness = -1;
};

} // namespace deck
