#pragma once

#include "korvaneiid.h"

#include <QtPlugin>

// Interface of the test plug-in: enough to exercise loading, casting, signal
// recording and a synchronous answer given during an emission.
class kvTestIface {
public:
    virtual ~kvTestIface() = default;
    // Emits one signal of each argument kind, in a fixed order.
    virtual void emitAll() = 0;
    // Emits askExists(name) and returns the answer given through setAnswer
    // during that emission.
    virtual bool ask(const QString& name) = 0;
    virtual void setAnswer(bool answer) = 0;
    // Emits textSignal(text) from a thread of its own and waits for it to end.
    virtual void emitFromThread(const QString& text) = 0;
};

#define kvTestIface_iid KORVANE_IID("kvTestIface/1.0")
Q_DECLARE_INTERFACE(kvTestIface, kvTestIface_iid)
