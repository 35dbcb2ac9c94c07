// kvhost py: scripts run through the loaded plug-in in a process of their own,
// with the recording table in Korvane's place. Each kvhost run starts a fresh
// interpreter, so start-up and environment are seen as Korvane would see them.
#include "kvhostprocess.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class KvhostPy : public ::testing::Test {
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test writes files
    // without a valid directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& relativePath, const QString& text) { return writeBytes(relativePath, text.toUtf8()); }

    // Takes raw bytes because some scripts are deliberately not valid UTF-8, such as the latin-1
    // one with its single byte 0xe9; write() would encode that character as two bytes.
    QString writeBytes(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = dir.filePath(relativePath);
        // Creates missing parent folders, so a path such as a/first.py needs no preparation by the
        // test.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // An EXPECT is used since the fatal ASSERT macros only compile in functions returning
        // void. The file is closed when it goes out of scope on return, so the bytes are written
        // out before kvhost reads them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Resolves symbolic links, which matters when the temporary directory lies behind one and
    // Python prints the resolved name. The result is empty for a path that does not exist, so call
    // this only after the file or folder has been written.
    QString canonical(const QString& relativePath) const { return QFileInfo(dir.filePath(relativePath)).canonicalFilePath(); }

    static kvtest::ProcessResult py(const QStringList& args,
                                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return kvtest::runKvhost(QStringList{QStringLiteral("py")} + args, 60000, environment);
    }

    // The slot calls that --trace printed, in order.
    static QStringList traced(const kvtest::ProcessResult& result)
    {
        // The pattern is anchored at the line start, so other text on the error stream, even if it
        // mentions a slot, does not count as a call.
        return result.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^slot ")));
    }

    // Each test gets a fixture of its own and with it a new directory, removed at the end, so
    // files never carry over from one test to another.
    QTemporaryDir dir;
};

} // namespace

