#pragma once

// Running a script file and checking the syntax of source text, as the plug-in
// object offers them to Korvane. Both start the interpreter when needed and
// take its lock only around Python work.

#include <pybind11/pybind11.h>

#include <QString>

namespace pyscript {

struct ScriptOutcome {
    QString output; // standard output and error, in the order written
    int exitCode = 0;
};

// The whole run: interpreter start, the extra site directory, Korvane's run
// hooks 2 and 0 before and 1 and 3 after (skipped without a table), and the
// script in __main__. Throws only when the interpreter cannot start.
ScriptOutcome runScript(const QString& appDir, const QString& scriptPath, void* opaque1, void* opaque2, void* opaque3);

// The script alone, in the persistent namespace of __main__, with an empty
// standard input and its output captured. What Python prints about a failure
// is captured too: a file that cannot be read (exit code 1), an uncaught
// exception's traceback (exit code 1), the message of a SystemExit. The
// interpreter must be running.
ScriptOutcome executeScriptFile(const QString& scriptPath);

// The exit code that a SystemExit exception object stands for.
int exitCodeOf(pybind11::handle systemExit);

struct SyntaxCheck {
    bool checked = false; // false: the check itself failed
    int line = 0, column = 0;
    QString message; // empty when the text has no syntax error
};

// Compiles `source` under `fileName` ("<editor>" when empty) and reports the
// first syntax error. The interpreter must be running.
SyntaxCheck checkSourceSyntax(const QString& source, const QString& fileName);

// Processes $KORVANE_PYTHON_SITE_PACKAGES as a site directory and moves what
// it adds to the front of sys.path; each directory once per process. Python
// errors are ignored. The interpreter must be running.
void addSitePackages();

} // namespace pyscript
