// kvhost py: runs Python scripts and checks their syntax through the pyhost
// plug-in, with a recording script-API table in Korvane's place.
#include "command.h"
#include "pluginhandle.h"
#include "recordingtable.h"
#include "scriptPlugIn2.h"
#include "scriptSyntaxCheck.h"

#include <QFile>

#include <cstdio>

namespace kvhost {

namespace {

// Declared early because pyCommand stores its address, while its body needs pyCommand for usage
// errors.
int runPy(const QStringList& args);

const Command pyCommand{"py",
                        "py run [--no-api] [--trace] [--result SLOT=VALUE]... SCRIPT... | py check FILE",
                        "run Python scripts in the pyhost plug-in, or check a file's syntax", &runPy};
const CommandRegistration registration(pyCommand);

// Flushes after each write, so output and trace lines sent to the same terminal appear in the
// order they were written.
void writeOut(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// "SLOT=VALUE", VALUE read as the slot's result type ("null" for a pointer).
bool parseResult(const QString& text, pyapi::RecordingTable& table, QString* problem)
{
    // Splits at the first equals sign, so "1668=a=b" sets slot 1668 to "a=b". Without a sign,
    // left(-1) returns the whole text, which may still parse as a number; hence the separate test
    // for a negative position.
    const int equals = text.indexOf(QLatin1Char('='));
    bool ok = false;
    const int slot = text.left(equals).toInt(&ok);
    if (equals < 0 || !ok || !table.isCatalogued(slot)) {
        *problem = QStringLiteral("--result wants SLOT=VALUE for a slot of the table, not \"%1\"").arg(text);
        return false;
    }
    const QString value = text.mid(equals + 1);
    // The kind of the default decides how the text is read. Void slots and those returning a list,
    // point, rectangle or colour have no branch and end in the error below.
    const pyapi::Value sample = table.defaultResult(slot);
    // The numeric branches store a value even if the conversion fails, but the false result makes
    // runScripts stop before a script starts. The bool and pointer branches store one only when
    // the text matches.
    ok = true;
    if (std::holds_alternative<int>(sample))
        table.setResult(slot, value.toInt(&ok));
    else if (std::holds_alternative<unsigned>(sample))
        table.setResult(slot, value.toUInt(&ok));
    else if (std::holds_alternative<short>(sample))
        table.setResult(slot, value.toShort(&ok));
    else if (std::holds_alternative<double>(sample))
        table.setResult(slot, value.toDouble(&ok));
    else if (std::holds_alternative<bool>(sample))
        ok = (value == QLatin1String("true") || value == QLatin1String("false")) &&
             (table.setResult(slot, value == QLatin1String("true")), true);
    else if (std::holds_alternative<QString>(sample))
        table.setResult(slot, value);
    else if (std::holds_alternative<const void*>(sample))
        ok = value == QLatin1String("null") && (table.setResult(slot, static_cast<const void*>(nullptr)), true);
    else
        ok = false;
    if (!ok)
        *problem = QStringLiteral("--result %1: \"%2\" is not a value slot %3 can return").arg(text, value).arg(slot);
    return ok;
}

int runScripts(const QStringList& args)
{
    // Declared before the plug-in handle and therefore destroyed after it, so the slot array given
    // to setApi outlives the handle.
    pyapi::RecordingTable table;
    bool withApi = true;
    QStringList scripts;
    // All arguments are read before the plug-in is loaded, so an option applies to every script,
    // even those named before it.
    for (int i = 0; i < args.size(); ++i) {
        QString problem;
        if (args[i] == QLatin1String("--no-api"))
            withApi = false;
        else if (args[i] == QLatin1String("--trace"))
            table.setObserver([&table](const pyapi::Call& call) { writeOut(stderr, table.describe(call) + QLatin1Char('\n')); });
        else if (args[i] == QLatin1String("--result") && i + 1 < args.size()) {
            // Steps over the value so that the loop does not take it for a script. A --result in
            // last place has no value and falls through to the unknown option error.
            if (!parseResult(args[++i], table, &problem))
                return usageError(pyCommand, problem);
        } else if (args[i].startsWith(QLatin1String("--")))
            return usageError(pyCommand, QStringLiteral("unknown option %1").arg(args[i]));
        else
            scripts << args[i];
    }
    if (scripts.isEmpty())
        return usageError(pyCommand, QStringLiteral("no script given"));

    PluginHandle handle;
    QString error;
    if (!handle.load(QStringLiteral("pyhost"), &error))
        return failure(error);
    auto* plugin = handle.as<scriptPlugIn2>();
    if (!plugin)
        return failure(QStringLiteral("pyhost does not answer %1").arg(QLatin1String(scriptPlugIn2_iid)));
    // With --no-api the plug-in is not given the table, though the table and the opaque pointers
    // exist all the same.
    if (withApi)
        plugin->setApi(table.table());

    // Korvane's three opaque pointers, recognisable in the trace.
    void* opaque1 = table.objects().make(QStringLiteral("opaque"), false, QStringLiteral("opaque1"));
    // Made as borrowed, like the other two: a deleter slot called with one of them adds a
    // violation.
    void* opaque2 = table.objects().make(QStringLiteral("opaque"), false, QStringLiteral("opaque2"));
    void* opaque3 = table.objects().make(QStringLiteral("opaque"), false, QStringLiteral("opaque3"));
    // Every run gets the same variable, so the command returns what the last run to write it left
    // there.
    int exitCode = 0;
    for (const QString& script : scripts) {
        QString output;
        // A script that did not run is reported, and the loop continues with the next one.
        if (!plugin->run(script, &output, opaque1, opaque2, opaque3, &exitCode))
            writeOut(stderr, QStringLiteral("kvhost py: %1 did not run\n").arg(script));
        writeOut(stdout, output);
    }
    // Printed once all scripts have ended, because objects and their free counts carry over from
    // one script to the next. Violations do not change the exit code.
    for (const QString& violation : table.objects().violations())
        writeOut(stderr, QStringLiteral("kvhost py: %1\n").arg(violation));
    return exitCode;
}

// Exit codes: 0 no syntax error, 1 a syntax error (printed as FILE:LINE:COLUMN: MESSAGE), 3 no check made.
int checkFile(const QStringList& args)
{
    if (args.size() != 1)
        return usageError(pyCommand, QStringLiteral("py check takes one file"));
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read %1: %2").arg(args.first(), file.errorString()));
    // Malformed UTF-8 becomes replacement characters here, so such a file still reaches the
    // checker.
    const QString source = QString::fromUtf8(file.readAll());

    PluginHandle handle;
    QString error;
    if (!handle.load(QStringLiteral("pyhost"), &error))
        return failure(error);
    // The lookup goes by interface id and yields an untyped pointer; static_cast checks nothing,
    // so the id and the type must name the same interface.
    auto* checker = static_cast<scriptSyntaxCheck*>(handle.cast(scriptSyntaxCheck_iid));
    if (!checker)
        return failure(QStringLiteral("pyhost does not answer %1").arg(QLatin1String(scriptSyntaxCheck_iid)));
    int line = 0, column = 0;
    QString message;
    // Tested before the line and message are looked at, since a failed check gives no verdict on
    // the file.
    if (!checker->checkSyntax(source, args.first(), &line, &column, &message)) {
        writeOut(stderr, QStringLiteral("kvhost py: the syntax of %1 could not be checked\n").arg(args.first()));
        return 3;
    }
    if (message.isEmpty() && line == 0) {
        writeOut(stdout, QStringLiteral("%1: no syntax error\n").arg(args.first()));
        return 0;
    }
    writeOut(stdout, QStringLiteral("%1:%2:%3: %4\n").arg(args.first()).arg(line).arg(column).arg(message));
    return 1;
}

int runPy(const QStringList& args)
{
    // value(0) returns an empty string for an empty list, where args[0] would be out of range; a
    // bare "py" thus ends in the usage error.
    if (args.value(0) == QLatin1String("run"))
        return runScripts(args.mid(1));
    if (args.value(0) == QLatin1String("check"))
        return checkFile(args.mid(1));
    return usageError(pyCommand, QStringLiteral("py wants \"run\" or \"check\""));
}

} // namespace

} // namespace kvhost