TEST_F(KvhostPy, CapturesWhatPythonPrintsAndGivesExitCodes)
{
    // Script and output are C strings that end at the first NUL, hence the <NUL> marker in the
    // expected text; the script itself spells the character as a Python escape.
    struct Case {
        const char* name;
        const char* script; // bytes of the file
        const char* output; // %1 stands for the script's path, <NUL> for a NUL character
        int exitCode;
    };
    // Python's output and error streams both arrive in result.out, in the order written: 'b' has
    // no newline, so "c" follows it on the same line. Exit codes follow SystemExit: nothing or
    // None gives 0, an integer gives itself, and True counts as 1. Other values are printed and
    // give 1, as 2.5 does. The low 32 bits of 2**40 are all zero, so cutting it down to an int
    // would report success; 1 is expected instead.
    const Case cases[] = {
        {"output and errors in their order", "import sys\nprint('a')\nsys.stderr.write('b')\nprint('c')\n", "a\nbc\n", 0},
        {"exception on line 3", "print('before')\nx = 1\nx = x / 0\n",
         "before\nTraceback (most recent call last):\n  File \"%1\", line 3, in <module>\n    x = x / 0\n        ~~^~~\n"
         "ZeroDivisionError: division by zero\n",
         1},
        {"exception in a function", "def f():\n    raise ValueError('bad')\nf()\n",
         "Traceback (most recent call last):\n  File \"%1\", line 3, in <module>\n    f()\n  File \"%1\", line 2, in f\n"
         "    raise ValueError('bad')\nValueError: bad\n",
         1},
        {"chained cause", "try:\n    {}['k']\nexcept KeyError as e:\n    raise RuntimeError('lookup failed') from e\n",
         "Traceback (most recent call last):\n  File \"%1\", line 2, in <module>\n    {}['k']\n    ~~^^^^^\nKeyError: 'k'\n\n"
         "The above exception was the direct cause of the following exception:\n\n"
         "Traceback (most recent call last):\n  File \"%1\", line 4, in <module>\n    raise RuntimeError('lookup failed') from e\n"
         "RuntimeError: lookup failed\n",
         1},
        {"syntax error in the script", "print('never')\nx = = 1\n",
         "  File \"%1\", line 2\n    x = = 1\n        ^\nSyntaxError: invalid syntax\n", 1},
        {"NUL in an exception message", "raise ValueError('a\\0b')\n",
         "Traceback (most recent call last):\n  File \"%1\", line 1, in <module>\n    raise ValueError('a\\0b')\n"
         "ValueError: a<NUL>b\n",
         1},
        {"sys.exit()", "import sys\nsys.exit()\n", "", 0},
        {"bare SystemExit", "raise SystemExit\n", "", 0},
        {"sys.exit(None)", "import sys\nsys.exit(None)\n", "", 0},
        {"sys.exit(3)", "import sys\nsys.exit(3)\n", "", 3},
        {"sys.exit with a message", "print('x')\nimport sys\nsys.exit('message')\n", "x\nmessage\n", 1},
        {"sys.exit(True)", "import sys\nsys.exit(True)\n", "", 1},
        {"sys.exit(2.5)", "import sys\nsys.exit(2.5)\n", "2.5\n", 1},
        {"sys.exit beyond 32 bits", "import sys\nsys.exit(2**40)\n", "", 1},
        {"SystemExit subclass", "class Done(SystemExit):\n    pass\nraise Done(4)\n", "", 4},
        {"__name__ and __file__", "if __name__ == '__main__':\n    print(__file__)\n", "%1\n", 0},
        {"interpreter start", "import sys, os\nprint(sys.argv, sys.dont_write_bytecode, os.environ['PYTHONDONTWRITEBYTECODE'])\n",
         "[''] True 1\n", 0},
        {"latin-1 coding line", "# -*- coding: latin-1 -*-\nprint('caf\xe9')\n", "caf\xc3\xa9\n", 0},
        {"UTF-8 byte-order mark", "\xef\xbb\xbfprint('b\xc3\xa9')\n", "b\xc3\xa9\n", 0},
        {"bytes that are not UTF-8 without a coding line", "print('caf\xe9')\n",
         "  File \"%1\", line 1\n    print('caf\xef\xbf\xbd')\n                ^\nSyntaxError: (unicode error) 'utf-8' codec can't decode byte 0xe9 in position 3: unexpected end of data\n", 1},
        {"empty standard input", "import sys\ntry:\n    input('name? ')\nexcept EOFError:\n    print('no input', repr(sys.stdin.read()))\n",
         "name? no input ''\n", 0},
        {"an undecodable file name in the output", "import os\nprint('before')\nprint(os.fsdecode(b'caf\\xe9'), 'and', '\\ud800')\nprint('after')\n",
         "before\ncaf\xef\xbf\xbd and \xef\xbf\xbd\nafter\n", 0},
        {"a write to a closed pipe", "import os\nr, w = os.pipe()\nos.close(r)\ntry:\n    os.write(w, b'x')\nexcept BrokenPipeError:\n    print('broken pipe')\n",
         "broken pipe\n", 0},
        {"SIGINT left to the host", "import signal\nprint(signal.getsignal(signal.SIGINT) is signal.default_int_handler)\n", "False\n", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(QStringLiteral("case%1.py").arg(++n), QByteArray(c.script));
        const kvtest::ProcessResult result = py({QStringLiteral("run"), path});
        // Without a finished process the output and exit code mean nothing, so this ends the test
        // and the remaining cases do not run.
        ASSERT_TRUE(result.finished) << result.err.toStdString();
        // replace() fills in every %1 and leaves text without one alone, where arg() would print a
        // warning for a missing marker. The NUL is built from a QChar because a C string literal
        // would end at it.
        const QString output =
            QString::fromUtf8(c.output).replace(QLatin1String("%1"), path).replace(QLatin1String("<NUL>"), QString(QChar(0)));
        EXPECT_EQ(result.out, output);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    }
}

TEST_F(KvhostPy, ReportsAScriptThatCannotBeRead)
{
    const QString missing = dir.filePath(QStringLiteral("missing.py"));
    const QString folder = dir.filePath(QStringLiteral("folder.py"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(QStringLiteral("fifo.py"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so the file type has to be found out before such an open. Mode 0600 lets the owner read it,
    // which rules out a permission error as the cause of the refusal.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString ok = write(QStringLiteral("ok.py"), QStringLiteral("print('ran')\n"));
    struct Case {
        const char* name;
        QString path;
        QString output;
    };
    const Case cases[] = {
        {"missing", missing, QStringLiteral("can't open file '%1': No such file or directory\n").arg(missing)},
        {"a directory", folder, QStringLiteral("can't open file '%1': Is a directory\n").arg(folder)},
        {"a FIFO", fifo, QStringLiteral("can't open file '%1': not a regular file\n").arg(fifo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The readable script comes second, so its output can only appear if the failure before it
        // did not end the run.
        const kvtest::ProcessResult result = py({QStringLiteral("run"), QStringLiteral("--trace"), c.path, ok});
        EXPECT_EQ(result.out, c.output + QStringLiteral("ran\n")) << "the next script still runs";
        // One run makes four hook calls, so two files make 2 * 4 = 8. ok.py calls no slot of its
        // own that could add to the count.
        EXPECT_EQ(traced(result).size(), 8) << "the run hooks are called around both";
    }
    // Here the unreadable file comes last, after a script that succeeded, and the exit code must
    // still tell of the failure.
    const kvtest::ProcessResult last = py({QStringLiteral("run"), ok, missing});
    EXPECT_EQ(last.exitCode, 1);
}

TEST_F(KvhostPy, RunsThePythonItWasBuiltAgainstWhateverPathSays)
{
    // Another Python first on PATH: a program that is no Python at all, and a
    // virtual environment with a package of its own.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("fake/bin"))));
    QFile fake(dir.filePath(QStringLiteral("fake/bin/python3")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho not python\n");
    fake.close();
    // A search along PATH passes over files that are not executable, so without this bit the fake
    // would never be a candidate and its case would prove nothing.
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stdlib = QStringLiteral(KV_PYTHON_STDLIB);
    // The last part of the library path doubles as the name of the versioned interpreter and of
    // the lib folders below, so the made-up packages lie where this very Python version would look
    // for them.
    const QString version = QFileInfo(stdlib).fileName(); // python3.x
    // Python takes a directory with a pyvenv.cfg for a virtual environment. venvonly can be
    // imported only if that environment was picked up, which makes it the telltale for the script
    // below.
    write(QStringLiteral("venv/pyvenv.cfg"), QStringLiteral("home = /usr/bin\ninclude-system-site-packages = false\n"));
    write(QStringLiteral("venv/lib/%1/site-packages/venvonly.py").arg(version), QStringLiteral("name = 'venv'\n"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("venv/bin"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/") + version, dir.filePath(QStringLiteral("venv/bin/python3"))));
    // The user's own site-packages.
    write(QStringLiteral("home/.local/lib/%1/site-packages/useronly.py").arg(version), QStringLiteral("name = 'user'\n"));

    // The script prints where Python found itself, which of the two telltale packages it can
    // import, and whether sys.executable is a real interpreter. For the last it starts
    // sys.executable as a child and compares prefix and version; the \n in the comparison matches
    // the newline that the child's print adds.
    const QString script = write(QStringLiteral("where.py"),
                                 QStringLiteral("import os, subprocess, sys, _ssl, useronly\n"
                                                "try:\n    import venvonly\n    venv = 'venv package'\nexcept ImportError:\n    venv = 'no venv package'\n"
                                                "child = subprocess.run([sys.executable, '-c', 'import sys; print(sys.prefix, sys.version_info[:2])'],"
                                                " capture_output=True, text=True).stdout\n"
                                                "same = child == f'{sys.prefix} {sys.version_info[:2]}\\n'\n"
                                                "print(sys.prefix, os.path.dirname(os.__file__), venv, useronly.name, same)\n"));
    // The prefix lies two levels above the library: /usr/lib/python3.x gives /usr. canonicalPath()
    // removes the dots, so the text can equal sys.prefix.
    const QString prefix = QDir(stdlib + QStringLiteral("/../..")).canonicalPath();
    const QString expected = QStringLiteral("%1 %2 no venv package user True\n").arg(prefix, stdlib);

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // Any of these, inherited from the developer's shell, could move the prefix, add packages or
    // turn off the user's site-packages, and the expected line would no longer hold.
    for (const char* name : {"PYTHONHOME", "PYTHONPATH", "PYTHONNOUSERSITE", "PYTHONUSERBASE", "VIRTUAL_ENV"})
        base.remove(QString::fromLatin1(name));
    base.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    const QString path = base.value(QStringLiteral("PATH"));
    struct Case {
        const char* name;
        QString path; // empty: PATH unset
    };
    const Case cases[] = {
        {"a program that is no Python first on PATH", dir.filePath(QStringLiteral("fake/bin")) + QLatin1Char(':') + path},
        {"a virtual environment first on PATH", dir.filePath(QStringLiteral("venv/bin")) + QLatin1Char(':') + path},
        {"PATH unset", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's PATH out of the next.
        QProcessEnvironment environment = base;
        // Unset and empty are different states of a variable, so the last case removes PATH and
        // does not insert an empty string.
        if (c.path.isEmpty())
            environment.remove(QStringLiteral("PATH"));
        else
            environment.insert(QStringLiteral("PATH"), c.path);
        const kvtest::ProcessResult result = py({QStringLiteral("run"), script}, environment);
        // One expected line serves all three cases: PATH must not change anything the script sees.
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
}

TEST_F(KvhostPy, EndsCleanlyWithScriptThreadsLeftRunning)
{
    // One thread calls Korvane without end and ignores refusals; one that is
    // no daemon finishes its work after the run (the end waits for it); one
    // that is no daemon never ends (the end does not wait for it for ever).
    const QString done = dir.filePath(QStringLiteral("done.txt"));
    // The threads depend on each other. finishes() waits for the event that calls() sets on its
    // first RuntimeError, so done.txt is written only once a call has been refused. That needs the
    // daemon thread to keep running until then, and the end of the run to refuse its calls by
    // raising and not by blocking for ever.
    const QString script = write(QStringLiteral("threads.py"),
                                 QStringLiteral("import threading, time, Tessark\n"
                                                "refused = threading.Event()\n"
                                                "def calls():\n"
                                                "    while True:\n"
                                                "        try:\n"
                                                "            Tessark.stringList().append('x')\n"
                                                "        except RuntimeError:\n"
                                                "            refused.set()\n"
                                                "def finishes():\n"
                                                "    refused.wait()\n"
                                                "    with open(%1, 'w') as f:\n"
                                                "        f.write('done')\n"
                                                "def lingers():\n"
                                                "    while True:\n"
                                                "        time.sleep(0.01)\n"
                                                "threading.Thread(target=calls, daemon=True).start()\n"
                                                "threading.Thread(target=finishes).start()\n"
                                                "threading.Thread(target=lingers).start()\n"
                                                "print('started')\n")
                                     .arg(QStringLiteral("'%1'").arg(done)));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Removing the file makes the second attempt prove its own write; otherwise the one left
        // by the first would satisfy the check. On the first attempt there is nothing to remove,
        // and the failure is ignored.
        QFile::remove(done);
        const kvtest::ProcessResult result = py({QStringLiteral("run"), script});
        ASSERT_TRUE(result.finished) << result.err.toStdString();
        EXPECT_EQ(result.out, QStringLiteral("started\n"));
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(QStringLiteral("kvhost py:"))) << result.err.toStdString();
        QFile written(done);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        // The full text shows that the thread got past its with block, which flushes and closes
        // the file, before the process went away.
        EXPECT_EQ(written.readAll(), QByteArray("done"));
    }
}

TEST_F(KvhostPy, CallsTheRunHooksAroundTheScriptOnlyWithATable)
{
    const QString path = write(QStringLiteral("hooks.py"), QStringLiteral("print('inside')\n"));
    // The expected order is 2, 0, 1, 3, with the script's path passed to slot 2 exactly as given
    // on the command line. The whole list is compared, so an extra call or a changed order fails
    // too.
    const QStringList hooks{QStringLiteral("slot 2 (QString \"%1\")").arg(path),
                            QStringLiteral("slot 0 (ptr opaque1, ptr opaque2, ptr opaque3)"), QStringLiteral("slot 1 ()"),
                            QStringLiteral("slot 3 ()")};
    const kvtest::ProcessResult withTable = py({QStringLiteral("run"), QStringLiteral("--trace"), path});
    EXPECT_EQ(withTable.out, QStringLiteral("inside\n"));
    EXPECT_EQ(traced(withTable), hooks);

    // --trace stays on, so an empty trace means that no slot was called and not that nobody was
    // recording.
    const kvtest::ProcessResult withoutTable = py({QStringLiteral("run"), QStringLiteral("--trace"), QStringLiteral("--no-api"), path});
    EXPECT_EQ(withoutTable.out, QStringLiteral("inside\n"));
    EXPECT_EQ(withoutTable.exitCode, 0);
    EXPECT_EQ(traced(withoutTable), QStringList());
}

TEST_F(KvhostPy, KeepsMainFromOneRunToTheNextWithEachScriptDirectoryFirst)
{
    // The first script leaves two names behind, a variable and a module imported under another
    // name, and the second uses both without defining them.
    const QString first = write(QStringLiteral("a/first.py"), QStringLiteral("import sys, json as imported\nshared = 41\nprint(sys.path[0])\n"));
    const QString second = write(QStringLiteral("b/second.py"),
                                 QStringLiteral("import sys\nprint(shared + 1, imported.dumps([1]), sys.path[0], %1 in sys.path)\n")
                                     .arg(QStringLiteral("'%1'").arg(canonical(QStringLiteral("a")))));
    // Both scripts must go into a single kvhost run, since each py() call starts a new interpreter
    // with an empty __main__. The second line then reads 41 + 1 = 42, the list as [1], its own
    // directory, and False because the first script's directory has left sys.path.
    const kvtest::ProcessResult result = py({QStringLiteral("run"), first, second});
    EXPECT_EQ(result.out, QStringLiteral("%1\n42 [1] %2 False\n").arg(canonical(QStringLiteral("a")), canonical(QStringLiteral("b"))));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

TEST_F(KvhostPy, ImportsCExtensionModulesAndWritesNoBytecode)
{
    // An imported module is what Python would normally cache in __pycache__ beside its source; the
    // script being run is not. Without this import the last check would pass whatever the bytecode
    // setting.
    write(QStringLiteral("helper.py"), QStringLiteral("value = 7\n"));
    // numpy is optional: only its absence is ignored, while an installed copy that fails to load
    // for another reason still ends the script with an error. The values come from the modules
    // themselves: 7 through a C int, 6*7 = 42 from SQLite and 1.5 * 2 = 3.0 from decimal.
    const QString path = write(QStringLiteral("extensions.py"),
                               QStringLiteral("import ctypes, sqlite3, decimal, helper\n"
                                              "try:\n    import numpy\nexcept ModuleNotFoundError:\n    pass\n"
                                              "print(ctypes.c_int(helper.value).value, sqlite3.connect(':memory:').execute('select 6*7').fetchone()[0],"
                                              " decimal.Decimal('1.5') * 2)\n"));
    const kvtest::ProcessResult result = py({QStringLiteral("run"), path});
    EXPECT_EQ(result.out, QStringLiteral("7 42 3.0\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("__pycache__"))));
}

TEST_F(KvhostPy, AddsTheSiteDirectoryOncePerProcessAheadOfTheLibrary)
{
    // Python's site module executes lines in a .pth file that start with import, so this one
    // counts how often the directory is processed. The count sits in builtins, which both scripts
    // share.
    write(QStringLiteral("site/count.pth"), QStringLiteral("import builtins; builtins.pth_runs = getattr(builtins, 'pth_runs', 0) + 1\n"));
    write(QStringLiteral("site/sitemod.py"), QStringLiteral("name = 'from site'\n"));
    const QString site = canonical(QStringLiteral("site"));
    // Index 1 is the place right behind the script's own directory at index 0, and so ahead of the
    // standard library.
    const QString first = write(QStringLiteral("first.py"),
                                QStringLiteral("import builtins, sys, sitemod\nprint(builtins.pth_runs, sitemod.name, sys.path[1] == %1)\n")
                                    .arg(QStringLiteral("'%1'").arg(site)));
    // Two checks against a repeat in the second run: pth_runs is still 1, so the .pth file was not
    // executed again, and the directory appears once in sys.path.
    const QString second = write(QStringLiteral("second.py"), QStringLiteral("import builtins, sys\nprint(builtins.pth_runs, sys.path.count(%1))\n")
                                                                  .arg(QStringLiteral("'%1'").arg(site)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANE_PYTHON_SITE_PACKAGES"), site);
    const kvtest::ProcessResult result = py({QStringLiteral("run"), first, second}, environment);
    EXPECT_EQ(result.out, QStringLiteral("1 from site True\n1 1\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

TEST_F(KvhostPy, ChecksTheSyntaxOfAFile)
{
    struct Case {
        const char* name;
        const char* source;
        const char* output; // %1 stands for the file's path
        int exitCode;
    };
    const Case cases[] = {
        {"valid", "x = 1\n", "%1: no syntax error\n", 0},
        {"error on line 2", "x = 1\nx = = 2\n", "%1:2:5: invalid syntax\n", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("check%1.py").arg(++n), QString::fromUtf8(c.source));
        const kvtest::ProcessResult result = py({QStringLiteral("check"), path});
        EXPECT_EQ(result.out, QString::fromUtf8(c.output).replace(QLatin1String("%1"), path));
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
    // An unreadable file shares exit code 1 with a syntax error, but its message goes to the error
    // stream, whereas the verdict on a file that was read goes to standard output.
    const kvtest::ProcessResult missing = py({QStringLiteral("check"), dir.filePath(QStringLiteral("none.py"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot read"))) << missing.err.toStdString();
}

TEST_F(KvhostPy, ConfiguresResultsAndRefusesBadArguments)
{
    const QString path = write(QStringLiteral("result.py"), QStringLiteral("import Tessark\nl = Tessark.stringList()\nprint(l.size(), l.at(0) == '', bool(Tessark.strans()))\n"));
    // Each --result sets what one slot returns: 1606 gives the size, -1; 1597 with nothing after
    // the sign gives an empty string; and null for 1582 makes the strans object false.
    const kvtest::ProcessResult result = py({QStringLiteral("run"), QStringLiteral("--result"), QStringLiteral("1606=-1"),
                                             QStringLiteral("--result"), QStringLiteral("1597="), QStringLiteral("--result"),
                                             QStringLiteral("1582=null"), path});
    EXPECT_EQ(result.out, QStringLiteral("-1 True False\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();

    // The cases are no command, a command without its file, an unknown command, a slot number that
    // is refused and a value that does not fit its slot. Where --result is at fault the script
    // path is valid, so nothing else can cause the refusal.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("run")}, QStringList{QStringLiteral("jump")},
                                    QStringList{QStringLiteral("run"), QStringLiteral("--result"), QStringLiteral("5000=1"), path},
                                    QStringList{QStringLiteral("run"), QStringLiteral("--result"), QStringLiteral("1606=x"), path},
                                    QStringList{QStringLiteral("check")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // Exit code 2 keeps a wrong command line apart from the 1 that a failed script or check
        // gives.
        EXPECT_EQ(py(args).exitCode, 2);
    }
}
