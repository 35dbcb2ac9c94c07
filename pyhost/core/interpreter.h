#pragma once

// The embedded interpreter: started once per process, on the first script run
// or syntax check, and never finalised.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace pyscript {

struct EnvironmentSetting {
    QByteArray name;
    QByteArray value;
};

// The variables set before the interpreter starts: no bytecode caches, and the
// Python framework of Korvane's application bundle (under appDir) as home and
// on the module path when the bundle has one. `pythonPath` is the current
// value of PYTHONPATH.
std::vector<EnvironmentSetting> interpreterEnvironment(const QString& appDir, const QByteArray& pythonPath);

// The Python that runs scripts, whatever PATH or PYTHONHOME name: the
// framework of Korvane's bundle (under appDir) where it has one, else the
// Python the plug-in was built against. `executable` becomes sys.executable,
// `home` the prefix that the standard library and dist-packages come from.
struct InterpreterLocation {
    QByteArray executable;
    QByteArray home;
};
InterpreterLocation interpreterLocation(const QString& appDir);

// Starts the interpreter unless it runs already, and returns without holding
// its lock. Python's signal handlers are not installed: signals stay
// Korvane's. Throws std::runtime_error when Python cannot start; the next call
// then tries again.
void ensureInterpreter(const QString& appDir);

// Re-opens libpython with global symbols. A plug-in is loaded with local
// symbols, and C extension modules (ctypes, sqlite3, decimal, numpy) expect
// libpython's symbols to be global; without this their import fails with
// "undefined symbol". False with the reason when libpython cannot be found.
bool makePythonSymbolsGlobal(std::string* reason);

} // namespace pyscript
