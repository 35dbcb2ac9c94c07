// kvhost spice: runs a netlist through the SPICE plug-in the way Korvane does:
// init, loadCircuit, run with a time-out while following the status, then read
// plots and vectors.
#include "command.h"
#include "pluginhandle.h"

#include <ngspicePlugIn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kvhost {

namespace {

// Declared early because spiceCommand stores its address and the body passes spiceCommand to
// usageError.
int runSpice(const QStringList& args);

const Command spiceCommand{"spice", "spice run [NETLIST] [--timeout MS] [--vector NAME...] [--log]",
                           "simulate a netlist (default: an RC circuit), print plots, vectors and values",
                           &runSpice};
const CommandRegistration registration(spiceCommand);

// Step response of an RC low-pass with a time constant of 1 ms.
const char kDefaultNetlist[] = "kvhost default RC circuit\n"
                               "V1 in 0 PULSE(0 1 0 1u 1u 10m 20m)\n"
                               "R1 in out 1k\n"
                               "C1 out 0 1u\n"
                               ".tran 20u 5m\n"
                               ".end\n";

// What the command line asked for; the initial values apply to options that are not given, so the
// time-out is one minute.
struct SpiceOptions {
    QString netlist; // empty: the default circuit
    int timeoutMs = 60000;
    QStringList vectors;
    bool showLog = false;
};

// Fills options from left to right. On false, problem holds the message for the usage error and
// options may be partly filled.
bool parseOptions(const QStringList& args, SpiceOptions& options, QString& problem)
{
    // value(0) gives an empty string for an empty list, so this one test also covers a missing
    // subcommand.
    if (args.value(0) != QLatin1String("run")) {
        problem = args.isEmpty() ? QStringLiteral("no subcommand given")
                                 : QStringLiteral("unknown subcommand \"%1\"").arg(args.first());
        return false;
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--timeout")) {
            bool ok = false;
            // Past the end, value() gives an empty string, which toInt rejects, so a trailing
            // "--timeout" gets the same message as "--timeout abc". Zero is accepted and handed on
            // as it is.
            options.timeoutMs = args.value(++i).toInt(&ok);
            if (!ok || options.timeoutMs < 0) {
                problem = QStringLiteral("--timeout needs a number of milliseconds");
                return false;
            }
        } else if (arg == QLatin1String("--vector")) {
            const qsizetype before = options.vectors.size();
            // Takes every word up to the next one starting with "--": "--vector in out --log" adds
            // in and out. A netlist therefore has to come before the names, or after a later
            // option, or it is read as a vector name.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                options.vectors << args[++i];
            // Compares with the size before this option, so a second "--vector" without names is
            // refused even if the first had some.
            if (options.vectors.size() == before) {
                problem = QStringLiteral("--vector needs at least one name");
                return false;
            }
        } else if (arg == QLatin1String("--log")) {
            options.showLog = true;
        } else if (arg.startsWith(QLatin1String("--")) || !options.netlist.isEmpty()) {
            problem = QStringLiteral("unexpected argument \"%1\"").arg(arg);
            return false;
        } else {
            options.netlist = arg;
        }
    }
    return true;
}

bool readNetlist(const QString& path, QStringList& lines, QString& error)
{
    if (path.isEmpty()) {
        // split() keeps the empty piece after the last line break, so the six lines of the default
        // circuit give seven entries. A file that ends in a line break behaves the same way.
        lines = QString::fromUtf8(kDefaultNetlist).split(QLatin1Char('\n'));
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read netlist %1: %2").arg(path, file.errorString());
        return false;
    }
    lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return true;
}

// Korvane's status callback: progress goes to standard error, so that standard
// output holds only results.
void printStatus(const QString& status, double percent, void*)
{
    std::fprintf(stderr, "status: %s %g%%\n", status.isEmpty() ? "(none)" : qPrintable(status), percent);
}

void printLog(const ngspicePlugIn& spice)
{
    std::fprintf(stderr, "%s\n", spice.log().toUtf8().constData());
}

void printResults(ngspicePlugIn& spice)
{
    std::printf("current plot: %s\n", qPrintable(spice.currentPlot()));
    for (const QString& plot : spice.plots())
        std::printf("plot %s: %s\n", qPrintable(plot), qPrintable(spice.vectors(plot).join(QLatin1String(", "))));
}

