// The layout reader's cells: a design file sent as one cell with its units,
// shapes, properties, pins and boundary; parameters and dumps of a view.
#include "oacellreader.h"

#include "korvanetexts.h"
#include "oadatabase.h"
#include "oadirectsink.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QObject>
#include <QPolygon>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Owner types of properties in a design.
constexpr quint32 kShapeOwner = 26;
constexpr quint32 kBlockOwner = 61;

using OaReaderCommon::shapeOutline;
using OaReaderCommon::toPoint;

// A path without a stored width: the box's extent across its direction.
int derivedPathWidth(const oa::ShapeView& shape)
{
    // Measures across the run from the first to the last point: in a box 1000 wide and 200 high, a
    // path from (0, 0) to (1000, 0) has dx > dy and so width 200. An exact diagonal, or a path of
    // fewer than two points, takes the smaller side.
    const int w = KorvaneText::boxSide(shape.bbox().x1, shape.bbox().x2);
    const int h = KorvaneText::boxSide(shape.bbox().y1, shape.bbox().y2);
    const oa::PointSpan points = shape.points();
    if (points.size() < 2)
        return qMin(w, h);
    const qint64 dx = qAbs(qint64(points.last().x) - points.first().x);
    const qint64 dy = qAbs(qint64(points.last().y) - points.first().y);
    return dx > dy ? h : dx < dy ? w : qMin(w, h);
}

// Translates the stored path style into the cap code that addPath takes; a style not listed gets
// 0, without a message.
int pathCaps(quint8 style)
{
    switch (style) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    default: return 0;
    }
}

// Each shape's named properties, by the shape's row (how a property names its
// owner), in list order. Only rows of shapes are kept, so a damaged owner row
// costs nothing.
class ShapeProperties {
public:
    // Builds the index in two passes, one that counts the properties by row and one that places
    // them. Owner rows 2, 0, 2 give first = 0, 1, 1, 3 and places = 1, 0, 2: row 2 has the range
    // from 1 to 3, that is properties 0 and 2 in list order, and row 1 has an empty one. The
    // places are positions in database.props() and mean nothing for another list.
    explicit ShapeProperties(const oa::OaDatabase& database)
    {
        const QList<oa::PropRecord>& props = database.props();
        // Rows up to the last one a property names, and no further than the shapes.
        qsizetype rows = 0;
        for (const oa::PropRecord& prop : props)
            if (prop.ownerType == kShapeOwner)
                rows = std::max(rows, qsizetype(prop.ownerIndex) + 1);
        // Without shape properties the shapes are not walked, and `first` stays empty, which of()
        // answers with an empty range.
        if (rows == 0)
            return;
        qsizetype shapeRows = 0;
        for (const oa::ShapeView shape : database.shapes())
            shapeRows = std::max(shapeRows, qsizetype(shape.index()) + 1);
        rows = std::min(rows, shapeRows);
        // Both passes use this one test: a property counted but not placed, or the reverse, would
        // spoil the ranges. Properties without a name are left out here.
        const auto rowOf = [&](const oa::PropRecord& prop) -> qsizetype {
            return prop.ownerType == kShapeOwner && prop.ownerIndex < quint64(rows)
                           && !database.text(prop.name).isEmpty()
                       ? qsizetype(prop.ownerIndex)
                       : -1;
        };
        // Counted by row, then placed: the order of the list is kept.
        first.assign(rows + 1, 0);
        // Counted one slot up, so that after the running sum first[r] is where row r starts and
        // first[r + 1] where it ends.
        for (const oa::PropRecord& prop : props)
            if (const qsizetype row = rowOf(prop); row >= 0)
                ++first[row + 1];
        std::partial_sum(first.begin(), first.end(), first.begin());
        places.resize(first.back());
        // The next free place of each row; the last entry of `first` is the total and belongs to
        // no row.
        std::vector<qsizetype> next(first.begin(), first.end() - 1);
        for (qsizetype i = 0; i < props.size(); ++i)
            if (const qsizetype row = rowOf(props[i]); row >= 0)
                places[next[row]++] = i;
    }

