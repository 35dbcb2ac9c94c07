// Bus and bus-bit names of the real corpus against what the files say of
// them in texts of their own: wire labels on the named net, the symbol's port
// order and the terminals of the cell's other view. Prints the figures.
//
// The editor's view-interface messages in the string table are no evidence:
// they are history (the 20_bit_reg symbol keeps 40 saying its D bits are
// outputs, from before the symbol was corrected; its pins, labels and
// schematic now agree that D is an input).

#include "corpusfiles.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "shareddata.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <iostream>

using namespace oatest;

namespace {

constexpr quint8 kBus = 1;
constexpr quint8 kBusBit = 2;

bool isBusKind(quint8 subType)
{
    return subType == kBus || subType == kBusBit;
}

bool isPlaceholder(const QString& name)
{
    static const QRegularExpression placeholder(QStringLiteral("^[NT]__\\d+$"));
    return placeholder.match(name).hasMatch();
}

struct Tally {
    qint64 agree = 0;
    QStringList disagree;

    void check(bool agrees, const QString& what)
    {
        if (agrees)
            ++agree;
        else
            disagree << what;
    }
};

} // namespace

TEST(TableCorpus, BusNamesAgreeWithTheFilesOwnTexts)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QList<CorpusFile> files = corpusDatabases(corpus);
    ASSERT_GT(files.size(), 800) << "corpus looks incomplete";

    static const QRegularExpression quoted(QStringLiteral("\"([^\" ()]+)\""));

    qint64 named = 0;
    qint64 placeholders = 0;
    Tally labels, rangeLabels, portOrder, otherViews;
    // cell folder -> view -> terminal names, for the comparison between views.
    QMap<QString, QMap<QString, QSet<QString>>> cells;

    for (const CorpusFile& f : files) {
        if (f.kind != QLatin1String("schematic") && f.kind != QLatin1String("symbol"))
            continue;
        oa::OaDatabase db;
        if (!db.load(f.path))
            continue;
        try {
            db.decode(oa::TableKinds(oa::TableKind::Prop) | oa::TableKind::Net | oa::TableKind::Shape);
        } catch (const oa::OaError&) {
            continue; // the table corpus test answers for these
        }
        const oa::TableLists& t = db.state().tables;
        QHash<quint32, const oa::NetRecord*> nets;
        for (const oa::NetRecord& n : t.nets) {
            nets.insert(n.index, &n);
            if (isBusKind(n.subType))
                ++(isPlaceholder(t.text(n.name)) ? placeholders : named);
        }
        QSet<QString> termNames;
        for (const oa::TermRecord& term : t.terms) {
            termNames.insert(t.text(term.name));
            if (isBusKind(term.subType))
                ++(isPlaceholder(t.text(term.name)) ? placeholders : named);
        }
        const QString where = f.path + QStringLiteral(": ");

        // A label on a wire repeats its net's name, or only the net's bit or
        // range where it sits on a tap of a bus.
        for (const oa::ShapeView s : db.shapes()) {
            const oa::NetRecord* net = s.net() > 0 ? nets.value(quint32(s.net())) : nullptr;
            if (!net || !isBusKind(net->subType) || s.text().isEmpty() || isPlaceholder(t.text(net->name)))
                continue;
            const QString& netName = t.text(net->name);
            const QString what = where + netName + QStringLiteral(" labelled ") + s.text();
            if (s.text().startsWith(QLatin1Char('<')))
                rangeLabels.check(netName.endsWith(s.text()), what);
            else
                labels.check(netName == s.text(), what);
        }
        for (const oa::PropRecord& p : t.props) {
            if (t.text(p.name) != QLatin1String("portOrder"))
                continue;
            QSet<QString> ports;
            for (const QRegularExpressionMatch& m : quoted.globalMatch(t.text(p.value)))
                ports.insert(m.captured(1));
            for (const oa::TermRecord& term : t.terms) {
                const QString& termName = t.text(term.name);
                if (term.subType == kBus && !isPlaceholder(termName))
                    portOrder.check(
                        ports.contains(termName), where + termName + QStringLiteral(" not in ") + t.text(p.value));
            }
        }
        // Views of a cell: <library>/<cell>/<view>/<file>; files at a
        // repository's top are no cell's views.
        const QString relative = QDir(corpus).relativeFilePath(f.path);
        if (relative.count(QLatin1Char('/')) >= 3) {
            const QFileInfo info(f.path);
            cells[QFileInfo(info.dir().path()).path()][info.dir().dirName()] = termNames;
        }
    }
    // The same cell's symbol and schematic have the same terminals.
    for (const auto& views : cells) {
        for (auto a = views.cbegin(); a != views.cend(); ++a)
            for (auto b = views.cbegin(); b != views.cend(); ++b) {
                if (a == b || a->isEmpty() || b->isEmpty())
                    continue;
                for (const QString& term : *a)
                    if (term.contains(QLatin1Char('<')))
                        otherViews.check(b->contains(term), a.key() + QStringLiteral(" ") + term);
            }
    }

    const auto report = [](const char* name, const Tally& tally) {
        std::cout << ' ' << name << ' ' << tally.agree << '/' << tally.agree + tally.disagree.size();
        for (const QString& d : tally.disagree.mid(0, 5))
            std::cout << "\n    disagrees: " << d.toStdString();
    };
    std::cout << "bus names: " << named << " named, " << placeholders << " placeholders; agreeing:";
    report("labels", labels);
    report("range labels", rangeLabels);
    report("portOrder", portOrder);
    report("other views", otherViews);
    std::cout << '\n';

    EXPECT_EQ(placeholders, 0);
    for (const Tally* tally : {&labels, &rangeLabels, &portOrder, &otherViews}) {
        EXPECT_GT(tally->agree, 0);
        EXPECT_TRUE(tally->disagree.isEmpty()) << tally->disagree.join(QLatin1Char('\n')).toStdString();
    }
}

// Vector instances and their bits are named by bus and bus-bit records, as
// bus nets are: their definition's name with the range or the bit, which
// the vector's own columns hold.
TEST(TableCorpus, VectorInstancesAreNamedLikeBuses)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    constexpr quint8 kVector = 2, kVectorBit = 3;
    int vectors = 0, bits = 0;
    QStringList misnamed;
    for (const CorpusFile& f : corpusDatabases(corpus)) {
        oa::OaDatabase db;
        if (!db.load(f.path))
            continue;
        QHash<qint32, QString> defNames;
        for (const oa::VectorInstDefRecord& def : db.vectorInstDefs())
            defNames.insert(qint32(def.index), def.name);
        for (const oa::InstanceView inst : db.instances()) {
            if (inst.subType() != kVector && inst.subType() != kVectorBit)
                continue;
            const QString base = defNames.value(inst.vectorDefIndex());
            const QString name = inst.subType() == kVector
                ? QStringLiteral("%1<%2:%3>").arg(base).arg(inst.vectorStart()).arg(inst.vectorStop())
                : QStringLiteral("%1<%2>").arg(base).arg(inst.vectorBit());
            (inst.subType() == kVector ? vectors : bits)++;
            if (inst.name() != name)
                misnamed << f.path + QStringLiteral(": ") + inst.name() + QStringLiteral(" read as ") + name;
        }
    }
    std::cout << "[ corpus   ] " << vectors << " vector instances and " << bits << " bits named like buses\n";
    EXPECT_GT(vectors, 10);
    EXPECT_GT(bits, 100);
    EXPECT_TRUE(misnamed.isEmpty()) << misnamed.size() << ", the first: " << misnamed.mid(0, 5).join('\n').toStdString();
}
