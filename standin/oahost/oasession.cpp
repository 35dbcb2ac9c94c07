/*
 * Loads an OpenAccess plug-in, refuses it unless its identity and signals match what Korvane
 * expects, and then runs it with signals printed and answered. Session::open ties this together:
 * load, check, connect the handlers, and last call init, so the core pointer is null until the
 * check has passed. The Tcl interpreter is made apart from this, on the first request. A registry
 * shared by the whole program collects subcommands during static initialization and is handed out
 * as a sorted copy.
 */
#include "oasession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvhost::oa {

QStringList expectedSignals()
{
    // If the resource can't be opened the list is empty, and checkIdentity then rejects a plug-in
    // at its first declared signal.
    QFile table(QStringLiteral(":/oahost/oaplugin_signals.txt"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the first mismatch found. The cast comes before the signal comparison, which reads the
// root object.
QString checkIdentity(const PluginHandle& handle)
{
    if (handle.iid() != QLatin1String(oaPlugInCore_iid))
        return QStringLiteral("identifier is \"%1\", expected \"%2\"").arg(handle.iid(), QLatin1String(oaPlugInCore_iid));
    static const QStringList classes = {QStringLiteral("oaNativePlugInMain"), QStringLiteral("oaPlugInMain")};
    if (!classes.contains(handle.className()))
        return QStringLiteral("class name is \"%1\", expected one of %2").arg(handle.className(), classes.join(QLatin1String(", ")));
    if (handle.keys() != QStringList{handle.className()})
        return QStringLiteral("keys are [%1], expected [%2]").arg(handle.keys().join(QLatin1String(", ")), handle.className());
    if (!handle.cast(oaPlugInCore_iid))
        return QStringLiteral("the root object does not answer %1").arg(QLatin1String(oaPlugInCore_iid));
    const QStringList expected = expectedSignals();
    const QStringList actual = signalDeclarations(handle.root()->metaObject());
    // Runs to the longer list, so both missing and extra signals are caught. With three expected
    // and only the first two present, the result reads "signal 2 is (none), expected ..." with the
    // third declaration.
    for (qsizetype i = 0; i < qMax(expected.size(), actual.size()); ++i) {
        const QString want = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        const QString have = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        if (want != have)
            return QStringLiteral("signal %1 is %2, expected %3").arg(i).arg(have, want);
    }
    return {};
}

Session::Session()
    : m_startDir(QDir::currentPath())
{
}

Session::~Session()
{
    // This body runs before the members are destroyed, so the interpreter is deleted while
    // m_handle still exists.
    if (m_tcl)
        Tcl_DeleteInterp(m_tcl);
}

// error must not be null, since a failed check writes through it.
bool Session::open(const QString& plugin, bool debug, QString* error)
{
    if (!m_handle.load(plugin, error))
        return false;
    const QString problem = checkIdentity(m_handle);
    if (!problem.isEmpty()) {
        *error = QStringLiteral("%1 is no OpenAccess plug-in Korvane can use: %2").arg(m_handle.path(), problem);
        return false;
    }
    m_core = m_handle.as<oaPlugInCore>();
    m_recorder.attach(m_handle.root());

    // Print each signal as it comes, so that it lands between the plug-in's
    // own prints in the order things happened.
    QStringList names;
    // Cuts "addCell(QString)" down to "addCell". Overloads then share a name, and duplicates are
    // dropped so that each name gets one printing handler.
    for (const QString& declaration : signalDeclarations(m_handle.root()->metaObject()))
        names << declaration.left(declaration.indexOf(QLatin1Char('(')));
    names.removeDuplicates();
    for (const QString& name : names)
        m_recorder.onSignal(name, [this](const QVariantList&) {
            std::printf("%s\n", m_recorder.transcript().last().toUtf8().constData());
        });
    // Korvane answers existCell during the emission from the cells it holds.
    m_recorder.onSignal(QStringLiteral("addCell"), [this](const QVariantList& args) { m_cells.insert(args.value(0).toString()); });
    m_recorder.onSignal(QStringLiteral("existCell"),
                        [this](const QVariantList& args) { m_core->setBool(m_cells.contains(args.value(0).toString())); });
    // Called after the handlers are in place, so signals sent during init are printed and
    // existCell is answered.
    m_core->init(debug);
    return true;
}

QString Session::hostPath(const QString& path) const
{
    // Paths with a "$" stay as typed, because putting a directory in front would change one that
    // starts with a variable. Otherwise "../lib" from /work/run becomes /work/lib.
    if (path.isEmpty() || path.contains(QLatin1Char('$')) || QDir::isAbsolutePath(path))
        return path;
    return QDir::cleanPath(QDir(m_startDir).absoluteFilePath(path));
}

Tcl_Interp* Session::tcl()
{
    if (!m_tcl) {
        // Initializes the Tcl library, so it has to come before the encoding and interpreter
        // calls.
        Tcl_FindExecutable(QCoreApplication::applicationFilePath().toUtf8().constData());
        // Korvane's interpreter names files in UTF-8, whatever the locale.
        Tcl_SetSystemEncoding(nullptr, "utf-8");
        m_tcl = Tcl_CreateInterp();
    }
    return m_tcl;
}

namespace {

std::vector<Subcommand>& registry()
{
    // A local static is built on first use, so registrations in other source files work whichever
    // file is initialized first.
    static std::vector<Subcommand> all;
    return all;
}

} // namespace

SubcommandRegistration::SubcommandRegistration(const Subcommand& subcommand)
{
    registry().push_back(subcommand);
}

std::vector<Subcommand> subcommands()
{
    std::vector<Subcommand> sorted = registry();
    // Registration order across source files is not fixed; sorting by name gives a steady order.
    std::sort(sorted.begin(), sorted.end(), [](const Subcommand& a, const Subcommand& b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
}

} // namespace kvhost::oa
