#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// Binds the integer limits of "stdint.h" and the constants of "stddef.h" and "stdbool.h".
class cbind_stdint : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
