/*
 * Connects the plug-in's operations to the device thread. init finds a device, prepares the shared
 * key records and starts the thread, whose run hands over to deviceLoop; the setters only leave
 * changes in m_state for that loop to pick up. close asks the loop to stop and waits briefly, so
 * the thread may outlive the call, and both init and the destructor wait for its real end.
 */
#include "streamdeck.h"

#include "deckdiscovery.h"
#include "deviceloop.h"

#include <QDeadlineTimer>

#include <cstdio>
#include <exception>
#include <type_traits>

namespace {

constexpr int closeWaitMs = 100;

void reportFailure(const char* operation, const char* what)
{
    std::printf("deckhid: %s failed: %s\n", operation, what);
    std::fflush(stdout);
}

// Every entry from Korvane (and the device thread's own) ends here: nothing
// thrown leaves the plug-in; a failure gives the operation's empty result.
template <typename Operation>
auto guarded(const char* name, Operation&& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const std::exception& error) {
        reportFailure(name, error.what());
    } catch (...) {
        reportFailure(name, "unknown exception");
    }
    // A void operation has nothing to return; for the others {} means false from init and 0 from
    // numKeys.
    if constexpr (!std::is_void_v<decltype(operation())>)
        return {};
}

} // namespace

streamDeck::~streamDeck()
{
    // The flag must be set before the wait, or the loop would never end. The wait has no limit
    // because the thread uses members that are about to be destroyed.
    stopRequested = true;
    wait();
}

bool streamDeck::init(bool debugOn)
{
    return guarded("init", [&] {
        if (isRunning()) {
            if (!stopRequested)
                return true; // already driving the device; keys stay as they are
            wait(); // closed, but still finishing its last pass
        }
        debug = debugOn;
        const deck::discovery found = deck::discoverDeck(debug);
        if (!found.found) {
            // Forgets the keys of an earlier device, so numKeys gives 0.
            m_state.resetKeys(0);
            return false;
        }
        path = found.path;
        model = found.found;
        m_state.resetKeys(model->keyCount);
        // Path, model and key records are in place before the thread starts. The flag is still
        // true after a close and would end the new loop before its first pass.
        stopRequested = false;
        start();
        return true;
    });
}

void streamDeck::close()
{
    guarded("close", [&] {
        stopRequested = true;
        // Limits how long the caller is held up; a thread that needs longer finishes by itself.
        wait(QDeadlineTimer(closeWaitMs));
    });
}

void streamDeck::setKey(int key, QString icon, QString text)
{
    guarded("setKey", [&] { m_state.setKey(key, icon, text); });
}

void streamDeck::setBrightness(int percent)
{
    guarded("setBrightness", [&] { m_state.setBrightness(percent); });
}

void streamDeck::setUpdateEnabled(bool enabled)
{
    guarded("setUpdateEnabled", [&] { m_state.setUpdateEnabled(enabled); });
}

int streamDeck::numKeys()
{
    return guarded("numKeys", [&] { return m_state.keyCount(); });
}

void streamDeck::sendReset()
{
    guarded("sendReset", [&] { m_device.sendReset(); });
}

void streamDeck::sendResetKeys()
{
    guarded("sendResetKeys", [&] { m_device.sendResetKeys(); });
}

void streamDeck::sendBrightness(int percent)
{
    guarded("sendBrightness", [&] { m_device.sendBrightness(percent); });
}

void streamDeck::sendImage(int key, QString icon, QString text)
{
    guarded("sendImage", [&] { m_device.sendImage(key, icon, text); });
}

void streamDeck::run()
{
    guarded("device thread", [&] {
        // The signal is emitted from the device thread, not from the thread that owns this object.
        deck::deviceLoop(m_device, m_state).run(path, *model, stopRequested, debug,
                                               [this](int key) { emit keyPressed(key); });
    });
}
