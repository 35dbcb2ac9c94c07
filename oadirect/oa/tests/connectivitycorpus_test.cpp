// The instance terminals of every corpus schematic whose masters lie in the
// corpus, checked against what the drawing shows: a wire's end point or a net
// label on a pin of a placed master symbol ties that pin to the wire's net.
// The geometry never goes through the instance terminals, so it checks the
// decoded links independently. Prints the agreement and every disagreement.

#include "corpusfiles.h"
#include "oacellviewcontext.h"
#include "oadatabase.h"
#include "shareddata.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace oatest;
using oa::kNoRef;

namespace {

constexpr quint8 kOwnedByNet = 1;
constexpr quint8 kOwnedByPin = 3;
constexpr quint8 kTextShape = 9;
constexpr quint8 kBundleNet = 0;

// A point of the master placed by the instance's orientation (the kit's order:
// R0, R90, R180, R270, MY, MYR90, MX, MXR90) and origin.
oa::ObjPoint placed(const oa::ObjPoint& p, const oa::InstanceView& inst)
{
    const qint64 x = p.x, y = p.y;
    qint64 tx = x, ty = y;
    switch (inst.orientation() & 7) {
    case 1: tx = -y; ty = x; break;
    case 2: tx = -x; ty = -y; break;
    case 3: tx = y; ty = -x; break;
    case 4: tx = -x; ty = y; break;
    case 5: tx = -y; ty = -x; break;
    case 6: tx = x; ty = -y; break;
    case 7: tx = y; ty = x; break;
    default: break;
    }
    return {qint32(tx + inst.origin().x), qint32(ty + inst.origin().y)};
}

oa::ObjBox placed(const oa::ObjBox& box, const oa::InstanceView& inst)
{
    const oa::ObjPoint a = placed(oa::ObjPoint{box.x1, box.y1}, inst);
    const oa::ObjPoint b = placed(oa::ObjPoint{box.x2, box.y2}, inst);
    return {qMin(a.x, b.x), qMin(a.y, b.y), qMax(a.x, b.x), qMax(a.y, b.y)};
}

bool inside(const oa::ObjPoint& p, const oa::ObjBox& box)
{
    return p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2;
}

// Corpus libraries whose folder is not named as their library, with the
// library names their designs give them: a library renamed or exported keeps
// its cells under both names.
const QHash<QString, QStringList>& renamedLibraryFolders()
{
    static const QHash<QString, QStringList> folders = {
        {"c9saunders-ece571comparator", {"ECE571Comparator", "ECE571_9_NOR2"}},
        {"micahsee-ee477", {"FinalProject", "FinalProject_export"}},
    };
    return folders;
}

// The file of an instance's master, in the design's own library folder where
// that folder is the library under another name.
QString masterFile(const oa::CellViewContext& context, const oa::InstanceView& inst)
{
    const QString folder = QDir(context.libraryPath).dirName();
    const bool ownLibrary = renamedLibraryFolders().value(folder).contains(inst.libName());
    return oa::findViewFile(context, ownLibrary ? folder : inst.libName(), inst.cellName(), inst.viewName());
}

// A master symbol: its terminal names by row and each pin shape's box with
// its terminal's name.
struct Master {
    QHash<quint32, QString> termNames;
    QList<std::pair<QString, oa::ObjBox>> pinBoxes;
};

std::unique_ptr<Master> loadMaster(const QString& file)
{
    oa::OaDatabase db;
    if (file.isEmpty() || !db.load(file))
        return nullptr;
    auto master = std::make_unique<Master>();
    for (const oa::TermRecord& term : db.terms())
        master->termNames.insert(term.index - 1, db.text(term.name));
    QHash<quint32, QString> termOfPin; // pin index -> terminal name
    for (const oa::PinRecord& pin : db.pins())
        if (master->termNames.contains(pin.term))
            termOfPin.insert(pin.index, master->termNames.value(pin.term));
    for (const oa::ShapeView shape : db.shapes())
        if (shape.ownerKind() == kOwnedByPin && termOfPin.contains(quint32(shape.pin())))
            master->pinBoxes.append({termOfPin.value(quint32(shape.pin())), shape.bbox()});
    return master;
}

// Where nets touch the drawing: wire end points and net labels, by net name.
QList<std::pair<oa::ObjPoint, QString>> netPoints(const oa::OaDatabase& db)
{
    QHash<qint32, QString> netNames;
    for (const oa::NetRecord& net : db.nets())
        netNames.insert(qint32(net.index), db.text(net.name));
    QList<std::pair<oa::ObjPoint, QString>> points;
    for (const oa::ShapeView shape : db.shapes()) {
        if (shape.ownerKind() != kOwnedByNet || !netNames.contains(shape.net()))
            continue;
        const QString& net = netNames[shape.net()];
        if (shape.subType() == kTextShape) {
            points.append({shape.origin(), net});
        } else if (!shape.points().isEmpty()) {
            points.append({shape.points().first(), net});
            points.append({shape.points().last(), net});
        }
    }
    return points;
}

// The bit names of a drawn net name: a bus "D<3:1>" gives D<3>, D<2>, D<1>;
// a plain name gives itself. Empty for names the drawing cannot split here
// (lists, repeats, steps).
QStringList bitsOf(const QString& name)
{
    static const QRegularExpression bus(QStringLiteral("^([^<>,*]+)<(\\d+):(\\d+)>$"));
    if (!name.contains(QLatin1Char('<')) && !name.contains(QLatin1Char(',')))
        return {name};
    const QRegularExpressionMatch m = bus.match(name);
    if (!m.hasMatch())
        return {};
    const int from = m.captured(2).toInt(), to = m.captured(3).toInt();
    QStringList bits;
    for (int b = from;; b += from <= to ? 1 : -1) {
        bits << QStringLiteral("%1<%2>").arg(m.captured(1)).arg(b);
        if (b == to)
            break;
    }
    return bits;
}

// What the drawing says a vector bit's terminal is on: its bit of the net
// drawn at its vector's pin (every bit the one net where that is a single
// one); empty where that does not decide.
QString drawnBitNet(const QString& drawn, const oa::InstanceView& bit, const oa::InstanceList& instances)
{
    std::optional<oa::InstanceView> vector;
    for (const oa::InstanceView inst : instances) {
        if (inst.subType() == 2 && inst.vectorDefIndex() == bit.vectorDefIndex()) {
            if (vector)
                return {}; // two vectors of one definition: which one is not known here
            vector = inst;
        }
    }
    const QStringList bits = bitsOf(drawn);
    if (!vector || bits.isEmpty())
        return {};
    const int width = qAbs(vector->vectorStop() - vector->vectorStart()) + 1;
    const int position = qAbs(bit.vectorBit() - vector->vectorStart());
    if (bits.size() == 1)
        return bits.first();
    return bits.size() == width && position < width ? bits[position] : QString();
}

struct Tally {
    int schematics = 0;
    int pins = 0;         // pins of placed masters
    int decided = 0;      // pins on which geometry shows exactly one net
    int agreeing = 0;
    int instances = 0;    // instances whose master was found
    QStringList disagreements;
    QStringList countMismatches;
    // Instances whose master's terminals are no longer those the design
    // bound (the master was edited after the design was saved): only the pins
    // of terminals the design bound are compared.
    QStringList changedMasters;
    // Pins whose instance terminal is on a bundle net: the drawing shows the
    // member net, and the decoder does not name a bundle's members.
    QStringList onBundles;
};

void checkSchematic(const QString& path, QHash<QString, std::shared_ptr<Master>>& masters, Tally& tally)
{
    oa::OaDatabase db;
    if (!db.load(path))
        return;
    const oa::CellViewContext context = oa::detectCellViewContext(path);
    QHash<QString, QString> netNames; // by id
    QSet<QString> bundles;            // names of bundle nets
    for (const oa::NetRecord& net : db.nets()) {
        netNames.insert(QString::number(net.index), db.text(net.name));
        if (net.subType == kBundleNet)
            bundles.insert(db.text(net.name));
    }
    QHash<quint32, QList<const oa::InstTermRecord*>> instTermsOf;
    for (const oa::InstTermRecord& it : db.instTerms())
        instTermsOf[it.inst].append(&it);
    const QList<std::pair<oa::ObjPoint, QString>> points = netPoints(db);
    bool counted = false;
    for (const oa::InstanceView inst : db.instances()) {
        const QString key = inst.libName() + QLatin1Char('/') + inst.cellName() + QLatin1Char('/') + inst.viewName();
        if (!masters.contains(key))
            masters.insert(key, loadMaster(masterFile(context, inst)));
        const std::shared_ptr<Master> master = masters.value(key);
        if (!master)
            continue;
        if (!counted) {
            ++tally.schematics;
            counted = true;
        }
        ++tally.instances;
        const QString where = path + QStringLiteral(": ") + inst.name();
        // Decoded: the instance's terminal names (its header's, else the
        // master's by row) -> net name.
        QHash<QString, QString> decoded;
        for (const oa::InstTermRecord* it : instTermsOf.value(quint32(inst.row()))) {
            const QString& termName = db.text(it->termName);
            decoded.insert(termName.isEmpty() ? master->termNames.value(it->term) : termName,
                it->net == kNoRef ? QString() : netNames.value(QString::number(it->net)));
        }
        const QStringList masterNames = master->termNames.values();
        const bool changed = !decoded.isEmpty()
            && QSet<QString>(decoded.keyBegin(), decoded.keyEnd()) != QSet<QString>(masterNames.begin(), masterNames.end());
        if (changed) {
            QStringList bound = decoded.keys();
            QStringList now = masterNames;
            bound.sort();
            now.sort();
            tally.changedMasters << QStringLiteral("%1: bound %2, the master has %3")
                                        .arg(where, bound.join(QLatin1Char(' ')), now.join(QLatin1Char(' ')));
        }
        // Vector instances' bits stand for their vector's terminals.
        if (!changed && inst.subType() <= 1 && instTermsOf.value(quint32(inst.row())).size() != master->termNames.size())
            tally.countMismatches << QStringLiteral("%1 has %2 instance terminals, its master %3 terminals")
                                         .arg(where)
                                         .arg(instTermsOf.value(quint32(inst.row())).size())
                                         .arg(master->termNames.size());
        for (const auto& [term, box] : master->pinBoxes) {
            if (changed && !decoded.contains(term))
                continue; // a terminal the design never bound
            ++tally.pins;
            const oa::ObjBox pinBox = placed(box, inst);
            QSet<QString> touching;
            for (const auto& [point, net] : points)
                if (inside(point, pinBox))
                    touching.insert(net);
            if (touching.size() != 1)
                continue; // open, or shorted in the drawing: geometry does not decide
            // A vector's bits lie on its place: a bit's pin touches the
            // vector's net, of which it takes its own bit.
            const QString geometric = inst.subType() == 3 ? drawnBitNet(*touching.begin(), inst, db.instances())
                                                        : *touching.begin();
            if (geometric.isEmpty())
                continue;
            const QString stored = decoded.value(term, QStringLiteral("(none)"));
            if (bundles.contains(stored)) {
                tally.onBundles << QStringLiteral("%1 terminal %2: bundle \"%3\", drawn \"%4\"")
                                       .arg(where)
                                       .arg(term, stored, geometric);
                continue;
            }
            ++tally.decided;
            if (stored == geometric)
                ++tally.agreeing;
            else
                tally.disagreements << QStringLiteral("%1 terminal %2: decoded \"%3\", drawn \"%4\"")
                                           .arg(where)
                                           .arg(term, stored, geometric);
        }
    }
}

} // namespace