    // The places in the list of row `row`'s properties, as [first, second).
    std::pair<const qsizetype*, const qsizetype*> of(qsizetype row) const
    {
        // Answers rows past the last one indexed, and an index without any rows. Two null pointers
        // compare equal, so the caller's loop does not run.
        if (row < 0 || row + 1 >= qsizetype(first.size()))
            return {nullptr, nullptr};
        return {places.data() + first[row], places.data() + first[row + 1]};
    }

private:
    std::vector<qsizetype> first; // row r's places are places[first[r]] up to places[first[r + 1]]; empty without any
    std::vector<qsizetype> places;
};

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

// Keeps references to the sink, its settings and the kept files, so all of them must outlive the
// reader.
OaCellReader::OaCellReader(OaDirectSink& sink, OaKeptFiles& keptFiles)
    : sink(sink)
    , keptFiles(keptFiles)
    , settings(sink.settings())
{
}

OaCellReader::~OaCellReader() = default;

// The order of the checks decides what Korvane gets. An external pcell is settled first, without a
// layer map. Then a bad library ends the read before anything is sent. The layer map goes out
// next, ahead of both the error for a view without a file and the first cell. A file that was
// found but did not load goes on as a null design, which sendDesign loads again to throw the
// loader's text.
QString OaCellReader::openLayout(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                                 const QStringList& names, const QStringList& values)
{
    // The view's file is loaded once: to find its evaluator, then for the read.
    const QString file = viewFile(libPath, cell, view);
    auto design = std::make_shared<oa::OaDatabase>();
    if (file.isEmpty() || !design->load(file))
        design.reset(); // the read says why
    const QString variant = openExternalPcell(lib, cell, view, libPath, names, values, design.get());
    if (!variant.isEmpty())
        return variant;
    if (libPath.isEmpty() || !OaLibFs::existLib(libPath))
        throw OaReadError{QObject::tr("Not a valid OpenAccess Library")};
    readLayerMap(libPath, lib);
    if (file.isEmpty())
        throw OaReadError{QObject::tr("can not open design")};
    // The library of the top cell is the top library of the whole read.
    return sendDesign(std::move(design), file, lib, cell, view, libPath, lib);
}

QString OaCellReader::openExternalPcell(const QString& lib, const QString& cell, const QString& view,
                                        const QString& libPath, const QStringList& names, const QStringList& values,
                                        const oa::OaDatabase* design)
{
    const OaReaderCommon::PcellVariant variant =
        OaReaderCommon::externalPcellVariant(lib, cell, view, libPath, names, values, design);
    // An empty cell name tells the caller to go on with its own read of the view.
    if (variant.cellName.isEmpty())
        return {};
    sink.pcellPluginMissing(variant.cellName, cell, variant.evaluator, lib, view, libPath, variant.names, variant.values,
                            variant.types);
    sink.existCell(variant.cellName); // the answer is not needed here
    return variant.cellName;
}

// Leaves the loading to sendDesign, which does it only when the cell is not already being sent.
QString OaCellReader::loadDesign(const QString& file, const QString& lib, const QString& cell, const QString& view,
                                 const QString& libPath, const QString& topLib)
{
    return sendDesign(nullptr, file, lib, cell, view, libPath, topLib);
}

