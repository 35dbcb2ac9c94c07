#pragma once

#include "oakitapi.h"

#include <utility>

// Gives back the access an operation took on a library: explicitly at its
// end, or, when a failure ends it early, here without a word, so that the
// library is never left locked.
class oaLibAccess {
public:
    explicit oaLibAccess(oaLib* lib) : m_lib(lib) {}
    ~oaLibAccess()
    {
        try {
            release();
        } catch (...) {
            // Ending after a failure: the first failure is the one reported.
        }
    }
    oaLibAccess(const oaLibAccess&) = delete;
    oaLibAccess& operator=(const oaLibAccess&) = delete;

    // Gives the access back now; a kit failure here reaches the caller.
    void release()
    {
        oaLib* lib = std::exchange(m_lib, nullptr);
        if (lib && lib->getAccessLevel() != oacNoLibAccessLevel)
            lib->releaseAccess();
    }

private:
    oaLib* m_lib;
};
