#include "interpreter.h"

#include <pybind11/embed.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace py = pybind11;

namespace pyscript {

namespace {

QMutex g_interpreterMutex;
bool g_pythonInitialised = false; // guarded by g_interpreterMutex

QByteArray existingDirectory(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath().toUtf8() : QByteArray();
}

} // namespace

std::vector<EnvironmentSetting> interpreterEnvironment(const QString& appDir, const QByteArray& pythonPath)
{
    const QByteArray framework = existingDirectory(appDir + QStringLiteral("/Frameworks/Python.framework"));
    const QByteArray home = existingDirectory(appDir + QStringLiteral("/Frameworks/Python.framework/Versions/3.14"));
    std::vector<EnvironmentSetting> settings{{"PYTHONDONTWRITEBYTECODE", "1"}};
    if (!home.isEmpty())
        settings.push_back({"PYTHONHOME", home});
    if (!framework.isEmpty()) {
        if (pythonPath.isEmpty())
            settings.push_back({"PYTHONPATH", framework});
        else if (!pythonPath.contains(framework))
            settings.push_back({"PYTHONPATH", framework + ':' + pythonPath});
    }
    return settings;
}

void ensureInterpreter(const QString& appDir)
{
    QMutexLocker lock(&g_interpreterMutex);
    if (g_pythonInitialised)
        return;
    for (const EnvironmentSetting& setting : interpreterEnvironment(appDir, qgetenv("PYTHONPATH")))
        qputenv(setting.name.constData(), setting.value);

    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.install_signal_handlers = 1;
    config.parse_argv = 0;
    // No program directory: that would put the current directory first on
    // sys.path; each run puts its script's own directory there instead.
    py::initialize_interpreter(&config, 0, nullptr, false);

    if (PyObject* sys = PyImport_ImportModule("sys")) {
        if (PyObject_SetAttrString(sys, "dont_write_bytecode", Py_True) != 0)
            PyErr_Clear();
        Py_DECREF(sys);
    } else {
        PyErr_Clear();
    }
    // Any thread takes the lock per call from now on; this state is never restored.
    PyEval_SaveThread();
    g_pythonInitialised = true;
}

bool makePythonSymbolsGlobal(std::string* reason)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Py_IsInitialized), &info) == 0 || !info.dli_fname) {
        *reason = "the Python library could not be located";
        return false;
    }
    // RTLD_NOLOAD: only changes the scope of the already loaded library. The
    // handle is kept, as libpython stays for the life of the process.
    if (!dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) {
        const char* error = dlerror();
        *reason = error ? error : "dlopen failed";
        return false;
    }
    return true;
}

} // namespace pyscript