// Sends one design between addCell and endCell, with the masters Korvane lacks nested inside. A
// `database` handed over by openLayout or loadInstances spares a second load; when it is null, the
// file is loaded here. The shared pointer keeps the design alive while nested cells are sent, as
// the loops still walk its records.
QString OaCellReader::sendDesign(std::shared_ptr<oa::OaDatabase> database, const QString& file, const QString& lib,
                                 const QString& cell, const QString& view, const QString& libPath,
                                 const QString& topLib)
{
    const QString name = makeCellName(cell, view, lib, topLib);
    if (cellsInProgress.contains(name)) {
        // The cell contains itself: Korvane is only asked for it.
        sink.existCell(name);
        return name;
    }
    // Entered before the masters are sent and removed after endCell. If A places B and B places A,
    // the inner call for A finds the name and returns it, which ends the recursion and still lets
    // B refer to A.
    cellsInProgress.insert(name);
    // Loading and decoding both come before addCell, so a file that fails here leaves no cell of
    // its own begun.
    if (!database) {
        database = std::make_shared<oa::OaDatabase>();
        if (!database->load(file))
            throw OaReadError{database->error()};
    }
    // A format error ends the read: the plug-in tells Korvane why.
    database->decode(OaReaderCommon::layoutDecodeKinds());

    sink.addCell(name);
    sink.addCellNumData(1, lib);
    sink.addCellNumData(3, cell);
    sink.addCellNumData(4, view);
    if (sink.settings().debug)
        std::printf("oadirect load cell %s from %s\n", utf8(name).constData(), utf8(file).constData());
    const Units units = unitsOf(libPath, view);
    sink.setUnits(units.user, units.meters);

    const oa::OaDatabase& db = *database;
    const ShapeProperties shapeProps(db);
    for (const oa::ShapeView shape : db.shapes()) {
        sendShape(shape);
        // Properties follow their shape, also one that sent nothing.
        for (auto [place, end] = shapeProps.of(shape.index()); place != end; ++place) {
            const oa::PropRecord& prop = db.props()[*place];
            sink.addProperty(db.text(prop.name), db.text(prop.value));
        }
    }
    sendPins(db.pins(), db.terms(), db.texts());
    loadBlockProps(db);
    loadInstances(db, libPath, topLib);
    loadVias(db, libPath, topLib);
    loadPrBoundary(db);
    sink.endCell();
    cellsInProgress.remove(name);
    return name;
}

QString OaCellReader::viewFile(const QString& libPath, const QString& cell, const QString& view)
{
    return OaLibFs::viewFile(libPath, cell, view, [this](const QString& dir) { return keptFiles.masterTagName(dir); });
}

// The layout of inv in the top library is plain "inv"; its view abstract in another library libA
// is "inv_abstract~libA". The name is both what Korvane is asked for and what references use, so a
// change here has to reach all callers alike.
QString OaCellReader::makeCellName(const QString& cell, const QString& view, const QString& lib, const QString& topLib)
{
    QString name = cell;
    if (!view.isEmpty() && view != QLatin1String("layout"))
        name += QLatin1Char('_') + view;
    if (!lib.isEmpty() && lib != topLib)
        name += QLatin1Char('~') + lib;
    return name;
}

// An empty name depends on the caller's library, so it is answered before the cache, which is
// keyed by name alone. A library that does not resolve, or whose directory is not a library, is
// stored as an empty path, so the failed lookup is not repeated.
QString OaCellReader::libPathForLib(const QString& libName, const QString& currentLibPath)
{
    if (libName.isEmpty())
        return currentLibPath;
    const auto cached = libPathCache.constFind(libName);
    if (cached != libPathCache.cend())
        return *cached;
    QString dir = sink.resolveLibPath(libName, QString());
    if (dir.isEmpty() || !OaLibFs::existLib(dir))
        dir.clear();
    libPathCache.insert(libName, dir);
    return dir;
}

