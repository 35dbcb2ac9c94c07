// The oarewrite program as a user runs it.

#include "kvhostprocess.h"
#include "oadatabase.h"
#include "shareddata.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

kvtest::ProcessResult oarewrite(const QStringList& args)
{
    return kvtest::runProgram(QStringLiteral(OAREWRITE_BIN), args, 60000);
}

// A corpus design, its rewritten file and the summary oarewrite prints.
struct Rewrite {
    // Name only labels failures. File is relative to the corpus, and cell is the name expected
    // from IN's folder. LeftOut holds the lines in the order they are printed: losses of the
    // conversion first, then whole tables by name.
    const char* name;
    const char* file;
    QString cell;
    int boundaries;
    QStringList leftOut;
};

// Runs three designs through the program, then loads IN and OUT with the reader and checks the
// printed report against what the files hold.
TEST(Oarewrite, WritesWholeCorpusDesigns)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const Rewrite cases[] = {
        {"a layout of shapes only", "aryanverma-stdcell65/amock/nor2/layout/layout.oa", "nor2", 0,
            {"left out 10 rows of the Group table (the writer has no form for it)",
                "left out 1 rows of the GroupDef table (the writer has no form for it)",
                "left out 15 rows of the GroupMem table (the writer has no form for it)",
                "left out 13 rows of the Marker table (the writer has no form for it)"}},
        {"a schematic with instances and properties on them", "c9saunders-ece571comparator/OR3_3x/schematic/sch.oa",
            "OR3_3x", 0,
            {"left out 1 properties of types the writer has no form for, or whose owner is left out",
                "left out 6 shapes of kinds the writer has no form for",
                "left out 32 rows of the Group table (the writer has no form for it)",
                "left out 1 rows of the GroupDef table (the writer has no form for it)",
                "left out 64 rows of the GroupMem table (the writer has no form for it)"}},
        {"a layout with pins and a place-and-route boundary",
            "jmiller-neural-spike-detector/NeuralSpikeDetector/INVX2/layout/layout.oa", "INVX2", 1,
            {"left out 1 boundaries other than the place-and-route boundary",
                "left out 8 rows of the ConnectDef table (the writer has no form for it)"}},
    };
    for (const Rewrite& c : cases) {
        const QString in = QDir(corpus).filePath(QLatin1String(c.file));
        QTemporaryDir dir;
        // The default cell name comes from IN, not from this path: .../nor2/layout/layout.oa gives
        // "nor2". The folders must be made first, since the program refuses an OUT whose folder
        // does not exist.
        const QString out = dir.filePath(QStringLiteral("lib/%1/view/file.oa").arg(c.cell));
        QDir().mkpath(QFileInfo(out).absolutePath());
        const kvtest::ProcessResult run = oarewrite({in, out});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err.toStdString();

        // Both files are loaded here in the test, so the checks below rest on the files and not on
        // what the program says about them.
        oa::OaDatabase original, rewritten;
        ASSERT_TRUE(original.load(in)) << c.name;
        ASSERT_TRUE(rewritten.load(out)) << c.name << ": " << rewritten.error().toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // The program counts the records it gave to the writer, while these numbers come from the
        // reloaded file, so the line matches only if each counted record was written and can be
        // read again. The number of boundaries comes from the case. The last arg() call fills %9
        // and %10 in one pass, so a percent sign in the path cannot be taken for a marker.
        EXPECT_EQ(lines.first(),
            QStringLiteral("wrote %1 shapes, %2 instances, %3 nets, %4 terminals, %5 pins, %6 instance terminals, "
                           "%7 properties and %8 boundaries of %9 to %10")
                .arg(rewritten.shapes().size())
                .arg(rewritten.instances().size())
                .arg(rewritten.nets().size())
                .arg(rewritten.terms().size())
                .arg(rewritten.pins().size())
                .arg(rewritten.instTerms().size())
                .arg(rewritten.props().size())
                .arg(c.boundaries)
                .arg(c.cell, out))
            << c.name;
        // Joined into one text, so that a missing, extra or misplaced line fails and the message
        // shows both lists whole.
        EXPECT_EQ(lines.mid(1).join("\n"), c.leftOut.join("\n")) << c.name;
        // Nothing of the connectivity is lost; the cell name leads the string table.
        EXPECT_EQ(rewritten.instances().size(), original.instances().size()) << c.name;
        // Shapes are not compared with the original, because some may be left out: the schematic
        // case loses 6 of them.
        EXPECT_EQ(rewritten.nets().size(), original.nets().size()) << c.name;
        EXPECT_EQ(rewritten.pins().size(), original.pins().size()) << c.name;
        EXPECT_EQ(rewritten.instTerms().size(), original.instTerms().size()) << c.name;
        EXPECT_EQ(rewritten.strings().text(0), c.cell) << c.name;
        // Only the INVX2 case expects a boundary. Its outline must be the same polygon in both
        // files.
        if (c.boundaries) {
            EXPECT_EQ(oa::boundaryPolygon(rewritten.prBoundary()), oa::boundaryPolygon(original.prBoundary())) << c.name;
        }
    }
}

