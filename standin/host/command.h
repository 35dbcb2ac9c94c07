#pragma once

#include <QStringList>

#include <cstdio>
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
    // What "kvhost NAME --help" prints; without one, the usage and summary.
    void (*help)(FILE* out) = nullptr;
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

// Registered commands, sorted by name.
std::vector<Command> commands();

// Whether `args` (what follows the command's name) ask for its help: "--help"
// or "-h" first, or right after a subcommand word ("py run --help").
bool asksForHelp(const QStringList& args);

// Prints the command's help to standard output and returns 0.
int showHelp(const Command& command);

// Prints "usage: kvhost <usage>" to standard error and returns 2.
int usageError(const Command& command, const QString& problem = QString());

// Prints a message to standard error and returns 1.
int failure(const QString& message);

} // namespace kvhost
