#include "oainstancelookup.h"

#include "oaconvert.h"
#include "oapluginmain.h"
#include "oatclbridge.h"

Tcl_Obj* lookupInstance(oaPlugInMain& owner, const QString& lib, const QString& cell, const QString& view,
                        const QString& instance)
{
    oaTclBridge::SuspendPcellObserver quiet;
    // A design current before stays open: a Tcl object may still use it.
    owner.design = oaDesign::open(oaConvert::toOaScalarName(lib), oaConvert::toOaScalarName(cell),
                                  oaConvert::toOaScalarName(view), 'r');
    owner.block = nullptr;
    if (!owner.design)
        return nullptr;
    owner.block = owner.design->getTopBlock();
    if (owner.block) {
        if (oaInst* found = oaInst::find(owner.block, oaSimpleName(oaConvert::ns, instance.toUtf8().constData())))
            return oaTclBridge::instToObj(found);
    }
    owner.design->close();
    owner.design = nullptr;
    owner.block = nullptr;
    return nullptr;
}
