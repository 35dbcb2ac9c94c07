#pragma once

#include "oakitapi.h"

// The plug-in's whole connection to Korvane's Tcl interpreter: the kit's Tcl
// commands put into it, scripts evaluated with kit exceptions turned into a
// printed message and -1, instances handed out as the kit's Tcl objects, and
// a guard that silences the kit's pcell observer while the plug-in opens
// designs itself.
class oaTclBridge {
public:
    static void init(Tcl_Interp* interp);
    static int exec(Tcl_Interp* interp, const char* script);
    static int execFile(Tcl_Interp* interp, const char* path);
    // A new Tcl object for the oaInst, unshared: the caller takes it over.
    static Tcl_Obj* instToObj(void* inst);

    // Switches the observer off for its lifetime, and on again at its end
    // only if it switched it off; nested guards are safe.
    class SuspendPcellObserver {
    public:
        SuspendPcellObserver();
        ~SuspendPcellObserver();
        SuspendPcellObserver(const SuspendPcellObserver&) = delete;
        SuspendPcellObserver& operator=(const SuspendPcellObserver&) = delete;

    private:
        oaTcl::oaTclPcellObserver* observer;
        bool suspended = false;
    };
};