// Takes the first technology in the library's chain that has a nonzero count of database units for
// the view type. Both results are divided by that count: 2000 per micron gives 0.0005 user units
// and 5e-10 metres for one database unit. Without such an entry, the defaults give 0.001 and 1e-9.
OaCellReader::Units OaCellReader::unitsOf(const QString& libPath, const QString& view)
{
    const QString viewType = OaReaderCommon::viewTypeFromViewName(view);
    const QString key = libPath + QLatin1Char('\n') + viewType;
    const auto cached = unitsCache.constFind(key);
    if (cached != unitsCache.cend())
        return *cached;
    unsigned int dbu = 0;
    unsigned char userUnit = 0;
    double metersPerUserUnit = 0.000001;
    for (const oa::OaDatabase* tech : libraryTechnology(libPath).databases)
        if (tech->techDbuForViewType(viewType, &dbu, &userUnit) && dbu != 0) {
            metersPerUserUnit = OaReaderCommon::userUnitMeters(userUnit);
            break;
        }
    if (dbu == 0)
        dbu = 1000; // without a technology: 1000 database units per micron
    const Units units{1.0 / dbu, metersPerUserUnit / dbu};
    unitsCache.insert(key, units);
    return units;
}

// Null both when there is no tech.db and when it does not load; the reason is not passed on.
const oa::OaDatabase* OaCellReader::technologyOf(const QString& libPath)
{
    const QString file = OaLibFs::techDbPath(libPath);
    return file.isEmpty() ? nullptr : technologyFile(file);
}

// Goes by index because the list grows during the walk: references are appended and visited in
// turn. A cycle ends because technologyFile gives the same pointer for the same file: if A
// references B and B references A, A is found in the list and not added again.
OaCellReader::TechnologyChain OaCellReader::technologyChain(const oa::OaDatabase* technology)
{
    TechnologyChain chain;
    if (technology)
        chain.databases << technology;
    // References of references count too; each technology once.
    for (qsizetype i = 0; i < chain.databases.size(); ++i)
        for (const QString& name : chain.databases[i]->techReferences()) {
            if (chain.missing.contains(name))
                continue;
            const QString dir = sink.resolveLibPath(name, QString());
            const QString file = dir.isEmpty() ? QString() : OaLibFs::techDbPath(dir);
            const oa::OaDatabase* referenced = file.isEmpty() ? nullptr : technologyFile(file);
            if (!referenced)
                chain.missing << name;
            else if (!chain.databases.contains(referenced))
                chain.databases << referenced;
        }
    return chain;
}

OaCellReader::TechnologyChain OaCellReader::libraryTechnology(const QString& libPath)
{
    auto cached = technologyByLibrary.constFind(libPath);
    if (cached == technologyByLibrary.cend())
        cached = technologyByLibrary.insert(libPath, findLibraryTechnology(libPath));
    return *cached;
}

// Gives three results that callers can tell apart: a chain, when the library's own or the named
// tech.db loads; both lists empty, when no other library is named; and a name in `missing` alone,
// when the named library yields nothing. loadVias chooses its error by this. An own tech.db that
// does not load is treated like an absent one.
OaCellReader::TechnologyChain OaCellReader::findLibraryTechnology(const QString& libPath)
{
    if (const oa::OaDatabase* own = technologyOf(libPath))
        return technologyChain(own);
    const QString named = techLibNameOf(libPath);
    if (named.isEmpty())
        return {};
    const QString dir = sink.resolveLibPath(named, QString());
    const QString file = dir.isEmpty() ? QString() : OaLibFs::techDbPath(dir);
    const oa::OaDatabase* tech = file.isEmpty() ? nullptr : technologyFile(file);
    return tech ? technologyChain(tech) : TechnologyChain{{}, {named}};
}

void OaCellReader::reportMissingTechnologies(const QString& libPath, const QStringList& missing)
{
    for (const QString& name : missing)
        if (!reportedMissingTechnologies.contains(name)) {
            reportedMissingTechnologies.insert(name);
            sink.reportError(QObject::tr("referenced technology not found: %1").arg(name), 1,
                             OaLibFs::libraryNameFromPath(libPath));
        }
}

