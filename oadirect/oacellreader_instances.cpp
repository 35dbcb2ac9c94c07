// The layout reader's instances and vias: masters Korvane lacks sent as nested
// cells, pcells left to their evaluator, arrays, custom vias and the cells of
// standard vias.
#include "oacellreader.h"

#include "oadatabase.h"
#include "oadirectsink.h"
#include "oaidmap.h"
#include "oalibfs.h"
#include "oareadercommon.h"
#include "oastdvia.h"

#include <QHash>
#include <QObject>
#include <QTransform>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

// An array that is expanded into single references, or a standard via's cuts,
// beyond this many are damaged data, not a design.
constexpr qint64 kMaxExpandedReferences = 1 << 20;

using OaReaderCommon::toPoint;

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Korvane's transformation text as a rotation angle in [0, 360) and a mirror
// flag: each "M" toggles the mirror, each "R" and the number after it turns
// against the mirror's sense.
void readTransform(const QString& trans, double* angle, bool* mirrored)
{
    // Works from left to right, so a turn takes its sense from the mirrors before it: "R90" gives
    // 0 - 90 = -90, brought to 270, while "MR90" gives 90 with the mirror set.
    double a = 0.0;
    bool m = false;
    for (qsizetype i = 0; i < trans.size();) {
        const QChar c = trans[i];
        if (c == QLatin1Char('M')) {
            m = !m;
            ++i;
        } else if (c == QLatin1Char('R')) {
            qsizetype end = ++i;
            while (end < trans.size() && !trans[end].isLetter())
                ++end;
            const double v = trans.mid(i, end - i).toDouble();
            i = end;
            a = m ? a + v : a - v;
            // One step of 360 is enough for turns of up to a full circle. addArrayCellRefs
            // compares the result with exactly 90 and 270, so it has to be in this range.
            if (a < 0.0)
                a += 360.0;
            else if (a >= 360.0)
                a -= 360.0;
        } else {
            ++i;
        }
    }
    *angle = a;
    *mirrored = m;
}

} // namespace

// The question and its answer are two calls on the sink, so no other existCell may come between
// them.
bool OaCellReader::askExists(const QString& name)
{
    sink.existCell(name);
    return sink.existCellAnswer();
}

// Looks a master up once for each library name, cell, view and path. The path is in the key
// because an empty library name means the library at `libPath`, so equal names placed from two
// libraries can be different masters. A missing library or file is kept too, as an empty path or
// file that callers must test. The reference survives later insertions, because the hash moves its
// shared pointers and not the Master behind them.
OaCellReader::Master& OaCellReader::masterOf(const QString& libName, const QString& cell, const QString& view,
                                             const QString& libPath, bool withEvaluator)
{
    std::shared_ptr<Master>& found = masterCache[OaMasterKey{libName, cell, view, libPath}];
    if (!found) {
        found = std::make_shared<Master>();
        found->libPath = libPathForLib(libName, libPath);
        if (!found->libPath.isEmpty())
            found->file = viewFile(found->libPath, cell, view);
    }
    Master& master = *found;
    // Fetched when first wanted: loadVias asks without it, and a later instance of the same master
    // fills it in. The flag keeps an empty evaluator from being asked for again.
    if (withEvaluator && !master.file.isEmpty() && !master.evaluatorKnown) {
        // A file loaded for its evaluator is kept for sending the master.
        master.evaluator = keptFiles.pcellEvaluator(master.file, &master.loaded);
        master.evaluatorKnown = true;
    }
    return master;
}

// A view placing many devices of a missing library would say so for every
// placement: once per read is enough.
void OaCellReader::reportMissingLibrary(const QString& lib)
{
    if (!reportedMissingLibraries.contains(lib)) {
        reportedMissingLibraries.insert(lib);
        sink.reportError(QObject::tr("library not found"), 1, lib);
    }
}

