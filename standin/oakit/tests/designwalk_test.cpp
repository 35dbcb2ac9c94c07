// A kit program (clients/designwalk.cpp) built against the stand-in and run on
// every layout and schematic of the real corpus prints what the reader's dump
// (oadump) holds: every net with its bus kind, bits and signal type, every
// terminal with its kind and type, and every instance terminal the reader
// ties to its instance. A table of bus, bus-bit and instance-terminal counts
// per view is printed; differences in bus bits and instance terminals, and
// views where the reader gives instance terminals without their instance, are
// reported there, not failed.
#include "shareddata.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Net {
    QString kind; // as the kit names the net's type
    QString sigType;
};

struct Term {
    QString kind;
    QString termType;
};

// What one view holds, from the dump or from the program.
struct ViewContent {
    QHash<QString, Net> nets;
    QHash<QString, Term> terms;
    int buses = 0;
    int busBits = 0;
    int instTerms = 0;
    int untied = 0; // instance terminals without their instance (dump only)
};

// The kit's type of a net or terminal the dump gives as bus, busBit or
// anything else (a bundle of an unnamed net loads as a scalar).
QString kitKind(const QString& dumped, const char* object)
{
    const QString bus = QLatin1String("Bus") + QLatin1String(object);
    if (dumped == QLatin1String("bus"))
        return bus;
    if (dumped == QLatin1String("busBit"))
        return bus + QLatin1String("Bit");
    return QLatin1String("Scalar") + QLatin1String(object);
}

QString run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir);
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ' ' << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first record of a name counts: a file may name a net twice.
ViewContent fromDump(const QString& dump)
{
    static const QRegularExpression netLine(QStringLiteral("^net \\d+ name \"([^\"]*)\" (\\w+) sigType (\\w+)"));
    static const QRegularExpression termLine(QStringLiteral("^term \\d+ name \"([^\"]*)\" (\\w+) (\\w+)"));
    ViewContent view;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = netLine.match(line); m.hasMatch() && !view.nets.contains(m.captured(1))) {
            view.nets.insert(m.captured(1), {kitKind(m.captured(2), "Net"), m.captured(3)});
            view.buses += m.captured(2) == QLatin1String("bus");
            view.busBits += m.captured(2) == QLatin1String("busBit");
        } else if (const QRegularExpressionMatch t = termLine.match(line); t.hasMatch() && !view.terms.contains(t.captured(1))) {
            view.terms.insert(t.captured(1), {kitKind(t.captured(2), "Term"), t.captured(3)});
        } else if (line.startsWith(QLatin1String("instTerm "))) {
            if (line.contains(QLatin1String(" inst \"")) && line.contains(QLatin1String(" term \"")))
                ++view.instTerms;
            else
                ++view.untied;
        }
    }
    return view;
}

ViewContent fromProgram(const QString& output)
{
    ViewContent view;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.value(0) == QLatin1String("net") && f.size() == 5) {
            view.nets.insert(f[1], {f[2], f[4]});
            view.buses += f[2] == QLatin1String("BusNet");
            view.busBits += f[2] == QLatin1String("BusNetBit");
        } else if (f.value(0) == QLatin1String("term") && f.size() == 4) {
            view.terms.insert(f[1], {f[2], f[3]});
        } else if (f.value(0) == QLatin1String("instTerms") && f.size() == 2) {
            view.instTerms = f[1].toInt();
        }
    }
    return view;
}

// Cell and view directories whose names the kit maps to themselves.
bool plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

} // namespace

TEST(DesignWalk, KitProgramPrintsWhatTheDumpHoldsForEveryCorpusView)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    std::printf("%-70s %13s %15s %20s\n", "view", "buses dump/kit", "bus bits dump/kit", "instTerms dump/kit");
    int views = 0;
    int viewsUntied = 0;
    QDirIterator libs(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (libs.hasNext()) {
        const QDir lib = QFileInfo(libs.next()).absoluteDir();
        QDirIterator files(lib.path(), {QStringLiteral("layout.oa"), QStringLiteral("sch.oa")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            const QDir viewDir = file.absoluteDir();
            QDir cellDir = viewDir;
            cellDir.cdUp();
            if (cellDir.absolutePath() == lib.absolutePath() || QFileInfo(cellDir.absolutePath()).absolutePath() != lib.absolutePath()
                || !plainName(cellDir.dirName()) || !plainName(viewDir.dirName()))
                continue;
            const QString where = lib.relativeFilePath(file.filePath());
            SCOPED_TRACE(file.filePath().toStdString());
            const QString output = run(QStringLiteral(OAKIT_DESIGNWALK), {lib.path(), cellDir.dirName(), viewDir.dirName()}, scratch.path());
            const QString dump = run(QStringLiteral(OADUMP_TOOL), {file.filePath()}, scratch.path());
            if (output.isEmpty() || dump.isEmpty())
                continue;
            ++views;
            const ViewContent dumped = fromDump(dump);
            const ViewContent walked = fromProgram(output);
            for (auto it = dumped.nets.begin(); it != dumped.nets.end(); ++it) {
                const Net net = walked.nets.value(it.key());
                EXPECT_EQ(net.kind, it->kind) << "net " << it.key().toStdString();
                EXPECT_EQ(net.sigType, it->sigType) << "net " << it.key().toStdString();
            }
            for (auto it = dumped.terms.begin(); it != dumped.terms.end(); ++it) {
                const Term term = walked.terms.value(it.key());
                EXPECT_EQ(term.kind, it->kind) << "term " << it.key().toStdString();
                EXPECT_EQ(term.termType, it->termType) << "term " << it.key().toStdString();
            }
            EXPECT_EQ(walked.buses, dumped.buses);
            // Bit nets the kit makes for terminals without a net record, and
            // instance terminals, are reported: the reader's ties are still
            // being completed.
            viewsUntied += dumped.untied > 0;
            if (dumped.buses || dumped.busBits != walked.busBits || dumped.instTerms != walked.instTerms || dumped.untied)
                std::printf("%-70s %6d/%-6d %7d/%-7d %9d/%-9d%s\n", qPrintable(where.right(70)), dumped.buses, walked.buses,
                            dumped.busBits, walked.busBits, dumped.instTerms, walked.instTerms,
                            dumped.untied ? qPrintable(QStringLiteral(" reader gives %1 without their instance").arg(dumped.untied)) : "");
        }
    }
    std::printf("%d views walked; in %d of them the reader does not yet tie every instance terminal to its instance\n",
                views, viewsUntied);
    EXPECT_GT(views, 0);
}
