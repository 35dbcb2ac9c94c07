// kvhost: loads Korvane plug-ins and drives their interfaces as Korvane does.
#include "command.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

void printHelp(FILE* out)
{
    std::fprintf(out, "usage: kvhost COMMAND [ARGS...]\n\n"
                      "Loads Korvane plug-ins the way Korvane does and drives their interfaces.\n"
                      "Plug-ins are given as a file path or by name, looked up in $KVHOST_PLUGIN_PATH\n"
                      "and in ../plugins beside this program.\n\ncommands:\n");
    for (const kvhost::Command& command : kvhost::commands())
        std::fprintf(out, "  %-44s %s\n", command.usage, command.summary);
}

} // namespace

int main(int argc, char** argv)
{
    // A stand-in host runs headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt would take options such as -plugin and -style out of the command
    // line; the subcommands get it whole, and Qt only the program name.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    if (args.isEmpty()) {
        printHelp(stderr);
        return 2;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        printHelp(stdout);
        return 0;
    }
    for (const kvhost::Command& command : kvhost::commands())
        if (args.first() == QLatin1String(command.name))
            return kvhost::asksForHelp(args.mid(1)) ? kvhost::showHelp(command) : command.run(args.mid(1));
    std::fprintf(stderr, "kvhost: unknown command \"%s\" (see kvhost --help)\n", qPrintable(args.first()));
    return 2;
}