// Sends one design's instances in list order. A placement finds its header's master, names the
// cell, asks Korvane for it, has a cell that is lacking sent or left to its evaluator, and then
// sends the reference. sendDesign calls back here for the master's own instances, so the header
// entries are local to one design while masterOf's are shared by the read. An instance that cannot
// be placed is passed over and the loop goes on.
void OaCellReader::loadInstances(const oa::OaDatabase& database, const QString& libPath, const QString& topLib)
{
    // The cell a placement places: a plain master's name, or a pcell
    // variant's with the parameters Korvane evaluates it with.
    struct PlacedCell {
        QString name;
        bool pcell = false;
        OaKeptFiles::PcellDefaults parameters;
    };
    auto placedCell = [&](const oa::InstanceView& inst, Master& master, const QString& nameLib) {
        PlacedCell placed;
        if (!OaReaderCommon::isExternalPcellEvaluator(master.evaluator)) {
            placed.name = makeCellName(inst.cellName(), inst.viewName(), nameLib, topLib);
            return placed;
        }
        if (!master.defaultsRead) {
            master.defaults = keptFiles.pcellDefaults(master.file);
            master.defaultsRead = true;
        }
        OaKeptFiles::PcellDefaults& p = placed.parameters;
        // A copy, because the header's parameters are merged into it and the master's defaults
        // must stay unchanged for its other headers.
        p = master.defaults;
        OaReaderCommon::mergeInstHeaderParams(database, quint32(inst.headerIndex()), &p.names, &p.types, &p.values);
        // With neither defaults nor header parameters, one string parameter is put into all three
        // lists, so that the variant's name and the request to evaluate it are not made from empty
        // lists.
        if (p.names.isEmpty()) {
            p.names << QStringLiteral("_oadirect");
            p.types << QStringLiteral("string");
            p.values << QStringLiteral("1");
        }
        placed.pcell = true;
        placed.name = OaReaderCommon::toParametricCellName(inst.cellName(), inst.viewName(), nameLib, topLib, p.names,
                                                            p.values);
        return placed;
    };
    // The instances of one header share its master and the cell they place:
    // both are found once per header. An extracted view places tens of
    // thousands of devices of a few headers (often of a library that is
    // missing, so that each one only passes): a header's are found in a
    // flat map.
    struct HeaderCell {
        Master* master = nullptr;
        std::optional<PlacedCell> placed; // named by the first placement that gets that far
    };
    // Gives headers their slots in order of first use: headers 7, 3, 7 take slots 0, 1, 0. The
    // vector may move its elements as it grows, so the pointer into it is taken anew for each
    // instance, after any insertion.
    oa::IdMap headerSlot;
    std::vector<HeaderCell> headers;
    for (const oa::InstanceView inst : database.instances()) {
        if (!inst.decodeError().isEmpty()) {
            sink.reportError(QObject::tr("instance not decoded"), 1, inst.name() + QStringLiteral(": ") + inst.decodeError());
            continue;
        }
        if (inst.viewName() == QLatin1String("KorvaneComponent")) {
            sink.reportError(QObject::tr("schematic devices cannot be loaded into layout window"), 1,
                             inst.cellName());
            continue;
        }
        // Sending a master may look up more masters: what is needed of this
        // one is taken before that.
        const qint32 header = inst.headerIndex();
        // An instance without a header shares nothing: its entry ends with the iteration, and its
        // cell is named anew.
        HeaderCell headerless;
        HeaderCell* shared = &headerless;
        if (header >= 0) {
            quint32 slot = headerSlot.find(quint32(header));
            if (slot == oa::IdMap::kAbsent) {
                slot = quint32(headers.size());
                headerSlot.insert(quint32(header), slot);
                headers.emplace_back();
            }
            shared = &headers[slot];
        }
        if (!shared->master)
            shared->master = &masterOf(inst.libName(), inst.cellName(), inst.viewName(), libPath, true);
        Master& master = *shared->master;
        if (master.libPath.isEmpty()) {
            // Said once for the library; its other placements pass quietly.
            if (!master.missingLibraryReported) {
                reportMissingLibrary(inst.libName());
                master.missingLibraryReported = true;
            }
            continue;
        }
        const QString masterLibPath = master.libPath, masterFile = master.file, evaluator = master.evaluator;
        if (masterFile.isEmpty()) {
            sink.reportError(QObject::tr("cell not found"), 1, inst.name());
            if (sink.settings().debug)
                std::printf("oadirect inst master missing: %s/%s/%s\n", utf8(inst.libName()).constData(),
                            utf8(inst.cellName()).constData(), utf8(inst.viewName()).constData());
            continue;
        }
        const QString nameLib = inst.libName().isEmpty() ? topLib : inst.libName();
        // Only the first instance of a master may need its file again.
        std::shared_ptr<oa::OaDatabase> loaded = std::move(master.loaded);
        if (!shared->placed)
            shared->placed = placedCell(inst, master, nameLib);
        // Stays good through the nested sendDesign below, which fills a `headers` of its own.
        const PlacedCell& placed = *shared->placed;
        QString name = placed.name;
        // For a variant Korvane lacks, the evaluator and parameters go out in place of a design.
        // The reference below follows in either case, by the variant's name.
        if (placed.pcell) {
            if (!askExists(name))
                sink.pcellPluginMissing(name, inst.cellName(), evaluator, nameLib, inst.viewName(), masterLibPath,
                                        placed.parameters.names, placed.parameters.values, placed.parameters.types);
        } else if (!askExists(name)) {
            // With a null `loaded`, sendDesign loads the file itself. For a master already being
            // sent further up, it returns the name without sending the cell again.
            name = sendDesign(loaded, masterFile, nameLib, inst.cellName(), inst.viewName(), masterLibPath, topLib);
        }

        const QString& trans = OaReaderCommon::orientToTrans(inst.orientation());
        const QPoint origin = toPoint(inst.origin());
        const QString instName = inst.name(sentTexts);
        const char* marker = "";
        // Arrays of sub-type 0 go out as one array reference; those of another sub-type are
        // expanded into single references.
        if (inst.isArray() && inst.subType() == 0) {
            sink.addCellRefArray(name, origin, inst.dx(), inst.dy(), int(inst.cols()), int(inst.rows()), trans,
                                 instName);
            marker = " [array]";
        } else if (inst.isArray()) {
            addArrayCellRefs(name, origin, trans, instName, inst.dx(), inst.dy(), int(inst.cols()), int(inst.rows()));
            marker = " [array\u2192sref]";
        } else {
            sink.addCellRef(name, origin, trans, instName);
        }
        if (sink.settings().debug)
            std::printf("oadirect inst %s%s -> %s at %d,%d\n", utf8(instName).constData(), marker,
                        utf8(name).constData(), origin.x(), origin.y());
    }
}

