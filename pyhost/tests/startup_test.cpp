// Interpreter start-up, each in a child process: Korvane's Python framework
// as home when the bundle has one, Python's own location otherwise, and a
// clean refusal to load where an interpreter already runs.
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The defaults are what a child that ran out of time leaves behind: exit code -1 and no output,
// which neither a check for success nor one for a crash accepts.
struct ChildResult {
    bool crashed = false; // ended by a signal
    int exitCode = -1;
    QString out, err;
};

// Runs the helper program to its end, or kills it after 60 seconds, and collects what it printed.
ChildResult runChild(const QStringList& args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Values inherited from the developer's shell would change where Python starts and what the
    // report script prints, so the child begins without them.
    environment.remove(QStringLiteral("PYTHONHOME"));
    environment.remove(QStringLiteral("PYTHONPATH"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(KV_STARTCHILD), args);
    ChildResult result;
    if (!child.waitForFinished(60000)) {
        child.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed.
        child.waitForFinished();
        return result;
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    // An exit code means something only after a normal exit; for a crash it stays at -1.
    if (!result.crashed)
        result.exitCode = child.exitCode();
    result.out = QString::fromUtf8(child.readAllStandardOutput());
    result.err = QString::fromUtf8(child.readAllStandardError());
    return result;
}

class InterpreterStartup : public ::testing::Test {
protected:
    // The file is closed when the QFile goes out of scope on return, so the child finds the
    // complete text.
    QString write(const QString& name, const QString& text)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    }

    QTemporaryDir dir;
    // Prints both variables as Python sees them and the prefix it started from. Importing decimal
    // and printing Decimal(1) as 1 shows that the standard library was found there.
    const QString report = QStringLiteral(
        "import os, sys, decimal\n"
        "print(os.environ.get('PYTHONHOME', 'unset'), os.environ.get('PYTHONPATH', 'unset'), sys.prefix, decimal.Decimal(1))\n");
};

} // namespace

TEST_F(InterpreterStartup, TakesPythonFromTheBundleFrameworkAndSetsItsEnvironmentOnce)
{
    // A framework whose standard library is Debian's own, so that Python starts from it.
    const QString app = dir.filePath(QStringLiteral("app"));
    const QString home = app + QStringLiteral("/Frameworks/Python.framework/Versions/3.14");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/lib")));
    const QString stdlib = QStringLiteral(KV_PYTHON_STDLIB);
    // The link keeps the library's own directory name below lib, which is where Python looks for
    // it under its home.
    ASSERT_TRUE(QFile::link(stdlib, home + QStringLiteral("/lib/") + QFileInfo(stdlib).fileName()));
    const QString first = write(QStringLiteral("first.py"), report);
    const QString second = write(QStringLiteral("second.py"), report);

    const ChildResult result = runChild({QStringLiteral("start"), app, first, second});
    // The expected paths are canonical because the temporary directory may itself be reached
    // through a symbolic link.
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    const QString framework = QFileInfo(app + QStringLiteral("/Frameworks/Python.framework")).canonicalFilePath();
    // Each run prints home, framework, home and 1. The child sets PYTHONPATH to /changed between
    // the runs, yet the second line equals the first, since os.environ is a copy taken when os is
    // first imported. The last line, read from the process itself, shows that the change was not
    // overwritten.
    EXPECT_EQ(result.out, QStringLiteral("%1 %2 %1 1\n%1 %2 %1 1\nPYTHONPATH=/changed\n").arg(canonicalHome, framework))
        << "the second run leaves the environment alone";
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

TEST_F(InterpreterStartup, StartsFromPythonsOwnPlaceWithoutAFramework)
{
    // The directory passed as the application holds only this script and no Frameworks folder.
    const QString script = write(QStringLiteral("report.py"), report);
    const ChildResult result = runChild({QStringLiteral("start"), dir.path(), script});
    const QString prefix = QDir(QStringLiteral(KV_PYTHON_STDLIB "/../..")).canonicalPath(); // <prefix>/lib/python3.x
    // The variable was never set, and qgetenv gives an empty value for that, hence nothing after
    // the equals sign.
    EXPECT_EQ(result.out, QStringLiteral("unset unset %1 1\nPYTHONPATH=\n").arg(prefix));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

TEST_F(InterpreterStartup, LeavesCtrlCBetweenRunsToTheHost)
{
    // Module signal is imported by many others (subprocess here); it must not take SIGINT either.
    const QString first = write(QStringLiteral("first.py"), QStringLiteral("import subprocess\nprint('first')\n"));
    const QString second = write(QStringLiteral("second.py"), QStringLiteral("print('second')\n"));
    const ChildResult result = runChild({QStringLiteral("interrupt"), first, second});
    // The child raises SIGINT after its first script. Had Python installed a handler of its own,
    // raise would return, the second script would print and the child would exit normally.
    EXPECT_TRUE(result.crashed) << "SIGINT's default action ends the host";
    // The child flushes its output before raising the signal, so the first line is not lost with
    // the process.
    EXPECT_EQ(result.out, QStringLiteral("first\n"));
}

TEST_F(InterpreterStartup, RefusesToLoadWhereAnInterpreterAlreadyRuns)
{
    const ChildResult result = runChild({QStringLiteral("load-after-python")});
    // The helper exits with 0 when loading was refused and with 1 when it succeeded.
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("not loaded: "))) << result.out.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("pyhost: the scripting plug-in cannot be used: a Python interpreter already runs")))
        << result.err.toStdString();
}
