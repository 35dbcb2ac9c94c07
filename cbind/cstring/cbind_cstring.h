#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// Binds the memory functions of "string.h": copy, move, fill and compare.
class cbind_cstring : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
