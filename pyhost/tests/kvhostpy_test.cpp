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

namespace {

class KvhostPy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& relativePath, const QString& text)
    {
        const QString path = dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    QString canonical(const QString& relativePath) const { return QFileInfo(dir.filePath(relativePath)).canonicalFilePath(); }

    static kvtest::ProcessResult py(const QStringList& args,
                                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return kvtest::runKvhost(QStringList{QStringLiteral("py")} + args, 60000, environment);
    }

    // The slot calls that --trace printed, in order.
    static QStringList traced(const kvtest::ProcessResult& result)
    {
        return result.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^slot ")));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(KvhostPy, CapturesOutputAndGivesExitCodes)
{
    struct Case {
        const char* name;
        const char* script;
        const char* output; // %1 stands for the script's path, %2 for its file name
        int exitCode;
    };
    const Case cases[] = {
        {"output and errors in their order", "import sys\nprint('a')\nsys.stderr.write('b')\nprint('c')\n", "a\nbc\n", 0},
        {"exception on line 3", "print('before')\nx = 1\nx = x / 0\n",
         "before\n\nZeroDivisionError: division by zero\n\nAt:\n  %1(3): <module>\n", 1},
        {"exception in a function", "def f():\n    raise ValueError('bad')\nf()\n",
         "\nValueError: bad\n\nAt:\n  %1(2): f\n  %1(3): <module>\n", 1},
        {"syntax error in the script", "print('never')\nx = = 1\n", "\nSyntaxError: invalid syntax (%2, line 2)", 1},
        {"sys.exit()", "import sys\nsys.exit()\n", "", 0},
        {"bare SystemExit", "raise SystemExit\n", "", 0},
        {"sys.exit(None)", "import sys\nsys.exit(None)\n", "", 0},
        {"sys.exit(3)", "import sys\nsys.exit(3)\n", "", 3},
        {"sys.exit with a message", "print('x')\nimport sys\nsys.exit('message')\n", "x\n", 1},
        {"sys.exit(True)", "import sys\nsys.exit(True)\n", "", 1},
        {"sys.exit(2.5)", "import sys\nsys.exit(2.5)\n", "", 1},
        {"sys.exit beyond 32 bits", "import sys\nsys.exit(2**40)\n", "", 1},
        {"SystemExit subclass", "class Done(SystemExit):\n    pass\nraise Done(4)\n", "", 4},
        {"__name__ and __file__", "if __name__ == '__main__':\n    print(__file__)\n", "%1\n", 0},
        {"interpreter start", "import sys, os\nprint(sys.argv, sys.dont_write_bytecode, os.environ['PYTHONDONTWRITEBYTECODE'])\n",
         "[''] True 1\n", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("case%1.py").arg(++n), QString::fromUtf8(c.script));
        const kvtest::ProcessResult result = py({QStringLiteral("run"), path});
        ASSERT_TRUE(result.finished) << result.err.toStdString();
        const QString output =
            QString::fromUtf8(c.output).replace(QLatin1String("%1"), path).replace(QLatin1String("%2"), QFileInfo(path).fileName());
        EXPECT_EQ(result.out, output);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    }
}

TEST_F(KvhostPy, CallsTheRunHooksAroundTheScriptOnlyWithATable)
{
    const QString path = write(QStringLiteral("hooks.py"), QStringLiteral("print('inside')\n"));
    const QStringList hooks{QStringLiteral("slot 2 (QString \"%1\")").arg(path),
                            QStringLiteral("slot 0 (ptr opaque1, ptr opaque2, ptr opaque3)"), QStringLiteral("slot 1 ()"),
                            QStringLiteral("slot 3 ()")};
    const kvtest::ProcessResult withTable = py({QStringLiteral("run"), QStringLiteral("--trace"), path});
    EXPECT_EQ(withTable.out, QStringLiteral("inside\n"));
    EXPECT_EQ(traced(withTable), hooks);

    const kvtest::ProcessResult withoutTable = py({QStringLiteral("run"), QStringLiteral("--trace"), QStringLiteral("--no-api"), path});
    EXPECT_EQ(withoutTable.out, QStringLiteral("inside\n"));
    EXPECT_EQ(withoutTable.exitCode, 0);
    EXPECT_EQ(traced(withoutTable), QStringList());

    const QString missing = dir.filePath(QStringLiteral("missing.py"));
    const kvtest::ProcessResult missingFile = py({QStringLiteral("run"), QStringLiteral("--trace"), missing});
    EXPECT_EQ(missingFile.out, QString());
    EXPECT_EQ(missingFile.exitCode, 0);
    EXPECT_EQ(traced(missingFile).size(), 4) << "a missing script runs as an empty one";
}

TEST_F(KvhostPy, KeepsMainFromOneRunToTheNextWithEachScriptDirectoryFirst)
{
    const QString first = write(QStringLiteral("a/first.py"), QStringLiteral("import sys, json as imported\nshared = 41\nprint(sys.path[0])\n"));
    const QString second = write(QStringLiteral("b/second.py"),
                                 QStringLiteral("import sys\nprint(shared + 1, imported.dumps([1]), sys.path[0], %1 in sys.path)\n")
                                     .arg(QStringLiteral("'%1'").arg(canonical(QStringLiteral("a")))));
    const kvtest::ProcessResult result = py({QStringLiteral("run"), first, second});
    EXPECT_EQ(result.out, QStringLiteral("%1\n42 [1] %2 False\n").arg(canonical(QStringLiteral("a")), canonical(QStringLiteral("b"))));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

TEST_F(KvhostPy, ImportsCExtensionModulesAndWritesNoBytecode)
{
    write(QStringLiteral("helper.py"), QStringLiteral("value = 7\n"));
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
    write(QStringLiteral("site/count.pth"), QStringLiteral("import builtins; builtins.pth_runs = getattr(builtins, 'pth_runs', 0) + 1\n"));
    write(QStringLiteral("site/sitemod.py"), QStringLiteral("name = 'from site'\n"));
    const QString site = canonical(QStringLiteral("site"));
    const QString first = write(QStringLiteral("first.py"),
                                QStringLiteral("import builtins, sys, sitemod\nprint(builtins.pth_runs, sitemod.name, sys.path[1] == %1)\n")
                                    .arg(QStringLiteral("'%1'").arg(site)));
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
    const kvtest::ProcessResult missing = py({QStringLiteral("check"), dir.filePath(QStringLiteral("none.py"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot read"))) << missing.err.toStdString();
}

TEST_F(KvhostPy, ConfiguresResultsAndRefusesBadArguments)
{
    const QString path = write(QStringLiteral("result.py"), QStringLiteral("import Tessark\nl = Tessark.stringList()\nprint(l.size(), l.at(0) == '', bool(Tessark.strans()))\n"));
    const kvtest::ProcessResult result = py({QStringLiteral("run"), QStringLiteral("--result"), QStringLiteral("1606=-1"),
                                             QStringLiteral("--result"), QStringLiteral("1597="), QStringLiteral("--result"),
                                             QStringLiteral("1582=null"), path});
    EXPECT_EQ(result.out, QStringLiteral("-1 True False\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();

    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("run")}, QStringList{QStringLiteral("jump")},
                                    QStringList{QStringLiteral("run"), QStringLiteral("--result"), QStringLiteral("5000=1"), path},
                                    QStringList{QStringLiteral("run"), QStringLiteral("--result"), QStringLiteral("1606=x"), path},
                                    QStringList{QStringLiteral("check")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(py(args).exitCode, 2);
    }
}
