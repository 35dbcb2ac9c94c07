// kvhost info: a plug-in's identity as Korvane sees it.
#include "command.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include <QJsonDocument>

#include <cstdio>

namespace kvhost {

namespace {

// Declared early because infoCommand stores its address, while its body needs infoCommand for the
// usage error.
int runInfo(const QStringList& args);

const Command infoCommand{"info", "info PLUGIN... | info --all",
                          "print each plug-in's identifier, class, keys, metadata and signals", &runInfo};
const CommandRegistration registration(infoCommand);

// Loads one plug-in and prints its report; if loading fails, nothing goes to standard output and
// the result is 1.
int printInfo(const QString& plugin)
{
    PluginHandle handle;
    QString error;
    if (!handle.load(plugin, &error))
        return failure(error);
    const QByteArray iid = handle.iid().toLatin1();
    std::printf("file: %s\n", qPrintable(handle.path()));
    std::printf("identifier: %s\n", iid.constData());
    std::printf("interface: %s\n", qPrintable(handle.interfaceName()));
    std::printf("version: %s\n", qPrintable(handle.interfaceVersion()));
    std::printf("class: %s\n", qPrintable(handle.className()));
    std::printf("keys: %s\n", qPrintable(handle.keys().join(QLatin1String(", "))));
    std::printf("metadata: %s\n", QJsonDocument(handle.metaData()).toJson(QJsonDocument::Compact).constData());
    // load() doesn't compare the root object with the metadata, so a mismatch shows up here as a
    // line of the report and not as a failure.
    std::printf("root object: %s, %s\n", handle.root()->metaObject()->className(),
                handle.cast(iid.constData()) ? "answers its identifier" : "does not answer its identifier");
    const QStringList signalList = signalDeclarations(handle.root()->metaObject());
    std::printf("signals: %d\n", int(signalList.size()));
    for (const QString& signal : signalList)
        std::printf("  %s\n", qPrintable(signal));
    return 0;
}

int runInfo(const QStringList& args)
{
    QStringList plugins = args;
    // "--all" counts only as the sole argument; beside other words it is looked up like a plug-in
    // name.
    if (args == QStringList{QStringLiteral("--all")}) {
        plugins = allPlugins();
        if (plugins.isEmpty())
            return failure(QStringLiteral("no plug-ins found (searched: %1)").arg(pluginSearchPath().join(QLatin1Char(':'))));
    }
    if (plugins.isEmpty())
        return usageError(infoCommand, QStringLiteral("no plug-in given"));
    int status = 0;
    for (int i = 0; i < plugins.size(); ++i) {
        if (i > 0)
            std::printf("\n");
        // Pushes out the earlier reports before the next plug-in can write to standard error, so
        // both streams stay in order on a shared terminal.
        std::fflush(stdout);
        // One bad plug-in doesn't stop the rest, but it makes the final exit code 1.
        if (printInfo(plugins[i]) != 0)
            status = 1;
    }
    return status;
}

} // namespace

} // namespace kvhost