// With --strict a design that loses anything fails, for scripts; the file is
// written all the same. A design the writer keeps whole passes.
TEST(Oarewrite, StrictFailsWhenAnythingIsLeftOut)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const struct {
        const char* file;
        int exitCode;
        const char* err;
        const char* lastLine;
    } cases[] = {
        {"adibd29-vlsi-final/layout.oa", 3, "17 kinds of records left out (--strict)\n",
            "left out 12 rows of the TrackPattern table (the writer has no form for it)"},
        {"jmiller-neural-spike-detector/NeuralSpikeDetector/nmos1v/spectre/symbol.oa", 0, "", nullptr},
    };
    // The first design loses 17 kinds of records, the second none, so one must end with status 3
    // and the other with 0 under the same option.
    for (const auto& c : cases) {
        const QString in = QDir(corpus).filePath(QLatin1String(c.file));
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.oa"));
        const kvtest::ProcessResult run = oarewrite({QStringLiteral("--strict"), in, out});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file;
        // A design kept whole must leave standard error empty, not merely end with status 0.
        EXPECT_EQ(run.err, c.exitCode ? QStringLiteral("oarewrite: %1: %2").arg(in, QLatin1String(c.err)) : QString())
            << c.file;
        // Table lines are printed last and sorted by name, which puts TrackPattern at the end. For
        // the design without losses the "wrote" line must be the only one.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        if (c.lastLine)
            EXPECT_EQ(lines.last(), QLatin1String(c.lastLine)) << c.file;
        else
            EXPECT_EQ(lines.size(), 1) << c.file << ": " << run.out.toStdString();
        // Checked for both cases: status 3 still leaves a file that the reader accepts.
        oa::OaDatabase written;
        EXPECT_TRUE(written.load(out)) << c.file;
    }
}

TEST(Oarewrite, NamesTheCellAsAsked)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.oa"));
    // Without --cell this input would be named "nor2" after its folder, so finding "other" in the
    // string table shows that the option wins.
    const kvtest::ProcessResult named = oarewrite({QStringLiteral("--cell"), QStringLiteral("other"), in, out});
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    oa::OaDatabase rewritten;
    ASSERT_TRUE(rewritten.load(out));
    EXPECT_EQ(rewritten.strings().text(0), QStringLiteral("other"));
}

