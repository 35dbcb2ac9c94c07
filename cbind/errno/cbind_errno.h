#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// Binds "errno.h": the calling thread's error number and the common error constants.
class cbind_errno : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
