/*
 * Declares the Qt plug-in class that tells a host which headers it covers and registers the ctype
 * functions there.
 */
#pragma once

#include "MacroBindingPlugin.h"

#include <QObject>

// Binds "ctype.h": character classes and case mapping.
class cbind_ctype : public QObject, public MacroBindingPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MacroBindingPlugin_iid FILE "../kvbind/metadata.json")
    Q_INTERFACES(MacroBindingPlugin)

public:
    QStringList headers() const override;
    void registerBindings(MacroBindingHost* host) override;
};