// Turns the array's spacing by the placement's transformation and sends one reference for each
// element. For "R90" (angle 270) with dx 100, dy 200, 3 columns and 2 rows, the spacing becomes
// (200, -100): rows now run along x and columns along y, hence the swap. The loops send x offsets
// 0 and 200 at each of the y offsets -200, -100 and 0, six references in all.
void OaCellReader::addArrayCellRefs(const QString& cell, const QPoint& origin, const QString& trans,
                                    const QString& instName, int dx, int dy, int columns, int rows)
{
    double angle = 0.0;
    bool mirrored = false;
    readTransform(trans, &angle, &mirrored);
    QPoint spacing = QTransform().rotate(angle).map(QPoint(dx, dy));
    if (mirrored)
        spacing.setY(-spacing.y());
    const bool swap = angle == 90.0 || angle == 270.0;
    const int inner = swap ? rows : columns;
    const int outer = swap ? columns : rows;
    if (outer < 1 || inner < 1)
        return;
    // Multiplied in 64 bits, as the product of two int counts can overflow an int. 1024 by 1024
    // just passes; 1025 by 1024 is refused whole, with no reference sent.
    if (qint64(inner) * outer > kMaxExpandedReferences) {
        sink.reportError(QObject::tr("array too large to expand"), 1, instName);
        return;
    }
    // For a negative step the walk starts at the far end, so that both loops count up from the
    // lowest corner: origin 0, step -100 and 3 elements start at -200.
    const qint64 x0 = spacing.x() < 0 ? origin.x() + qint64(spacing.x()) * (inner - 1) : origin.x();
    const qint64 y0 = spacing.y() < 0 ? origin.y() + qint64(spacing.y()) * (outer - 1) : origin.y();
    const qint64 stepX = qAbs(spacing.x()), stepY = qAbs(spacing.y());
    for (int j = 0; j < outer; ++j)
        for (int i = 0; i < inner; ++i)
            sink.addCellRef(cell, QPoint(int(x0 + i * stepX), int(y0 + j * stepY)), trans, instName);
}

