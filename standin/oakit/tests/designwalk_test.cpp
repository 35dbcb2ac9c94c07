// A kit program (clients/designwalk.cpp) built against the stand-in and run on
// every layout, schematic and symbol of the real corpus prints what the
// reader's dump (oadump --tables) holds: the block's box, every net with its
// bus kind, bits and signal type, every terminal with its kind and type, the
// bus definitions of both with their index ranges and members, and every
// instance's box, its master's box placed by its transform. A table of
// the counts per view is printed, and a summary of how many views agree with
// the dump in full. Instance terminals are counted beside the dump's and
// reported, not failed: the reader does not yet tie all of them to their
// instances.
#include "shareddata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

struct Box {
    qint64 left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Box& o) const { return left == o.left && bottom == o.bottom && right == o.right && top == o.top; }
    QString text() const { return QStringLiteral("(%1,%2) (%3,%4)").arg(left).arg(bottom).arg(right).arg(top); }
};

// A box placed by a kit orientation (rotation counter-clockwise, "MY"
// mirrors x, "MX" mirrors y, a mirror before a rotation) and an origin.
Box placed(const Box& box, const QString& orient, qint64 x, qint64 y)
{
    const auto point = [&](qint64 px, qint64 py) -> std::pair<qint64, qint64> {
        if (orient == QLatin1String("R90"))
            return {-py, px};
        if (orient == QLatin1String("R180"))
            return {-px, -py};
        if (orient == QLatin1String("R270"))
            return {py, -px};
        if (orient == QLatin1String("MY"))
            return {-px, py};
        if (orient == QLatin1String("MYR90"))
            return {-py, -px};
        if (orient == QLatin1String("MX"))
            return {px, -py};
        if (orient == QLatin1String("MXR90"))
            return {py, px};
        return {px, py};
    };
    const auto [ax, ay] = point(box.left, box.bottom);
    const auto [bx, by] = point(box.right, box.top);
    return Box{std::min(ax, bx) + x, std::min(ay, by) + y, std::max(ax, bx) + x, std::max(ay, by) + y};
}

struct Net {
    QString kind; // as the kit names the net's type
    QString sigType;
};

struct Term {
    QString kind;
    QString termType;
};

struct Inst {
    QString name, master; // master as lib/cell/view
    QString orient;
    qint64 x = 0, y = 0;
    Box box;
};

// The bus objects of one base name: the range of their indexes, how many
// buses and bus bits.
struct BusDef {
    uint low = ~0u, high = 0;
    int buses = 0, bits = 0;
    QString text() const { return QStringLiteral("%1..%2, %3 buses, %4 bits").arg(low).arg(high).arg(buses).arg(bits); }
};
using BusDefs = QMap<QString, BusDef>; // by base name

// Adds the dump's bus (base<a:b>) or bus bit (base<i>) name to its definition.
void addBusName(BusDefs& defs, const QString& name, bool bit)
{
    static const QRegularExpression busName(QStringLiteral("^(.+)<(\\d+)(?::(\\d+))?>$"));
    const QRegularExpressionMatch m = busName.match(name);
    if (!m.hasMatch())
        return;
    BusDef& def = defs[m.captured(1)];
    const uint first = m.captured(2).toUInt(), last = m.hasCaptured(3) ? m.captured(3).toUInt() : first;
    def.low = std::min({def.low, first, last});
    def.high = std::max({def.high, first, last});
    (bit ? def.bits : def.buses) += 1;
}

int totalOf(const BusDefs& defs, int BusDef::*count)
{
    int total = 0;
    for (const BusDef& def : defs)
        total += def.*count;
    return total;
}