// A failure is cached with its text, so the kept files are asked once for a file that does not
// load. The pointer returned belongs to the cache entry; callers do not own it.
const oa::OaDatabase* OaCellReader::technologyFile(const QString& file, QString* error)
{
    auto cached = techCache.constFind(file);
    if (cached == techCache.cend())
        cached = techCache.insert(file, keptFiles.technology(file));
    if (error)
        *error = cached->error;
    return cached->database.get();
}

int OaCellReader::clampLayer(quint32 layer) const
{
    return KorvaneText::clampLayer(layer, settings.layerMax);
}

int OaCellReader::clampDatatype(quint32 datatype) const
{
    return KorvaneText::clampLayer(datatype, settings.datatypeMax);
}

void OaCellReader::sendShape(const oa::ShapeView& shape)
{
    // A shape whose geometry could not be decoded is reported, never drawn as something else.
    if (const QString& decodeError = shape.decodeError(); Q_UNLIKELY(!decodeError.isEmpty())) {
        reportUndecodedShape(decodeError);
        return;
    }
    const int layer = clampLayer(shape.layer());
    const int datatype = clampDatatype(shape.purpose());
    if (shape.subType() == 8) { // rectangle
        const oa::ObjBox& box = shape.bbox();
        sink.addBox(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, layer, datatype);
    } else {
        sendDrawnShape(shape, layer, datatype);
    }
}

void OaCellReader::reportUndecodedShape(const QString& decodeError)
{
    sink.reportError(QObject::tr("shape not decoded"), 1, decodeError);
}

// Open curves go out as paths, closed ones as polygons, dots as boxes. `outline` is one buffer
// refilled from shape to shape, so each result is handed to the sink at once and not kept here.
void OaCellReader::sendDrawnShape(const oa::ShapeView& shape, int layer, int datatype)
{
    const oa::ObjBox& box = shape.bbox();
    switch (shape.subType()) {
    case 0: // arc
    case 4: // line
        sink.addPath(shapeOutline(shape, outline), layer, datatype, 0, 0, 0, 0);
        break;
    case 1: // donut
    case 3: // ellipse
    case 7: // polygon
        sink.addPolygon(shapeOutline(shape, outline), layer, datatype);
        break;
    case 2: // dot
        sink.addBox(box.x1, box.y1, KorvaneText::boxSide(box.x1, box.x2), KorvaneText::boxSide(box.y1, box.y2),
                    layer, datatype);
        break;
    case 5: // path
    case 6: // path segment
        // A stored width counts even when it is 0, and a positive one counts even without the
        // flag; a path with neither has its width derived from its box.
        sink.addPath(shapeOutline(shape, outline), layer, datatype,
                     shape.hasWidth() || shape.width() > 0 ? int(shape.width()) : derivedPathWidth(shape),
                     pathCaps(shape.pathStyle()), shape.beginExt(), shape.endExt());
        break;
    default:
        // With 0 to 7 handled above and 8 in sendShape, this takes sub-types 9 to 15. Higher ones
        // are not drawn and show up in the debug output alone.
        if (shape.subType() <= 15) { // texts, evaluated texts and text displays
            // The text is made first, so that the stores that fill it are done
            // when the sink moves it on with one wide load.
            QString text = shape.text(sentTexts);
            const QPoint origin = toPoint(shape.origin());
            // Alignments 0 to 8 are translated; a missing or larger one is sent as -1.
            const int presentation =
                shape.hasAlignment() && shape.alignment() <= 8 ? OaReaderCommon::textPresentation(shape.alignment()) : -1;
            sink.addText(std::move(text), origin, shape.height(), layer, datatype, presentation,
                         OaReaderCommon::orientToTrans(shape.orientation()));
        } else if (settings.debug) {
            std::printf("oadirect unsupported shape subtype %u\n", unsigned(shape.subType()));
        }
        break;
    }
}