// Sends vias as cell references by two routes. A via naming library, cell and view is placed like
// an instance, with its master sent from its own file. Another goes by its definition's name,
// looked up in the technologies of the library at `libPath`, and gets a cell drawn by
// loadStdViaCell.
void OaCellReader::loadVias(const oa::OaDatabase& database, const QString& libPath, const QString& topLib)
{
    if (database.vias().isEmpty())
        return;
    const TechnologyChain chain = libraryTechnology(libPath);
    // Each name looked for once: a cell places thousands of vias of a few
    // definitions, and a technology lists its definitions by name.
    QHash<QString, const oa::TechStdViaDefRecord*> definitions;
    // Searches the chain in order, so the library's own technology wins over those it references.
    // A null result is stored too, so an undefined name is not searched for again at each via.
    const auto definitionOf = [&](const QString& name) -> const oa::TechStdViaDefRecord* {
        const auto known = definitions.constFind(name);
        if (known != definitions.cend())
            return *known;
        const oa::TechStdViaDefRecord* found = nullptr;
        for (qsizetype i = 0; !found && i < chain.databases.size(); ++i)
            found = chain.databases[i]->findStdViaDef(name);
        definitions.insert(name, found);
        return found;
    };
    bool missingNamed = false;
    for (const oa::ViaRecord& via : database.vias()) {
        if (!via.decodeError.isEmpty()) {
            sink.reportError(QObject::tr("via not decoded"), 1, via.name + QStringLiteral(": ") + via.decodeError);
            continue;
        }
        const QString& trans = OaReaderCommon::orientToTrans(via.orientation);
        const QPoint origin = toPoint(via.origin);
        if (!via.libName.isEmpty() && !via.cellName.isEmpty() && !via.viewName.isEmpty()) {
            const Master& master = masterOf(via.libName, via.cellName, via.viewName, libPath, false);
            const QString masterLibPath = master.libPath, masterFile = master.file;
            if (masterLibPath.isEmpty()) {
                reportMissingLibrary(via.libName);
                continue;
            }
            if (masterFile.isEmpty()) {
                sink.reportError(QObject::tr("via master not found"), 1, via.name);
                continue;
            }
            QString name = makeCellName(via.cellName, via.viewName, via.libName, topLib);
            if (!askExists(name))
                name = loadDesign(masterFile, via.libName, via.cellName, via.viewName, masterLibPath, topLib);
            sink.addCellRef(name, origin, trans, via.name);
            if (sink.settings().debug)
                std::printf("oadirect via %s -> %s at %d,%d\n", utf8(via.name).constData(), utf8(name).constData(),
                            origin.x(), origin.y());
            continue;
        }
        if (via.viaDefName.isEmpty())
            continue;
        // Empty in both lists means that the library has no tech.db that loads and names no other
        // library for one; a technology that is named but not found is handled below.
        if (chain.databases.isEmpty() && chain.missing.isEmpty()) {
            sink.reportError(QObject::tr("tech.db required for standard via %1").arg(via.viaDefName), 1,
                             via.name);
            continue;
        }
        const oa::TechStdViaDefRecord* definition = definitionOf(via.viaDefName);
        if (!definition && !chain.missing.isEmpty()) {
            // The definition is likely in the technology that is missing: name
            // it once instead of every via (asked once here, as a cell may
            // place thousands).
            if (!missingNamed)
                reportMissingTechnologies(libPath, chain.missing);
            missingNamed = true;
            continue;
        }
        OaStdVia::ResolvedStdVia resolved;
        QString error;
        // A count of zero is taken as one, as in loadStdViaCell. A grid of 2000 by 1000 cuts is
        // over the limit of 1048576, so the via is refused before its cell is begun.
        if (!OaStdVia::resolveStdVia(via, definition, &resolved, &error)
            || qint64(qMax(resolved.parameters.cutColumns, 1u)) * qMax(resolved.parameters.cutRows, 1u)
                   > kMaxExpandedReferences) {
            sink.reportError(error.isEmpty() ? QObject::tr("standard via %1").arg(via.viaDefName) : error, 1,
                             via.name);
            continue;
        }
        const QString name = loadStdViaCell(resolved, topLib);
        sink.addCellRef(name, origin, trans, via.name);
        if (sink.settings().debug)
            std::printf("oadirect std via %s -> %s at %d,%d\n", utf8(via.name).constData(), utf8(name).constData(),
                        origin.x(), origin.y());
    }
}

