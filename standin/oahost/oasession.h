#pragma once

#include "oaPlugInCore.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace kvhost::oa {

// The signals Korvane connects to on an OpenAccess plug-in, one declaration a
// line, in order.
QStringList expectedSignals();

// Empty when the loaded plug-in is an OpenAccess plug-in Korvane can use:
// identifier, class name, keys and signal set; otherwise what is wrong.
QString checkIdentity(const PluginHandle& handle);

// One run of "kvhost oa": the plug-in loaded and checked, its signals printed
// one line each as they are emitted, existCell answered through setBool from
// the cells received so far, Tcl available on request.
class Session {
public:
    Session();
    ~Session();

    // Loads and checks the plug-in and calls init(debug).
    bool open(const QString& plugin, bool debug, QString* error);

    oaPlugInCore* core() const { return m_core; }
    // The plug-in's root object, whose signals Korvane receives.
    QObject* root() const { return m_handle.root(); }
    // A path argument as the user meant it: relative to the directory kvhost
    // was started in, not to the session's working directory.
    QString hostPath(const QString& path) const;
    void setStartDir(const QString& dir) { m_startDir = dir; }
    // Korvane's Tcl interpreter, created on first use.
    Tcl_Interp* tcl();

private:
    PluginHandle m_handle;
    oaPlugInCore* m_core = nullptr;
    SignalRecorder m_recorder;
    QSet<QString> m_cells;
    QString m_startDir;
    Tcl_Interp* m_tcl = nullptr;
};

// A subcommand of "kvhost oa", registered from its own source file.
struct Subcommand {
    const char* name;
    const char* usage;   // arguments after the name, e.g. "LIB CELL"
    const char* summary;
    int minArgs, maxArgs;
    int (*run)(Session& session, const QStringList& args);
};

struct SubcommandRegistration {
    explicit SubcommandRegistration(const Subcommand& subcommand);
};

std::vector<Subcommand> subcommands();

} // namespace kvhost::oa