// Takes the named properties of owner row 0 of the block type as the cell's own data; those of
// shapes are sent by sendDesign along with their shapes.
void OaCellReader::loadBlockProps(const oa::OaDatabase& database)
{
    for (const oa::PropRecord& prop : database.props())
        if (prop.ownerType == kBlockOwner && prop.ownerIndex == 0 && !database.text(prop.name).isEmpty())
            sink.addCellData(database.text(prop.name), database.text(prop.value));
}

// Sends pins first, then the terminals whose names have not been sent yet. A pin goes by its
// terminal's formatted name when that terminal is valid and named, else by its own name, so two
// pins of one such terminal reach Korvane as one.
void OaCellReader::sendPins(const QList<oa::PinRecord>& pins, const QList<oa::TermRecord>& terms,
                            const oa::RecordTexts& texts)
{
    // Keyed by the terminal's id: a pin whose term is 0 finds the entry with index 1.
    QHash<unsigned, QString> termNames;
    for (const oa::TermRecord& term : terms)
        if (const QString& name = texts.text(term.name); term.valid && !name.isEmpty())
            termNames.insert(term.index, OaReaderCommon::formatNetName(name));
    // Each name reaches Korvane once per cell, as sent.
    QSet<QString> sent;
    const auto send = [&](const QString& name) {
        if (!sent.contains(name)) {
            sent.insert(name);
            sink.addPin(name);
        }
    };
    for (const oa::PinRecord& pin : pins) {
        // The pin is passed over, but its terminal can still be sent by the last loop.
        if (pin.name.isEmpty())
            continue;
        // A pin's terminal reference is the terminal's row; its id is one more.
        const auto term = pin.term == oa::kNoRef ? termNames.cend() : termNames.constFind(pin.term + 1);
        send(term != termNames.cend() ? *term : pin.name);
    }
    for (const oa::TermRecord& term : terms)
        if (const QString& name = texts.text(term.name); term.valid && !name.isEmpty())
            send(OaReaderCommon::formatNetName(name));
}

void OaCellReader::loadPrBoundary(const oa::OaDatabase& database)
{
    if (!database.hasPrBoundary())
        return;
    const QList<oa::ObjPoint> points = oa::boundaryPolygon(database.prBoundary());
    if (points.isEmpty())
        return;
    const QPolygon polygon = OaReaderCommon::toPolygon(points);
    sink.prBoundary(polygon);
    if (sink.settings().debug)
        std::printf("oadirect prBoundary %d points\n", int(polygon.size()));
}

// The lists run in parallel, so types[i] and values[i] describe the same parameter. If one of the
// pointers is null, nothing is converted. A bool of "true" becomes a list "true false"; another
// value becomes "false true".
void OaCellReader::getParameter(const QString& libPath, const QString& cell, const QString& view, QStringList* names,
                                QStringList* types, QStringList* values)
{
    OaReaderCommon::designDefaultParams(libPath, cell, view, names, types, values);
    if (!names || !types || !values)
        return;
    // Korvane's parameter form edits floats as doubles and a boolean as a
    // list: the current value first, then the choice Korvane offers.
    for (qsizetype i = 0; i < types->size(); ++i) {
        QString& type = (*types)[i];
        if (type == QLatin1String("float")) {
            type = QStringLiteral("double");
        } else if (type == QLatin1String("bool")) {
            type = QStringLiteral("list");
            QString& value = (*values)[i];
            value = value == QLatin1String("true") ? QStringLiteral("true false") : QStringLiteral("false true");
        }
    }
}

// Works apart from the read's caches and the kept files: the view is looked up and loaded anew for
// each dump.
QString OaCellReader::viewDump(const QString& libPath, const QString& cell, const QString& view)
{
    const QString file = OaLibFs::viewFile(libPath, cell, view);
    if (file.isEmpty())
        return {};
    oa::OaDatabase database;
    if (!database.load(file))
        return database.error();
    oa::DumpOptions options;
    options.includeToc = true;
    options.includeStrings = true;
    options.includeTables = true;
    return database.dumpText(options);
}
