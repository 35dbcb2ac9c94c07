// kvhost oa: drives an OpenAccess plug-in the way Korvane does. Each run gets a
// fresh HOME and working directory (so lib.defs starts empty) unless --home
// names a directory to keep them in from one run to the next.
#include "command.h"
#include "oasession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace kvhost {

namespace {

// Declared ahead because oaCommand holds the addresses of both functions, and both use oaCommand
// in turn.
int runOa(const QStringList& args);
void printSubcommands(FILE* out);

const Command oaCommand{"oa", "oa [--plugin NAME] [--home DIR] [--debug] SUBCOMMAND ARGS...",
                        "drive an OpenAccess plug-in (oadirect unless --plugin); see \"kvhost oa --help\"", &runOa,
                        &printSubcommands};
// Has to stay below oaCommand, since static objects of one file are initialised in the order they
// are defined.
const CommandRegistration registration(oaCommand);

void printSubcommands(FILE* out)
{
    std::fprintf(out, "usage: kvhost %s\n\nsubcommands:\n", oaCommand.usage);
    for (const oa::Subcommand& sub : oa::subcommands()) {
        const QByteArray line = (QString::fromLatin1(sub.name) + QLatin1Char(' ') + QString::fromLatin1(sub.usage)).trimmed().toUtf8();
        std::fprintf(out, "  %-36s %s\n", line.constData(), sub.summary);
    }
}

int runOa(const QStringList& args)
{
    QString plugin = QStringLiteral("oadirect");
    QString home;
    bool debug = false;
    qsizetype i = 0;
    // Options end at the first argument without "--"; the rest belongs to the subcommand. For
    // "--home D open L C V" the option takes D through ++i and the loop stops at index 2, open. A
    // --home or --plugin that comes last has no value and ends in the usage error.
    for (; i < args.size() && args[i].startsWith(QLatin1String("--")); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--help")) {
            printSubcommands(stdout);
            return 0;
        }
        if (option == QLatin1String("--debug")) {
            debug = true;
        } else if ((option == QLatin1String("--plugin") || option == QLatin1String("--home")) && i + 1 < args.size()) {
            (option == QLatin1String("--plugin") ? plugin : home) = args[++i];
        } else {
            return usageError(oaCommand, QStringLiteral("unknown option or missing value: %1").arg(option));
        }
    }
    if (i >= args.size())
        return usageError(oaCommand, QStringLiteral("no subcommand given"));
    const QString name = args[i];
    const QStringList rest = args.mid(i + 1);
    // Kept in a variable because sub points into it until the run ends.
    const std::vector<oa::Subcommand> all = oa::subcommands();
    const auto sub = std::find_if(all.begin(), all.end(), [&](const oa::Subcommand& s) { return name == QLatin1String(s.name); });
    if (sub == all.end()) {
        printSubcommands(stderr);
        return usageError(oaCommand, QStringLiteral("unknown subcommand \"%1\"").arg(name));
    }
    // Both bounds are inclusive, and a wrong count is turned down before any directory is made or
    // plug-in opened. Handlers can therefore index their required arguments without checking.
    if (rest.size() < sub->minArgs || rest.size() > sub->maxArgs) {
        std::fprintf(stderr, "usage: kvhost oa %s %s\n", sub->name, sub->usage);
        return 2;
    }

    oa::Session session;
    QTemporaryDir scratch;
    // QTemporaryDir deletes its tree when runOa returns, so what a run without --home writes there
    // does not outlast it.
    if (home.isEmpty()) {
        if (!scratch.isValid() || !QDir(scratch.path()).mkpath(QStringLiteral("home")) || !QDir(scratch.path()).mkpath(QStringLiteral("work")))
            return failure(QStringLiteral("cannot create a temporary directory"));
        home = scratch.filePath(QStringLiteral("home"));
        QDir::setCurrent(scratch.filePath(QStringLiteral("work")));
    } else {
        // Here one directory serves as both HOME and working directory; a scratch run keeps the
        // two apart.
        home = session.hostPath(home);
        if (!QDir(home).exists())
            return failure(QStringLiteral("--home: no directory %1").arg(home));
        QDir::setCurrent(home);
    }
    // Set before open, like the working directory, so that the plug-in finds both in place while
    // it loads.
    qputenv("HOME", QFile::encodeName(home));

    QString error;
    if (!session.open(plugin, debug, &error))
        return failure(error);
    const int status = sub->run(session, rest);
    // Empties stdio's buffer while the session still exists.
    std::fflush(stdout);
    return status;
}

} // namespace

} // namespace kvhost
