#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// The example binding: "plus" and the class Counter of "dummybind.h", using
// every kind of registration the registry offers.
class cbind_dummy : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
