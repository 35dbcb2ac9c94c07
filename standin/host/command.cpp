#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvhost {

namespace {

std::vector<Command>& registry()
{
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
    std::vector<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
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
