#pragma once

#include "oakitapi.h"

// Something a reader opened (a design, DM data, a technology): closed when
// the reader is done with it, also when a failure ends the reading early, so
// that no read leaves it open.
template <class T>
class oaOpened {
public:
    oaOpened() = default;
    explicit oaOpened(T* object) : held(object) {}
    ~oaOpened() { close(); }
    oaOpened(const oaOpened&) = delete;
    oaOpened& operator=(const oaOpened&) = delete;

    T* get() const { return held; }
    T* operator->() const { return held; }
    explicit operator bool() const { return held != nullptr; }
    // Closes what is held and holds this instead.
    void reset(T* object)
    {
        close();
        held = object;
    }
    // Hands what is held over to a caller who closes it.
    T* release()
    {
        T* object = held;
        held = nullptr;
        return object;
    }
    // Closes it now; a kit failure here reaches the caller.
    void closeNow()
    {
        T* object = held;
        held = nullptr;
        if (object)
            object->close();
    }

private:
    void close() noexcept
    {
        try {
            closeNow();
        } catch (...) {
            // Closing after a failure: the first failure is the one reported.
        }
    }

    T* held = nullptr;
};

using oaOpenDesign = oaOpened<oaDesign>;
