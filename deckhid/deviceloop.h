#pragma once

#include "deckmodel.h"

#include <QByteArray>

#include <atomic>
#include <functional>

namespace deck {

class device;
class sharedState;

// The device thread's work: open the key pad, reset it, then read key reports
// and send what Korvane changed until told to stop; close and shut hidapi down.
class deviceLoop {
public:
    using keyHandler = std::function<void(int key)>;

    deviceLoop(device& pad, sharedState& state);

    // Runs on the device thread until `stop` is set (or at once, when the
    // device does not open). `pressed` is called for each pressed key.
    void run(const QByteArray& path, const model& deck, const std::atomic<bool>& stop, bool debug,
             const keyHandler& pressed);

    static constexpr int startBrightness = 80;
    static constexpr int idleSleepMs = 50;

private:
    void sendPending();

    device& m_device;
    sharedState& m_state;
};

} // namespace deck