// What one view holds, from the dump or from the program.
struct ViewContent {
    std::optional<Box> block;
    QHash<QString, Net> nets;
    QHash<QString, Term> terms;
    QList<Inst> insts;
    BusDefs netDefs, termDefs;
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
    static const QRegularExpression blockLine(QStringLiteral("^block \\d+ bbox \\(\\((-?\\d+),(-?\\d+)\\) \\((-?\\d+),(-?\\d+)\\)\\) top"));
    static const QRegularExpression netLine(QStringLiteral("^net \\d+ name \"([^\"]*)\" (\\w+) sigType (\\w+)"));
    static const QRegularExpression termLine(QStringLiteral("^term \\d+ name \"([^\"]*)\" (\\w+) (\\w+)"));
    ViewContent view;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch b = blockLine.match(line); b.hasMatch()) {
            view.block = Box{b.captured(1).toLongLong(), b.captured(2).toLongLong(), b.captured(3).toLongLong(), b.captured(4).toLongLong()};
        } else if (const QRegularExpressionMatch m = netLine.match(line); m.hasMatch() && !view.nets.contains(m.captured(1))) {
            view.nets.insert(m.captured(1), {kitKind(m.captured(2), "Net"), m.captured(3)});
            if (m.captured(2).startsWith(QLatin1String("bus")))
                addBusName(view.netDefs, m.captured(1), m.captured(2) == QLatin1String("busBit"));
        } else if (const QRegularExpressionMatch t = termLine.match(line); t.hasMatch() && !view.terms.contains(t.captured(1))) {
            view.terms.insert(t.captured(1), {kitKind(t.captured(2), "Term"), t.captured(3)});
            if (t.captured(2).startsWith(QLatin1String("bus")))
                addBusName(view.termDefs, t.captured(1), t.captured(2) == QLatin1String("busBit"));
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
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const auto box = [&](int first) { return Box{f[first].toLongLong(), f[first + 1].toLongLong(), f[first + 2].toLongLong(), f[first + 3].toLongLong()}; };
        if (f.value(0) == QLatin1String("block") && f.size() == 5) {
            view.block = box(1);
        } else if (f.value(0) == QLatin1String("net") && f.size() == 5) {
            view.nets.insert(f[1], {f[2], f[4]});
        } else if ((f.value(0) == QLatin1String("busNetDef") || f.value(0) == QLatin1String("busTermDef")) && f.size() == 6) {
            BusDefs& defs = f[0] == QLatin1String("busNetDef") ? view.netDefs : view.termDefs;
            defs.insert(f[1], BusDef{f[2].toUInt(), f[3].toUInt(), f[4].toInt(), f[5].toInt()});
        } else if (f.value(0) == QLatin1String("term") && f.size() == 4) {
            view.terms.insert(f[1], {f[2], f[3]});
        } else if (f.value(0) == QLatin1String("inst") && f.size() == 10) {
            view.insts << Inst{f[1], f[2], f[5], f[3].toLongLong(), f[4].toLongLong(), box(6)};
        } else if (f.value(0) == QLatin1String("instTerms") && f.size() == 2) {
            view.instTerms = f[1].toInt();
        }
    }
    return view;
}

// Cell and view names and their directories in a library of the Unix name
// space: a character other than a letter, digit, "#", "_" or "@" is written
// as "#" and two hexadecimal digits.
QString directoryName(const QString& name)
{
    QString dir;
    for (const QChar c : name) {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('#') || c == QLatin1Char('_') || c == QLatin1Char('@')))
            dir += c;
        else
            dir += QStringLiteral("#%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    }
    return dir;
}

QString logicalName(const QString& dir)
{
    static const QRegularExpression escape(QStringLiteral("#([0-9a-f]{2})"));
    QString name = dir;
    for (QRegularExpressionMatch m = escape.match(name); m.hasMatch(); m = escape.match(name, m.capturedStart() + 1))
        name.replace(m.capturedStart(), 3, QChar(m.captured(1).toUInt(nullptr, 16)));
    return name;
}

// The corpus's libraries under their directories' names, defined in a
// lib.defs in a scratch directory that the programs run in; the dumps of
// their views, each made once.
class Corpus {
public:
    explicit Corpus(const QString& root)
    {
        QDirIterator it(root, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString dir = QFileInfo(it.next()).absolutePath();
            m_libs.insert(QFileInfo(dir).fileName(), dir);
        }
        QFile defs(m_scratch.filePath(QStringLiteral("lib.defs")));
        if (defs.open(QIODevice::WriteOnly))
            for (auto it = m_libs.cbegin(); it != m_libs.cend(); ++it)
                defs.write(QStringLiteral("DEFINE %1 %2\n").arg(it.key(), it.value()).toUtf8());
    }

