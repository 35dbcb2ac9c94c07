// Helper program of the start-up tests: each start-up is seen in a process of
// its own, since the interpreter starts once per process.
//
//   pyhost_startchild start APPDIR SCRIPT...   starts Python as Korvane in APPDIR
//       would and runs the scripts, setting PYTHONPATH to "/changed" after the
//       first; prints PYTHONPATH as the process has it at the end
//   pyhost_startchild interrupt FIRST SECOND   runs FIRST, gets SIGINT with its
//       default action, then runs SECOND: Ctrl+C between two runs
//   pyhost_startchild load-after-python        starts an interpreter, then loads pyhost
#include "module.h"
#include "pluginhandle.h"
#include "scriptrun.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

int start(const QString& appDir, const QStringList& scripts)
{
    std::string reason;
    if (!pyscript::registerBuiltinModule(&reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 2;
    }
    for (int i = 0; i < scripts.size(); ++i) {
        if (i == 1)
            qputenv("PYTHONPATH", "/changed");
        const pyscript::ScriptOutcome outcome = pyscript::runScript(appDir, scripts[i], nullptr, nullptr, nullptr);
        std::printf("%s", outcome.output.toUtf8().constData());
        if (outcome.exitCode != 0)
            return outcome.exitCode;
    }
    std::printf("PYTHONPATH=%s\n", qgetenv("PYTHONPATH").constData());
    return 0;
}

int interruptBetween(const QString& first, const QString& second)
{
    std::signal(SIGINT, SIG_DFL);
    std::string reason;
    if (!pyscript::registerBuiltinModule(&reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 2;
    }
    for (const QString& script : {first, second}) {
        const pyscript::ScriptOutcome outcome = pyscript::runScript(QString(), script, nullptr, nullptr, nullptr);
        std::printf("%s", outcome.output.toUtf8().constData());
        std::fflush(stdout);
        if (script == first)
            std::raise(SIGINT);
    }
    return 0;
}

int loadAfterPython()
{
    Py_InitializeEx(0);
    kvhost::PluginHandle handle;
    QString error;
    if (handle.load(QStringLiteral("pyhost"), &error)) {
        std::printf("loaded\n");
        return 1;
    }
    std::printf("not loaded: %s\n", qPrintable(error));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() >= 3 && args[0] == QLatin1String("start"))
            return start(args[1], args.mid(2));
        if (args.size() == 3 && args[0] == QLatin1String("interrupt"))
            return interruptBetween(args[1], args[2]);
        if (args == QStringList{QStringLiteral("load-after-python")})
            return loadAfterPython();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    std::fprintf(stderr, "usage: pyhost_startchild start APPDIR SCRIPT... | interrupt FIRST SECOND | load-after-python\n");
    return 2;
}
