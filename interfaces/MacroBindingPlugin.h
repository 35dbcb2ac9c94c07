#pragma once

#include "korvaneiid.h"

#include <QStringList>
#include <QtPlugin>

class MacroBindingHost;

// A plug-in that makes the functions, types and constants of some C headers
// callable from Korvane's macro language. Korvane asks which headers it
// supplies and then hands it the registry to register everything on.
class MacroBindingPlugin {
public:
    virtual ~MacroBindingPlugin() = default;
    // The header names the plug-in answers for, in a fixed order.
    virtual QStringList headers() const = 0;
    // Other binding plug-ins this one needs; none so far.
    virtual QStringList depends() const { return {}; }
    // Registers the plug-in's whole table on `host`; each call registers it again.
    virtual void registerBindings(MacroBindingHost* host) = 0;
};

#define MacroBindingPlugin_iid KORVANE_IID("macroBinding/1.0")
Q_DECLARE_INTERFACE(MacroBindingPlugin, MacroBindingPlugin_iid)