    bool isValid() const { return m_scratch.isValid() && !m_libs.isEmpty(); }
    QString scratch() const { return m_scratch.path(); }
    const QMap<QString, QString>& libraries() const { return m_libs; }

    // The design file of lib/cell/view, as its master.tag names it.
    QString designFile(const QString& master) const
    {
        const QStringList parts = master.split(QLatin1Char('/'));
        if (parts.size() != 3 || !m_libs.contains(parts[0]))
            return {};
        const QDir view(m_libs.value(parts[0]) + QLatin1Char('/') + directoryName(parts[1]) + QLatin1Char('/') + directoryName(parts[2]));
        QFile tag(view.filePath(QStringLiteral("master.tag")));
        if (!tag.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(tag.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString file = lines.size() >= 2 ? view.filePath(lines[1].trimmed()) : QString();
        return QFileInfo::exists(file) ? file : QString();
    }

    ViewContent dump(const QString& file)
    {
        auto it = m_dumps.find(file);
        if (it == m_dumps.end())
            it = m_dumps.insert(file, fromDump(run(QStringLiteral(OADUMP_TOOL), {QStringLiteral("--tables"), file}, scratch())));
        return *it;
    }

private:
    QTemporaryDir m_scratch;
    QMap<QString, QString> m_libs; // name -> directory
    QHash<QString, ViewContent> m_dumps;
};

// What one view's walk agrees on with the dump; each difference is also a
// test failure, named there.
struct Agreement {
    int nets = 0, netsAgreeing = 0, terms = 0, termsAgreeing = 0, insts = 0, instBoxesAgreeing = 0, placedInMaster = 0;
    bool block = true, buses = true;
    bool complete() const { return block && buses && nets == netsAgreeing && terms == termsAgreeing && insts == instBoxesAgreeing; }
};

Agreement compare(Corpus& corpus, const ViewContent& dumped, const ViewContent& walked)
{
    Agreement a;
    if (dumped.block) {
        a.block = walked.block && *walked.block == *dumped.block;
        EXPECT_TRUE(a.block) << "block box: dump " << dumped.block->text().toStdString() << ", kit "
                             << (walked.block ? walked.block->text().toStdString() : "none");
    }
    for (auto it = dumped.nets.begin(); it != dumped.nets.end(); ++it, ++a.nets) {
        const Net net = walked.nets.value(it.key());
        EXPECT_EQ(net.kind, it->kind) << "net " << it.key().toStdString();
        EXPECT_EQ(net.sigType, it->sigType) << "net " << it.key().toStdString();
        a.netsAgreeing += net.kind == it->kind && net.sigType == it->sigType;
    }
    for (auto it = dumped.terms.begin(); it != dumped.terms.end(); ++it, ++a.terms) {
        const Term term = walked.terms.value(it.key());
        EXPECT_EQ(term.kind, it->kind) << "term " << it.key().toStdString();
        EXPECT_EQ(term.termType, it->termType) << "term " << it.key().toStdString();
        a.termsAgreeing += term.kind == it->kind && term.termType == it->termType;
    }
    const auto defsText = [](const BusDefs& defs) {
        QStringList lines;
        for (auto it = defs.cbegin(); it != defs.cend(); ++it)
            lines << it.key() + QLatin1String(": ") + it->text();
        return lines.join(QLatin1String("; ")).toStdString();
    };
    a.buses = defsText(walked.netDefs) == defsText(dumped.netDefs) && defsText(walked.termDefs) == defsText(dumped.termDefs);
    EXPECT_EQ(defsText(walked.netDefs), defsText(dumped.netDefs)) << "bus net definitions";
    EXPECT_EQ(defsText(walked.termDefs), defsText(dumped.termDefs)) << "bus terminal definitions";
    // An instance of a master the corpus holds covers that master's box
    // placed; one whose master lies elsewhere is its origin.
    for (const Inst& inst : walked.insts) {
        ++a.insts;
        const QString masterFile = corpus.designFile(inst.master);
        const std::optional<Box> master = masterFile.isEmpty() ? std::nullopt : corpus.dump(masterFile).block;
        const Box expected = master ? placed(*master, inst.orient, inst.x, inst.y) : Box{inst.x, inst.y, inst.x, inst.y};
        a.placedInMaster += bool(master);
        EXPECT_EQ(inst.box.text().toStdString(), expected.text().toStdString()) << "instance " << inst.name.toStdString() << " of " << inst.master.toStdString();
        a.instBoxesAgreeing += inst.box == expected;
    }
    return a;
}

} // namespace

TEST(DesignWalk, KitProgramPrintsWhatTheDumpHoldsForEveryCorpusView)
{
    KV_REQUIRE_OA_CORPUS(root);
    Corpus corpus(root);
    ASSERT_TRUE(corpus.isValid());
    std::printf("%-60s %9s %11s %13s %13s %15s\n", "view", "nets", "terms", "buses", "bus bits", "instTerms");
    std::printf("%-60s %9s %11s %13s %13s %15s\n", "", "agree", "agree", "dump/kit", "dump/kit", "dump/kit");
    int views = 0, complete = 0, viewsUntied = 0;
    Agreement total;
    for (auto lib = corpus.libraries().cbegin(); lib != corpus.libraries().cend(); ++lib) {
        QDirIterator files(lib.value(), {QStringLiteral("master.tag")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QDir viewDir = QFileInfo(files.next()).absoluteDir();
            QDir cellDir = viewDir;
            cellDir.cdUp();
            if (QFileInfo(cellDir.absolutePath()).absolutePath() != QDir(lib.value()).absolutePath())
                continue;
            const QString master = lib.key() + QLatin1Char('/') + logicalName(cellDir.dirName()) + QLatin1Char('/') + logicalName(viewDir.dirName());
            const QString file = corpus.designFile(master);
            if (!file.endsWith(QLatin1String("layout.oa")) && !file.endsWith(QLatin1String("sch.oa"))
                && !file.endsWith(QLatin1String("symbol.oa")))
                continue;
            SCOPED_TRACE(file.toStdString());
            const QString output = run(QStringLiteral(OAKIT_DESIGNWALK), master.split(QLatin1Char('/')), corpus.scratch());
            const ViewContent dumped = corpus.dump(file);
            if (output.isEmpty() || !dumped.block)
                continue;
            ++views;
            const ViewContent walked = fromProgram(output);
            const Agreement a = compare(corpus, dumped, walked);
            complete += a.complete();
            total.nets += a.nets;
            total.netsAgreeing += a.netsAgreeing;
            total.terms += a.terms;
            total.termsAgreeing += a.termsAgreeing;
            total.insts += a.insts;
            total.instBoxesAgreeing += a.instBoxesAgreeing;
            total.placedInMaster += a.placedInMaster;
            viewsUntied += dumped.untied > 0;
            if (!a.complete() || !dumped.netDefs.isEmpty())
                std::printf("%-60s %4d/%-4d %5d/%-5d %6d/%-6d %6d/%-6d %7d/%-7d%s\n", qPrintable(master.right(60)), a.netsAgreeing,
                            a.nets, a.termsAgreeing, a.terms, totalOf(dumped.netDefs, &BusDef::buses),
                            totalOf(walked.netDefs, &BusDef::buses), totalOf(dumped.netDefs, &BusDef::bits),
                            totalOf(walked.netDefs, &BusDef::bits),
                            dumped.instTerms, walked.instTerms, a.complete() ? "" : " DIFFERS");
        }
    }
    std::printf("%d views walked, %d agree with the dump in full: nets %d/%d, terminals %d/%d, instance boxes %d/%d (%d of "
                "masters in the corpus); in %d views the reader does not yet tie every instance terminal to its instance\n",
                views, complete, total.netsAgreeing, total.nets, total.termsAgreeing, total.terms, total.instBoxesAgreeing,
                total.insts, total.placedInMaster, viewsUntied);
    EXPECT_GT(views, 350);
    EXPECT_GT(total.placedInMaster, 0);
}