TEST(Oarewrite, LeavesOtherDatabasesAlone)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    // Both files must load without error, since the type is checked only after loading; a load
    // error would give a different message. The number is the type the message has to print.
    const struct {
        const char* file;
        int dbType;
    } cases[] = {
        {"jmiller-neural-spike-detector/data.dm", 5},
        {"expertseahorse-cmosvlsi-lab/tech.db", 1},
    };
    // One OUT path serves both cases, and neither run may create it.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.oa"));
    for (const auto& c : cases) {
        const QString in = QDir(corpus).filePath(QLatin1String(c.file));
        const kvtest::ProcessResult run = oarewrite({in, out});
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_EQ(run.err,
            QStringLiteral("oarewrite: %1: not a design database (DB type %2); give a layout, schematic or symbol\n")
                .arg(in)
                .arg(c.dbType));
        EXPECT_FALSE(QFile::exists(out)) << c.file;
    }
}

TEST(Oarewrite, ReportsBadInputAndUsage)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.oa"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(16, '\0'));
    file.close();
    const QString out = dir.filePath(QStringLiteral("out.oa"));

    // The folder of OUT exists, so the run gets as far as loading IN and fails there, before
    // anything is written.
    const kvtest::ProcessResult bad = oarewrite({broken, out});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, QStringLiteral("oarewrite: %1: bad magic 0x00000000 (not an OpenAccess database)\n").arg(broken));
    EXPECT_FALSE(QFile::exists(out));

    // With the argument count wrong, the broken file is never opened: the usage message appears,
    // not the bad magic.
    const kvtest::ProcessResult usage = oarewrite({broken});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, QStringLiteral("oarewrite: give IN and OUT (see --help)\n"));
    // An empty text is passed as a real second argument. The count is then two, and only the check
    // for empty paths can catch it.
    const kvtest::ProcessResult emptyOut = oarewrite({broken, QString()});
    EXPECT_EQ(emptyOut.exitCode, 2);
    EXPECT_EQ(emptyOut.err, usage.err);
}

TEST(Oarewrite, RefusesAnEmptyCellName)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.oa"));
    // The name is checked after IN has been read and converted, so a good design is needed to get
    // this far. An empty --cell must not fall back to "nor2", and the run must stop before the
    // writer creates OUT.
    const kvtest::ProcessResult run = oarewrite({QStringLiteral("--cell"), QString(), in, out});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QStringLiteral("oarewrite: the cell name is empty; give one with --cell\n"));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(Oarewrite, ReportsAFailedWrite)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("readonly"));
    QDir().mkpath(readOnly);
    // Reading and entering stay allowed, so the program still finds the folder and passes its own
    // check. Creating a file inside is what fails, and that is the writer's error.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The superuser may write here whatever the permissions say, and then the failure under test
    // cannot happen.
    if (QFileInfo(readOnly).isWritable())
        GTEST_SKIP() << "running as a user whom permissions do not stop";
    const QString out = readOnly + QStringLiteral("/out.oa");
    const kvtest::ProcessResult run = oarewrite({in, out});
    EXPECT_EQ(run.exitCode, 1);
    // The path appears twice: once from the program's own prefix and once in the writer's message.
    // The system's reason after it is not compared.
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("oarewrite: %1: cannot open %1 for writing: ").arg(out)))
        << run.err.toStdString();
}

