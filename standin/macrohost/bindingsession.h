#pragma once

#include "macrohost.h"
#include "pluginhandle.h"

#include <QString>

class MacroBindingPlugin;

namespace kvmacro {

// A binding plug-in loaded the way Korvane loads it, with its whole table
// registered on a stand-in registry of its own.
class BindingSession {
public:
    // Loads the plug-in, casts it to MacroBindingPlugin and calls registerBindings
    // once; false with a one-line reason when any step fails.
    bool open(const QString& nameOrPath, QString* error);

    kvhost::PluginHandle& handle() { return m_handle; }
    MacroBindingPlugin* plugin() const { return m_plugin; }
    MacroHost& host() { return m_host; }

private:
    kvhost::PluginHandle m_handle;
    MacroHost m_host; // after the handle: objects are freed while the plug-in's code is still loaded
    MacroBindingPlugin* m_plugin = nullptr;
};

} // namespace kvmacro
