// Helper program of the start-up tests: the kit starts once per process, so
// each start-up is seen in a process of its own. It loads oalinked as Korvane
// does and runs the steps it is given in order, each after a line "--- step":
//
//   init          init(true)
//   info          the information text
//   libdefs       getLibDefsFilename()
//   libs          getLibs(), one a line
//   exist         existComponent("inv", "lib")
//   no-packages   the kit reports no package (test control of the stand-in)
//   design-inits  how often the kit's design database was started
#include "oaPlugInCore.h"
#include "oakitcontrol.h"
#include "pluginhandle.h"

#include <QCoreApplication>

#include <cstdio>

using namespace oa;

namespace {

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

bool run(oaPlugInCore* core, const QString& step)
{
    std::printf("--- %s\n", step.toUtf8().constData());
    if (step == QLatin1String("init"))
        core->init(true);
    else if (step == QLatin1String("info"))
        print(core->info());
    else if (step == QLatin1String("libdefs"))
        print(core->getLibDefsFilename() + QLatin1Char('\n'));
    else if (step == QLatin1String("libs"))
        for (const QString& lib : core->getLibs())
            print(lib + QLatin1Char('\n'));
    else if (step == QLatin1String("exist"))
        print(QLatin1String(core->existComponent(QStringLiteral("inv"), QStringLiteral("lib")) ? "true\n" : "false\n"));
    else if (step == QLatin1String("no-packages"))
        oakit::setPackages({});
    else if (step == QLatin1String("design-inits"))
        std::printf("%d\n", oakit::callCount("oaDesignInit"));
    else
        return false;
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kvhost::PluginHandle handle;
    QString error;
    if (!handle.load(QStringLiteral("oalinked"), &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    oaPlugInCore* core = handle.as<oaPlugInCore>();
    for (const QString& step : app.arguments().mid(1))
        if (!run(core, step)) {
            std::fprintf(stderr, "unknown step %s\n", step.toUtf8().constData());
            return 2;
        }
    return 0;
}
