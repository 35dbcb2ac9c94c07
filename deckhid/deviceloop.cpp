/*
 * Runs one session with the key pad: open, reset, then alternate between reading key reports and
 * sending queued changes until the stop flag is set. Both happen on the calling thread, so a long
 * batch of images delays the next read.
 */
#include "deviceloop.h"

#include "deckdevice.h"
#include "deckreports.h"
#include "deckstate.h"

#include <QThread>

#include <hidapi.h>

#include <cstdio>

namespace deck {

deviceLoop::deviceLoop(device& pad, sharedState& state)
    : m_device(pad)
    , m_state(state)
{
}

void deviceLoop::run(const QByteArray& path, const model& deck, const std::atomic<bool>& stop, bool debug,
                     const keyHandler& pressed)
{
    if (!m_device.open(path, deck)) {
        if (debug) {
            std::printf("unable to open hid device '%s'\n", path.constData());
            std::fflush(stdout);
        }
        return;
    }
    m_device.sendReset();
    m_device.sendResetKeys();
    m_device.sendBrightness(startBrightness);

    while (!stop) {
        // Reports are read back to back; only an empty read (or a failed one,
        // as from a device that went away) pauses the loop.
        const QByteArray report = m_device.read();
        if (report.isEmpty())
            QThread::msleep(idleSleepMs);
        // No earlier key state is kept, so a key still down in the next report is passed on again.
        for (int key : pressedKeys(report, deck.keyCount))
            pressed(key);
        sendPending();
    }
    m_device.close();
    // The device has to be closed before hidapi is shut down.
    hid_exit();
}

void deviceLoop::sendPending()
{
    const pendingWork work = m_state.takeWork();
    if (!work.due)
        return;
    for (const keyData& key : work.keys)
        m_device.sendImage(key.key, key.icon, key.text);
    // takeWork repeats the last brightness with later key changes; this comparison keeps it from
    // being resent each time.
    if (work.brightness >= 0 && work.brightness <= 100 && work.brightness != m_device.brightness())
        m_device.sendBrightness(work.brightness);
}

} // namespace deck