TEST(ConnectivityCorpus, InstanceTerminalsAgreeWithTheDrawing)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    int instTerms = 0, named = 0;
    Tally tally;
    QHash<QString, std::shared_ptr<Master>> masters;
    for (const CorpusFile& f : corpusDatabases(corpus)) {
        if (f.kind != QLatin1String("schematic"))
            continue;
        oa::OaDatabase db;
        if (!db.load(f.path))
            continue;
        for (const oa::InstTermRecord& it : db.instTerms()) {
            ++instTerms;
            named += it.inst != kNoRef;
        }
        checkSchematic(f.path, masters, tally);
    }
    std::printf("[ corpus   ] %d of %d schematic instance terminals name their instance\n", named, instTerms);
    std::printf("[ corpus   ] %d schematics, %d instances with their masters: %d pins, %d decided by the drawing, "
                "%d agree (%.1f%%)\n",
        tally.schematics, tally.instances, tally.pins, tally.decided, tally.agreeing,
        tally.decided ? 100.0 * tally.agreeing / tally.decided : 0.0);
    for (const QString& line : tally.disagreements)
        std::printf("  disagrees: %s\n", qPrintable(line));
    for (const QString& line : tally.countMismatches)
        std::printf("  count: %s\n", qPrintable(line));
    std::printf("[ corpus   ] %lld instances whose master changed after the design was saved (only the terminals "
                "the design bound compared), %lld pins on bundle nets (not compared)\n",
        qint64(tally.changedMasters.size()), qint64(tally.onBundles.size()));
    for (const QString& line : tally.changedMasters)
        std::printf("  master changed: %s\n", qPrintable(line));
    for (const QString& line : tally.onBundles)
        std::printf("  on a bundle: %s\n", qPrintable(line));
    EXPECT_EQ(named, instTerms);
    EXPECT_GT(tally.decided, 100);
    EXPECT_TRUE(tally.disagreements.isEmpty()) << tally.disagreements.size() << " disagreements";
    EXPECT_TRUE(tally.countMismatches.isEmpty()) << tally.countMismatches.size() << " instances";
}