// What stands where OUT goes is replaced only when it is a regular file, and
// OUT's folder must exist: nothing else is created, replaced or written.
TEST(Oarewrite, RefusesOutputsItCannotSafelyReplace)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a pipe for writing normally waits until someone reads from it, so the program has to
    // refuse it before opening it, or this run would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Makes a symbolic link at the second path. The expected error names the link, not the pipe
    // behind it.
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(QStringLiteral("link-to-fifo"))));
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    // The first three lie in an existing folder, so they pass the program's folder check and are
    // refused by the writer. The last one is stopped by the folder check, before IN is even
    // loaded.
    const struct {
        const char* what;
        QString out;
        QString error; // after "oarewrite: OUT: "
    } cases[] = {
        {"a pipe", fifo, QStringLiteral("%1 is not a regular file").arg(fifo)},
        {"a link to a pipe", dir.filePath(QStringLiteral("link-to-fifo")),
         QStringLiteral("%1 is not a regular file").arg(dir.filePath(QStringLiteral("link-to-fifo")))},
        {"a folder", dir.filePath(QStringLiteral("folder")),
         QStringLiteral("%1 is not a regular file").arg(dir.filePath(QStringLiteral("folder")))},
        {"a missing folder", dir.filePath(QStringLiteral("missing/deeper/out.oa")),
         QStringLiteral("the folder %1 does not exist").arg(dir.filePath(QStringLiteral("missing/deeper")))},
    };
    for (const auto& c : cases) {
        const kvtest::ProcessResult run = oarewrite({in, c.out});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.err, QStringLiteral("oarewrite: %1: %2\n").arg(c.out, c.error)) << c.what;
    }
    // The flags matter: System makes the listing include the pipe, and Hidden would show a
    // leftover file whose name starts with a dot. The list also proves that "missing" was not
    // created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("fifo"), QStringLiteral("folder"), QStringLiteral("link-to-fifo")}));
    // A regular file put in place of the pipe would have the same name and pass the listing above,
    // so the kind is checked as well.
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the pipe is still a pipe";
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
}

// A full disk (here: the file size limit) reaches the user with the system's
// reason, and the old file stays.
TEST(Oarewrite, NamesTheReasonAWriteFailed)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.oa"));
    // Gives OUT a known content, so that the end of the test can tell whether the failed run
    // touched it.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The limit is in blocks of 1024 bytes; the rewritten layout is larger.
    const kvtest::ProcessResult run = kvtest::runProgram(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\""), QStringLiteral(OAREWRITE_BIN), in, out});
    // The limit was 4 blocks, 4096 bytes. The shell ignored XFSZ, and exec keeps that, so crossing
    // the limit made the write fail with an error instead of killing the program. With sh -c the
    // first argument after the script is $0, here the program, and "$@" holds IN and OUT.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("oarewrite: %1: short write to %1: File too large").arg(out)))
        << run.err.toStdString();
    // Opens the path anew, so it reads whatever stands at OUT now. Finding "old" shows that the
    // failed write neither replaced nor shortened the file.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

// A cut-off design is refused, not rewritten as the part before the cut; a
// file that is no database is refused by its first bytes however large it is.
TEST(Oarewrite, RefusesTruncatedAndForeignInput)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    QFile layout(QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa")));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    const QByteArray image = layout.readAll();
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.oa"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // Keeps the first 40 percent, rounded down: 10001 bytes would give 4000. The start of the file
    // is intact, so the magic number passes and the cut has to be noticed at a section.
    cutFile.write(image.left(image.size() * 4 / 10));
    cutFile.close();
    const QString huge = dir.filePath(QStringLiteral("huge.oa"));
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    // The bytes of "text" are 74 65 78 74; read as a little-endian number they give the 0x74786574
    // of the expected message.
    hugeFile.write("text");
    // The cast makes the shift 64 bits wide, as 1 << 40 does not fit an int. Reading all of the
    // file before looking at its first bytes would need 1 TiB of memory, so the quick refusal is
    // what is tested.
    ASSERT_TRUE(hugeFile.resize(qint64(1) << 40)) << "a sparse file of 1 TiB";
    hugeFile.close();
    const struct {
        const char* what;
        QString in;
        QString error; // after "oarewrite: IN: "
    } cases[] = {
        {"a layout cut at 40 %", cut, QStringLiteral("truncated file: section ")},
        {"a huge file of text", huge, QStringLiteral("bad magic 0x74786574 (not an OpenAccess database)\n")},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(QStringLiteral("out.oa"));
        const kvtest::ProcessResult run = oarewrite({c.in, out});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        // Compares only the start, because the message for the cut file goes on with details of
        // the section. The text for the huge file includes its line end and so covers the whole
        // line.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("oarewrite: %1: %2").arg(c.in, c.error))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

} // namespace
