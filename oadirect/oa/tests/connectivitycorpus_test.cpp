// The instance terminals of every corpus schematic whose masters lie in the
// corpus, checked against what the drawing shows: a wire's end point or a net
// label on a pin of a placed master symbol ties that pin to the wire's net.
// The geometry never goes through the instance terminals, so it checks the
// decoded links independently. Prints the agreement and every disagreement.

#include "corpusfiles.h"
#include "oacellviewcontext.h"
#include "oadatabase.h"
#include "shareddata.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace oatest;
using oa::kNoRef;

namespace {

constexpr quint8 kOwnedByNet = 1;
constexpr quint8 kOwnedByPin = 3;
constexpr quint8 kTextShape = 9;

// A point of the master placed by the instance's orientation (the kit's order:
// R0, R90, R180, R270, MY, MYR90, MX, MXR90) and origin.
oa::ObjPoint placed(const oa::ObjPoint& p, const oa::InstRecord& inst)
{
    const qint64 x = p.x, y = p.y;
    qint64 tx = x, ty = y;
    switch (inst.orientation & 7) {
    case 1: tx = -y; ty = x; break;
    case 2: tx = -x; ty = -y; break;
    case 3: tx = y; ty = -x; break;
    case 4: tx = -x; ty = y; break;
    case 5: tx = -y; ty = -x; break;
    case 6: tx = x; ty = -y; break;
    case 7: tx = y; ty = x; break;
    default: break;
    }
    return {qint32(tx + inst.origin.x), qint32(ty + inst.origin.y)};
}

oa::ObjBox placed(const oa::ObjBox& box, const oa::InstRecord& inst)
{
    const oa::ObjPoint a = placed(oa::ObjPoint{box.x1, box.y1}, inst);
    const oa::ObjPoint b = placed(oa::ObjPoint{box.x2, box.y2}, inst);
    return {qMin(a.x, b.x), qMin(a.y, b.y), qMax(a.x, b.x), qMax(a.y, b.y)};
}

bool inside(const oa::ObjPoint& p, const oa::ObjBox& box)
{
    return p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2;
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
        master->termNames.insert(term.index - 1, term.name);
    QHash<quint32, QString> termOfPin; // pin index -> terminal name
    for (const oa::PinRecord& pin : db.pins())
        if (master->termNames.contains(pin.term))
            termOfPin.insert(pin.index, master->termNames.value(pin.term));
    for (const oa::ShapeRecord& shape : db.shapes())
        if (shape.ownerKind == kOwnedByPin && termOfPin.contains(quint32(shape.pin)))
            master->pinBoxes.append({termOfPin.value(quint32(shape.pin)), shape.bbox});
    return master;
}

// Where nets touch the drawing: wire end points and net labels, by net name.
QList<std::pair<oa::ObjPoint, QString>> netPoints(const oa::OaDatabase& db)
{
    QHash<qint32, QString> netNames;
    for (const oa::NetRecord& net : db.nets())
        netNames.insert(qint32(net.index), net.name);
    QList<std::pair<oa::ObjPoint, QString>> points;
    for (const oa::ShapeRecord& shape : db.shapes()) {
        if (shape.ownerKind != kOwnedByNet || !netNames.contains(shape.net))
            continue;
        const QString& net = netNames[shape.net];
        if (shape.subType == kTextShape) {
            points.append({shape.origin, net});
        } else if (!shape.points.isEmpty()) {
            points.append({shape.points.first(), net});
            points.append({shape.points.last(), net});
        }
    }
    return points;
}

struct Tally {
    int schematics = 0;
    int pins = 0;         // pins of placed masters
    int decided = 0;      // pins on which geometry shows exactly one net
    int agreeing = 0;
    int instances = 0;    // instances whose master was found
    QStringList disagreements;
    QStringList countMismatches;
};

void checkSchematic(const QString& path, QHash<QString, std::shared_ptr<Master>>& masters, Tally& tally)
{
    oa::OaDatabase db;
    if (!db.load(path))
        return;
    const oa::CellViewContext context = oa::detectCellViewContext(path);
    QHash<QString, QString> netNames; // by id
    for (const oa::NetRecord& net : db.nets())
        netNames.insert(QString::number(net.index), net.name);
    QHash<quint32, QList<const oa::InstTermRecord*>> instTermsOf;
    for (const oa::InstTermRecord& it : db.instTerms())
        instTermsOf[it.inst].append(&it);
    const QList<std::pair<oa::ObjPoint, QString>> points = netPoints(db);
    bool counted = false;
    for (const oa::InstRecord& inst : db.instances()) {
        const QString key = inst.libName + QLatin1Char('/') + inst.cellName + QLatin1Char('/') + inst.viewName;
        if (!masters.contains(key))
            masters.insert(key, loadMaster(oa::findViewFile(context, inst.libName, inst.cellName, inst.viewName)));
        const std::shared_ptr<Master> master = masters.value(key);
        if (!master)
            continue;
        if (!counted) {
            ++tally.schematics;
            counted = true;
        }
        ++tally.instances;
        const QString where = path + QStringLiteral(": ") + inst.name;
        // Decoded: the instance's terminal names (its header's, else the
        // master's by row) -> net name.
        QHash<QString, QString> decoded;
        for (const oa::InstTermRecord* it : instTermsOf.value(quint32(inst.row)))
            decoded.insert(it->termName.isEmpty() ? master->termNames.value(it->term) : it->termName,
                it->net == kNoRef ? QString() : netNames.value(QString::number(it->net)));
        // Vector instances' bits stand for their vector's terminals.
        if (inst.subType <= 1 && instTermsOf.value(quint32(inst.row)).size() != master->termNames.size())
            tally.countMismatches << QStringLiteral("%1 has %2 instance terminals, its master %3 terminals")
                                         .arg(where)
                                         .arg(instTermsOf.value(quint32(inst.row)).size())
                                         .arg(master->termNames.size());
        for (const auto& [term, box] : master->pinBoxes) {
            ++tally.pins;
            const oa::ObjBox pinBox = placed(box, inst);
            QSet<QString> touching;
            for (const auto& [point, net] : points)
                if (inside(point, pinBox))
                    touching.insert(net);
            if (touching.size() != 1)
                continue; // open, or shorted in the drawing: geometry does not decide
            ++tally.decided;
            const QString geometric = *touching.begin();
            const QString stored = decoded.value(term, QStringLiteral("(none)"));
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
    EXPECT_EQ(named, instTerms);
    EXPECT_GT(tally.decided, 100);
    EXPECT_TRUE(tally.disagreements.isEmpty()) << tally.disagreements.size() << " disagreements";
    EXPECT_TRUE(tally.countMismatches.isEmpty()) << tally.countMismatches.size() << " instances";
}
