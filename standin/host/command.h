#pragma once

#include <QStringList>

#include <vector>

namespace kvhost {

// One kvhost subcommand. Each lives in its own source file and registers itself
// with a static CommandRegistration; `run` gets the arguments after its name and
// returns the process exit code (2 for a usage error).
struct Command {
    const char* name;
    const char* usage;   // e.g. "info PLUGIN..."
    const char* summary; // one line for --help
    int (*run)(const QStringList& args);
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

// Registered commands, sorted by name.
std::vector<Command> commands();

// Prints "usage: kvhost <usage>" to standard error and returns 2.
int usageError(const Command& command, const QString& problem = QString());

// Prints a message to standard error and returns 1.
int failure(const QString& message);

} // namespace kvhost
