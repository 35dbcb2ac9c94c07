#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// Binds "math.h": the floating-point functions and the M_ constants.
class cbind_math : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
