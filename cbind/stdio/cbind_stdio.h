#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// Binds "stdio.h": file streams as untyped pointers, line and block I/O.
class cbind_stdio : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
