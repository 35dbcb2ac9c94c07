/*
 * Keeps the table of subcommands, which static CommandRegistration objects fill before main runs,
 * and gives the commands shared help and error output. The printing helpers return the exit code,
 * so a command can end with "return failure(...)".
 */
#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvhost {

namespace {

std::vector<Command>& registry()
{
    // Built on first use, so registration works in whatever order the source files' statics are
    // initialised.
    static std::vector<Command> all;
    return all;
}

} // namespace

CommandRegistration::CommandRegistration(const Command& command)
{
    registry().push_back(command);
}

std::vector<Command> commands()
{
    // Sorts a copy, because registration order depends on static initialisation.
    std::vector<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
}

bool asksForHelp(const QStringList& args)
{
    const auto isHelp = [](const QString& arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); };
    // The second word counts only after a plain word: "run --help" asks for help, "-x --help" does
    // not.
    return (!args.isEmpty() && isHelp(args[0])) ||
           (args.size() >= 2 && !args[0].startsWith(QLatin1Char('-')) && isHelp(args[1]));
}

int showHelp(const Command& command)
{
    if (command.help)
        command.help(stdout);
    else
        std::printf("usage: kvhost %s\n\n%s\n", command.usage, command.summary);
    return 0;
}

int usageError(const Command& command, const QString& problem)
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "kvhost %s: %s\n", command.name, qPrintable(problem));
    std::fprintf(stderr, "usage: kvhost %s\n", command.usage);
    return 2;
}

int failure(const QString& message)
{
    std::fprintf(stderr, "kvhost: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace kvhost
