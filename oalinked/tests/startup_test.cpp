// Kit start-up as Korvane meets it, each case in a fresh process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The starting values remain when run() gives up early, so a child that crashed or hung fails the
// comparison of its output.
struct Child {
    int exitCode = -1;
    std::string out, err;
};

class Startup : public ::testing::Test {
protected:
    // HOME starts out empty, so a lib.defs in the real home directory cannot change the output.
    // OAKIT_FAIL_NEXT is removed because the child would inherit it from the calling shell and a
    // start-up expected to succeed could fail.
    Startup()
    {
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("work"));
        home = dir.filePath(QStringLiteral("home"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.remove(QStringLiteral("OAKIT_FAIL_NEXT"));
    }

    // Blocks until the helper ends. A failed start, a run over 60 seconds or a crash gives the
    // default Child. Changes to environment must come before this call, since the child receives
    // it at its start.
    Child run(const QStringList& steps)
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(dir.filePath(QStringLiteral("work")));
        child.start(QStringLiteral(KV_STARTCHILD), steps);
        Child result;
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = child.exitCode();
        result.out = child.readAllStandardOutput().toStdString();
        result.err = child.readAllStandardError().toStdString();
        return result;
    }

    // A missing file gives "(absent)" and an empty one gives "", so a test can tell that lib.defs
    // was created with nothing in it.
    std::string readHome(const char* name) const
    {
        QFile file(QDir(home).filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(absent)";
    }

    QTemporaryDir dir;
    QString home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(Startup, WithoutATopListTheKitsEmptyListIsMadeInHome)
{
    // The second init prints just its closing line, and the count of 1 shows that oaDesignInit was
    // not called again.
    const Child child = run({QStringLiteral("init"), QStringLiteral("libdefs"), QStringLiteral("init"), QStringLiteral("design-inits")});
    const std::string h = home.toStdString();
    EXPECT_EQ(child.out, "--- init\n"
                         "init oa! (release 6 . 684)\n"
                         "open libs, get top list, create 'lib.defs'create lib.defs at " + h + "\n"
                         ".\n"
                         "oa init plugin done\n"
                         "--- libdefs\n"
                         "read lib.defs filename\n" + h + "/lib.defs\n"
                         "--- init\n"
                         "oa init plugin done\n"
                         "--- design-inits\n"
                         "1\n");
    EXPECT_EQ(child.exitCode, 0) << child.err;
    EXPECT_EQ(readHome("lib.defs"), "") << "the kit's empty list, nothing of the plug-in's own";
}

TEST_F(Startup, AnExistingLibDefsIsUsedAsItIs)
{
    QDir(dir.path()).mkpath(QStringLiteral("mylib"));
    QFile marker(dir.filePath(QStringLiteral("mylib/.oalib")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The comment line matters: a list that was parsed and saved again could lose it, and the byte
    // comparison at the end would show that.
    const QByteArray defs = "# mine\nDEFINE mylib " + QFile::encodeName(dir.filePath(QStringLiteral("mylib"))) + "\n";
    QFile file(QDir(home).filePath(QStringLiteral("lib.defs")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(defs);
    // QFile buffers its writes, so without this close the child could read an empty list.
    file.close();

    const Child child = run({QStringLiteral("init"), QStringLiteral("libs")});
    EXPECT_EQ(child.out, "--- init\n"
                         "init oa! (release 6 . 684)\n"
                         "open libs, get top list.\n"
                         "oa init plugin done\n"
                         "--- libs\n"
                         "use lib.defs: " + home.toStdString() + "/lib.defs\n"
                         "load " + home.toStdString() + "/lib.defs\n"
                         "mylib\n");
    EXPECT_EQ(readHome("lib.defs"), defs.toStdString());
}

TEST_F(Startup, WithoutHomeTheListGoesToTheHomePathQtNames)
{
    if (QFileInfo::exists(QStringLiteral("/lib.defs")))
        GTEST_SKIP() << "/lib.defs exists on this machine";
    // With HOME unset, Qt takes the root directory as home on Unix, which is why the output names
    // /lib.defs.
    environment.remove(QStringLiteral("HOME"));
    // The kit is told to fail the save, so that nothing lands in /.
    environment.insert(QStringLiteral("OAKIT_FAIL_NEXT"), QStringLiteral("oaLibDefList::save=read-only file system"));
    const Child child = run({QStringLiteral("init"), QStringLiteral("libdefs")});
    // The failed save ends init before its closing line. The libdefs step then prints no new "init
    // oa!" line and gets an empty name, seen as the bare line break at the end.
    EXPECT_EQ(child.out, "--- init\n"
                         "init oa! (release 6 . 684)\n"
                         "open libs, get top list, create 'lib.defs'create lib.defs at \n"
                         "environment HOME not set using /lib.defs\n"
                         "ERROR (init): read-only file system \n"
                         "--- libdefs\n"
                         "read lib.defs filename\n"
                         "\n");
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/lib.defs")));
}

TEST_F(Startup, AFailedStartIsTriedAgainByTheNextOperation)
{
    // The value is a kit function and a message joined by "=". It hits one call: the first
    // oaDesignInit reports "no license", the second goes through.
    environment.insert(QStringLiteral("OAKIT_FAIL_NEXT"), QStringLiteral("oaDesignInit=no license"));
    // A failed call counts too, so the counter reads 1 after init and 2 once libdefs has started
    // the kit again.
    const Child child = run({QStringLiteral("init"), QStringLiteral("design-inits"), QStringLiteral("libdefs"),
                             QStringLiteral("design-inits")});
    EXPECT_EQ(child.out, "--- init\n"
                         "init oa! (release 6 . 684)\n"
                         "ERROR (init): no license \n"
                         "--- design-inits\n"
                         "1\n"
                         "--- libdefs\n"
                         "init oa! (release 6 . 684)\n"
                         "open libs, get top list, create 'lib.defs'create lib.defs at " + home.toStdString() + "\n"
                         ".\n"
                         "read lib.defs filename\n" + home.toStdString() + "/lib.defs\n"
                         "--- design-inits\n"
                         "2\n");
}

TEST_F(Startup, InfoStartsTheKitItself)
{
    const Child child = run({QStringLiteral("no-packages"), QStringLiteral("info")});
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(child.out.rfind("--- no-packages\n--- info\nOpenAccess Version:\r\n\r\nInstall Dir:\t", 0), 0u) << child.out;
    EXPECT_NE(child.out.find("lib.defs file:\t" + home.toStdString() + "/lib.defs\r\n"), std::string::npos) << child.out;
}

TEST_F(Startup, TheKitIsNotStartedToAskForADevice)
{
    // With no init step before it, a start by existComponent would show as an "init oa!" line.
    // Instead the kit's error is printed and the answer is false.
    const Child child = run({QStringLiteral("exist")});
    EXPECT_EQ(child.out, "--- exist\n"
                         "ERROR (exist component ): oaDesign::exists: the design database is not initialized (oaDesignInit) \n"
                         "false\n");
}
