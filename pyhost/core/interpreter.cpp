#include "interpreter.h"

#include "scriptthreads.h"

#include <pybind11/embed.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>
#include <signal.h>

#include <csignal>
#include <stdexcept>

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

QByteArray bundleHome(const QString& appDir)
{
    return existingDirectory(appDir + QStringLiteral("/Frameworks/Python.framework/Versions/3.14"));
}

void setConfigString(PyConfig* config, wchar_t** field, const QByteArray& value)
{
    const PyStatus status = PyConfig_SetBytesString(config, field, value.constData());
    if (PyStatus_Exception(status)) {
        PyConfig_Clear(config);
        throw std::runtime_error(status.err_msg ? status.err_msg : "Failed to prepare CPython");
    }
}

bool hasDefaultAction(int signalNumber)
{
    struct sigaction action {};
    sigaction(signalNumber, nullptr, &action);
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// Signals stay the host's, with two exceptions that keep a script's I/O from
// ending the host: a write to a closed pipe or socket, or past the file size
// limit, fails with an OSError instead of killing the process (as in Python
// itself), unless the host handles SIGPIPE or SIGXFSZ its own way.
// Importing module signal then puts Python's KeyboardInterrupt handler on a
// default SIGINT even without Python's start-up handlers (subprocess, asyncio
// and others import it); imported here once, SIGINT is given back as the host
// had it. Needs the interpreter lock.
void settleSignals()
{
    for (int quiet : {SIGPIPE, SIGXFSZ})
        if (hasDefaultAction(quiet))
            std::signal(quiet, SIG_IGN);
    const bool defaultInterrupt = hasDefaultAction(SIGINT);
    try {
        const py::module_ signal = py::module_::import("signal");
        if (defaultInterrupt)
            signal.attr("signal")(signal.attr("SIGINT"), signal.attr("SIG_DFL"));
    } catch (const py::error_already_set&) {
        // Without module signal nothing took SIGINT.
    }
}

} // namespace

std::vector<EnvironmentSetting> interpreterEnvironment(const QString& appDir, const QByteArray& pythonPath)
{
    const QByteArray framework = existingDirectory(appDir + QStringLiteral("/Frameworks/Python.framework"));
    const QByteArray home = bundleHome(appDir);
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

InterpreterLocation interpreterLocation(const QString& appDir)
{
    const QByteArray home = bundleHome(appDir);
    if (!home.isEmpty())
        return {home + "/bin/python3", home};
    return {PYHOST_PYTHON_EXECUTABLE, PYHOST_PYTHON_HOME};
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
    // Signals are Korvane's: with Python's handlers, Ctrl+C would no longer stop
    // an idle host and would fail the next script with KeyboardInterrupt.
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    // Found through PATH otherwise: another Python or a virtual environment
    // first on PATH would lend its packages, and without PATH sys.executable
    // would be empty.
    const InterpreterLocation location = interpreterLocation(appDir);
    setConfigString(&config, &config.program_name, location.executable);
    setConfigString(&config, &config.executable, location.executable);
    setConfigString(&config, &config.home, location.home);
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
    settleSignals();
    // Any thread takes the lock per call from now on; this state is never restored.
    PyEval_SaveThread();
    g_pythonInitialised = true;
    endScriptThreadsAtExit();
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
