#pragma once

#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

namespace kvhost {

// Directories searched for a plug-in given by name: $KVHOST_PLUGIN_PATH
// (colon-separated), then "../plugins" beside the kvhost program.
QStringList pluginSearchPath();

// The file of a plug-in given as a path or as a name ("oadirect" finds
// "liboadirect.so" on the search path); empty when nothing matches.
QString findPlugin(const QString& nameOrPath);

// Every plug-in file on the search path, sorted by file name.
QStringList allPlugins();

// Splits a Korvane interface identifier ("<vendor>Korvane.<name>/<version>")
// into name and version; false when it is not one.
bool parseKorvaneIid(const QString& iid, QString* name, QString* version);

// A plug-in loaded the way Korvane loads it: QPluginLoader, metadata checked
// (a Korvane identifier, a class name), root object created.
class PluginHandle {
public:
    // Loads the plug-in; on failure returns false and sets a one-line reason.
    bool load(const QString& nameOrPath, QString* error);

    QString path() const { return m_path; }
    QString iid() const { return m_iid; }
    QString interfaceName() const { return m_interfaceName; }
    QString interfaceVersion() const { return m_interfaceVersion; }
    QString className() const { return m_className; }
    QStringList keys() const;
    // The plug-in's own JSON object (the "MetaData" part of the loader's data).
    QJsonObject metaData() const { return m_metaData; }
    QObject* root() const { return m_root; }

    // The root object cast to the interface with this identifier, or null.
    // Korvane casts by the metadata's identifier; a plug-in may answer a
    // different version than its metadata names, so this is not checked at load.
    void* cast(const char* iid) const;
    template <class Interface> Interface* as() const { return qobject_cast<Interface*>(m_root); }

private:
    QPluginLoader m_loader;
    QString m_path, m_iid, m_interfaceName, m_interfaceVersion, m_className;
    QJsonObject m_metaData;
    QObject* m_root = nullptr;
};

} // namespace kvhost