// Prints one header line and then one line per point. When the plug-in has no such vector it
// prints nothing and returns false, leaving the message to the caller.
bool printVector(ngspicePlugIn& spice, const QString& name)
{
    ngspiceVector vector;
    if (!spice.vectorData(name, &vector))
        return false;
    std::printf("vector %s: %s%s%s, %d points\n", qPrintable(vector.name), qPrintable(vector.type),
                vector.isScale ? ", scale" : "", vector.isComplex ? ", complex" : "", int(vector.realValues.size()));
    // Value lines carry the name as it was asked for, while the header line shows the name the
    // plug-in filled in.
    const QByteArray label = name.toUtf8();
    for (qsizetype i = 0; i < vector.realValues.size(); ++i) {
        // imagValues is read only for complex vectors; the number of points comes from realValues
        // in both cases.
        if (vector.isComplex)
            std::printf("%s[%d] = (%.12g, %.12g)\n", label.constData(), int(i), vector.realValues[i], vector.imagValues[i]);
        else
            std::printf("%s[%d] = %.12g\n", label.constData(), int(i), vector.realValues[i]);
    }
    return true;
}

// The plug-in resolves a netlist's relative include paths against the working
// directory while it loads; for a netlist file they name files beside it, as
// for the batch simulator, so the load happens in the file's folder.
bool loadNetlist(ngspicePlugIn& spice, const QStringList& lines, const QString& path, QString& error)
{
    // The built-in circuit has no folder of its own, so the working directory stays as it is.
    if (path.isEmpty())
        return spice.loadCircuit(lines, &error);
    const QString workingDir = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).absolutePath());
    // The result is held back so that the old directory is restored after a failed load as well;
    // the setting is process-wide and would otherwise affect later relative paths.
    const bool loaded = spice.loadCircuit(lines, &error);
    QDir::setCurrent(workingDir);
    return loaded;
}

// Checks the arguments and reads the netlist before loading the plug-in, so simple mistakes end
// early: 2 for a usage error, 1 for other failures. The netlist is also read before the working
// directory changes, so a relative path still resolves from where the user started.
int runSpice(const QStringList& args)
{
    SpiceOptions options;
    QString problem;
    if (!parseOptions(args, options, problem))
        return usageError(spiceCommand, problem);
    QStringList lines;
    if (!readNetlist(options.netlist, lines, problem))
        return failure(problem);

    PluginHandle handle;
    if (!handle.load(QStringLiteral("spicesim"), &problem))
        return failure(problem);
    // load() accepts plug-ins of any Korvane interface, so the type still has to be tested. The
    // pointer refers to the handle's root object and is not deleted here.
    ngspicePlugIn* spice = handle.as<ngspicePlugIn>();
    if (!spice)
        return failure(QStringLiteral("%1 does not implement %2").arg(handle.path(), QLatin1String(ngspicePlugIn_iid)));

    // The engine's data tree lies in a folder named after the plug-in beside it.
    spice->setResourceDir(QFileInfo(handle.path()).dir().filePath(QStringLiteral("spicesim")));
    // Set before init so that status reports from that step can be shown too. printStatus ignores
    // its last parameter, hence the null.
    spice->setStatusCallback(&printStatus, nullptr);
    QString error;
    // The && chain stops at the first step that fails, so run is not reached without a loaded
    // circuit, and error was last passed to the failing step.
    const bool ok = spice->init(&error) && loadNetlist(*spice, lines, options.netlist, error)
        && spice->run(options.timeoutMs, &error);
    // A failed run prints the log even without "--log", ahead of the error message.
    if (options.showLog || !ok)
        printLog(*spice);
    if (!ok)
        return failure(error);

    printResults(*spice);
    int status = 0;
    // A missing vector is reported and the loop goes on, so the others are still printed; the exit
    // code then stays 1.
    for (const QString& name : options.vectors) {
        if (!printVector(*spice, name))
            status = failure(QStringLiteral("no vector \"%1\"").arg(name));
    }
    return status;
}

} // namespace

} // namespace kvhost
