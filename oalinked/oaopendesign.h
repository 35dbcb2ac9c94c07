#pragma once

#include "oakitapi.h"

// A design a reader opened: closed when the reader is done with it, also when
// a failure ends the reading early, so that no read leaves a design open.
class oaOpenDesign {
public:
    oaOpenDesign() = default;
    explicit oaOpenDesign(oaDesign* design) : held(design) {}
    ~oaOpenDesign() { close(); }
    oaOpenDesign(const oaOpenDesign&) = delete;
    oaOpenDesign& operator=(const oaOpenDesign&) = delete;

    oaDesign* get() const { return held; }
    oaDesign* operator->() const { return held; }
    explicit operator bool() const { return held != nullptr; }
    // Closes the design held and holds this one instead.
    void reset(oaDesign* design)
    {
        close();
        held = design;
    }
    // Hands the design over to a caller who closes it.
    oaDesign* release()
    {
        oaDesign* design = held;
        held = nullptr;
        return design;
    }
    // Closes the design now; a kit failure here reaches the caller.
    void closeNow()
    {
        oaDesign* design = held;
        held = nullptr;
        if (design)
            design->close();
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

    oaDesign* held = nullptr;
};
