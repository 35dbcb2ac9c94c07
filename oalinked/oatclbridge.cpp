/*
 * Puts the kit's commands into a Tcl interpreter and runs scripts there, with kit exceptions
 * ending in caught, and lets a guard hold the pcell observer off for a scope.
 */
#include "oatclbridge.h"

#include "oakiterrors.h"

#include <cstdio>

using oaKitErrors::print;

namespace {

// Runs a kit step; a kit exception becomes its printed message and -1.
template <class Step>
int caught(Step&& step)
{
    try {
        // A script that fails in Tcl itself throws nothing, so its own code, such as TCL_ERROR
        // (1), is passed on.
        return step();
    } catch (const oaLang::oaLangException& e) {
        print(QStringLiteral("oaTclException: %1\n").arg(oaKitErrors::message(e)));
    } catch (const oaException& e) {
        print(QStringLiteral("OpenAccess Exception: %1\n").arg(oaKitErrors::message(e)));
    }
    return -1;
}

} // namespace

void oaTclBridge::init(Tcl_Interp* interp)
{
    caught([interp] {
        // The engine handle is released at once; the kit keeps the engine.
        oaTcl::oaTclEngineFactory::create(interp);
        // A non-zero code is only printed; init returns nothing to its caller.
        if (const int code = Oa_Init(interp))
            std::printf("tcl oa init error: %d\n", code);
        return 0;
    });
}

int oaTclBridge::exec(Tcl_Interp* interp, const char* script)
{
    return caught([&] { return Tcl_Eval(interp, script); });
}

int oaTclBridge::execFile(Tcl_Interp* interp, const char* path)
{
    return caught([&] { return Tcl_EvalFile(interp, path); });
}

Tcl_Obj* oaTclBridge::instToObj(void* inst)
{
    oaTcl::TclCnv<oaInst*> converter(static_cast<oaInst*>(inst));
    return converter.release();
}

oaTclBridge::SuspendPcellObserver::SuspendPcellObserver()
    : observer(oaTcl::oaTclPcellObserver::obj)
{
    // An inner guard finds the observer off and keeps suspended false, so only the outer one
    // enables it again.
    if (observer && observer->isEnabled()) {
        observer->disable();
        suspended = true;
    }
}

oaTclBridge::SuspendPcellObserver::~SuspendPcellObserver()
{
    if (suspended && observer)
        observer->enable();
}