// Draws a standard via as a cell: the two layer boxes, the grid of cuts, then the implants. When
// Korvane already holds the name, nothing is drawn, so vias that get the same name share one cell.
QString OaCellReader::loadStdViaCell(const OaStdVia::ResolvedStdVia& via, const QString& topLib)
{
    const QString name = stdViaNames.of(via, topLib);
    if (cellsInProgress.contains(name)) {
        sink.existCell(name);
        return name;
    }
    if (askExists(name))
        return name;
    cellsInProgress.insert(name);
    sink.addCell(name);
    sink.addCellNumData(3, via.definitionName);
    sink.addCellNumData(4, QStringLiteral("layout"));

    const oa::ViaParamRecord& p = via.parameters;
    const auto sendBox = [&](const oa::StdViaBox& b, quint32 layer) {
        sink.addBox(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1, clampLayer(layer), 0);
    };
    const auto sendIfNotEmpty = [&](const oa::StdViaBox& b, quint32 layer) {
        if (b.x2 - b.x1 > 0 && b.y2 - b.y1 > 0)
            sendBox(b, layer);
    };
    // The layer boxes grow from the box around the cuts, and the implant boxes below grow from the
    // layer boxes, so these are computed in this order.
    const oa::StdViaBox cuts = oa::computeStdViaCutBBox(p);
    const oa::StdViaBox layer1 = oa::expandStdViaLayerBox(cuts, p.layer1Enc, p.layer1Offset);
    const oa::StdViaBox layer2 = oa::expandStdViaLayerBox(cuts, p.layer2Enc, p.layer2Offset);
    sendIfNotEmpty(layer1, via.layer1);
    sendIfNotEmpty(layer2, via.layer2);
    const quint32 columns = qMax(p.cutColumns, 1u);
    const quint32 rows = qMax(p.cutRows, 1u);
    // The distance between the starts of neighbouring cuts: width 50 and spacing 60 give 110, so
    // the third column starts 220 right of the first. A negative spacing counts as 0.
    const qint64 stepX = qint64(p.cutWidth) + qMax(p.cutSpacing.x, 0);
    const qint64 stepY = qint64(p.cutHeight) + qMax(p.cutSpacing.y, 0);
    for (quint32 r = 0; r < rows; ++r) {
        for (quint32 c = 0; c < columns; ++c) {
            // The pattern can leave out single cuts of the grid; the others keep their places.
            if (oa::stdViaCutPatternBit(p, r, c))
                sink.addBox(int(cuts.x1 + c * stepX), int(cuts.y1 + r * stepY), int(p.cutWidth),
                            int(p.cutHeight), clampLayer(p.cutLayer), 0);
        }
    }
    // Layer number 0 stands for no implant.
    if (via.implant1 != 0)
        sendIfNotEmpty(oa::expandStdViaLayerBox(layer1, p.implant1Enc, {}), via.implant1);
    if (via.implant2 != 0)
        sendIfNotEmpty(oa::expandStdViaLayerBox(layer2, p.implant2Enc, {}), via.implant2);
    sink.endCell();
    cellsInProgress.remove(name);
    if (sink.settings().debug)
        std::printf("oadirect std via master %s (%ux%u cuts)\n", utf8(name).constData(), columns, rows);
    return name;
}
