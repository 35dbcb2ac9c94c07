#include "oainstancelookup.h"

#include "oaconvert.h"
#include "oatclbridge.h"

Tcl_Obj* lookupInstance(const QString& lib, const QString& cell, const QString& view, const QString& instance)
{
    oaTclBridge::SuspendPcellObserver quiet;
    // The design stays open while a Tcl object may use its instance; it is
    // not the plug-in's current design, which a save may be writing.
    oaDesign* design = oaDesign::open(oaConvert::toOaScalarName(lib), oaConvert::toOaScalarName(cell),
                                      oaConvert::toOaScalarName(view), 'r');
    if (!design)
        return nullptr;
    if (oaBlock* block = design->getTopBlock()) {
        if (oaInst* found = oaInst::find(block, oaSimpleName(oaConvert::ns, instance.toUtf8().constData())))
            return oaTclBridge::instToObj(found);
    }
    design->close();
    return nullptr;
}
