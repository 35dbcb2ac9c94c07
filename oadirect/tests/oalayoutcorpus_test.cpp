// Every layout view of the real corpus read through the plug-in object, with a
// Korvane that checks the protocol as the signals come: cells nest and end,
// each master is sent once before its first reference or answered present,
// every cell's shapes are the ones its file holds, every instance and via is
// placed or reported, and only the reports the reader is meant to make come.
// Then each view saved again as Korvane saves what it holds, and reopened.
#include "layoutstore.h"
#include "layouttest.h"

#include "oadatabase.h"
#include "oalibfs.h"
#include "oareadercommon.h"
#include "shareddata.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// What a read sent for one cell, with the cell innermost.
struct SentCell {
    QString lib, cell, view;
    int shapes = 0;
    int placements = 0;
    QMap<QString, int> reports; // level-1 reports about its instances and vias
};

bool isStandardViaReport(const QString& message)
{
    return message.startsWith(QLatin1String("tech.db required for standard via "))
           || message.startsWith(QLatin1String("std via definition not found: "))
           || message.startsWith(QLatin1String("standard via "));
}

bool isMissingTechnologyReport(const QString& message)
{
    return message.startsWith(QLatin1String("referenced technology not found: "));
}

// A report without the name it carries.
QString reportKind(const QString& message)
{
    if (isStandardViaReport(message))
        return message.section(QLatin1Char(' '), 0, message.startsWith(QLatin1String("standard")) ? 1 : 4);
    if (isMissingTechnologyReport(message))
        return message.section(QLatin1Char(' '), 0, 3);
    return message;
}

// A library whose technology (its own tech.db, else the library its data.dm
// names) is missing, or has no via definitions of its own and references one
// that is: its standard vias are covered by one report a read naming that
// technology.
bool viasLeftToMissingTechnology(const QString& libDir, oaNativePlugInMain& plugin)
{
    const auto techDbOf = [&](const QString& lib) {
        const QString dir = plugin.getLibPath(lib);
        return dir.isEmpty() ? QString() : OaLibFs::techDbPath(dir);
    };
    QString file = OaLibFs::techDbPath(libDir);
    if (file.isEmpty()) {
        QHash<QString, QString> props;
        QString error;
        OaReaderCommon::loadDmProps(QDir(libDir).filePath(QStringLiteral("data.dm")), props, error);
        const QString named = props.value(QStringLiteral("techLibName")).remove(QLatin1Char('"')).trimmed();
        if (named.isEmpty())
            return false;
        file = techDbOf(named);
        if (file.isEmpty())
            return true;
    }
    oa::OaDatabase tech;
    if (!tech.load(file) || !tech.techStdViaDefs().isEmpty())
        return false;
    const QStringList references = tech.techReferences();
    return std::any_of(references.cbegin(), references.cend(),
                       [&](const QString& name) { return techDbOf(name).isEmpty(); });
}

// Korvane, checking. One per view: it holds nothing at the start.
class CheckingKorvane {
public:
    explicit CheckingKorvane(oaNativePlugInMain& plugin)
        : plugin(plugin)
    {
        recorder.setRecording(false);
        recorder.attach(&plugin);
        const auto on = [this](const char* name, kvhost::SignalRecorder::Hook hook) {
            recorder.onSignal(QString::fromLatin1(name), std::move(hook));
        };
        on("addCell", [this](const QVariantList& a) {
            const QString name = a.value(0).toString();
            if (held.contains(name))
                problems << QStringLiteral("%1 sent twice").arg(name);
            held.insert(name);
            open << name;
            order << name;
            cells[name];
        });
        on("addCellNumData", [this](const QVariantList& a) {
            if (open.isEmpty())
                return;
            SentCell& c = cells[open.last()];
            (a.value(0).toInt() == 1 ? c.lib : a.value(0).toInt() == 3 ? c.cell : c.view) = a.value(1).toString();
        });
        on("endCell", [this](const QVariantList&) {
            if (open.isEmpty())
                problems << QStringLiteral("endCell without a cell");
            else
                open.removeLast();
        });
        for (const char* shape : {"addBox", "addPath", "addPolygon", "addText"})
            on(shape, [this, shape](const QVariantList&) {
                if (open.isEmpty())
                    problems << QStringLiteral("%1 outside a cell").arg(QLatin1String(shape));
                else
                    ++cells[open.last()].shapes;
            });
        for (const char* placement : {"addCellRef", "addCellRefArray"})
            on(placement, [this](const QVariantList& a) {
                const QString master = a.value(0).toString();
                if (!held.contains(master))
                    problems << QStringLiteral("%1 placed before it was sent").arg(master);
                if (open.isEmpty())
                    problems << QStringLiteral("%1 placed outside a cell").arg(master);
                else
                    ++cells[open.last()].placements;
                ++(cells.value(master).lib.isEmpty() && !variants.contains(master) ? vias : instances);
            });
        on("existCell", [this](const QVariantList& a) { this->plugin.setBool(held.contains(a.value(0).toString())); });
        on("pcellPluginMissing", [this](const QVariantList& a) {
            if (!OaReaderCommon::isExternalPcellEvaluator(a.value(2).toString()))
                problems << QStringLiteral("pcell %1 left to Korvane with evaluator %2").arg(a.value(0).toString(), a.value(2).toString());
            held.insert(a.value(0).toString());
            variants.insert(a.value(0).toString());
        });
        on("reportError", [this](const QVariantList& a) {
            const QString message = a.value(0).toString();
            reports[reportKind(message)]++;
            if (message == QLatin1String("library not found"))
                missingLibraries << a.value(2).toString();
            if (a.value(1).toInt() == 1 && !open.isEmpty())
                cells[open.last()].reports[message]++;
        });
        on("setCurrentCell", [this](const QVariantList& a) { current << a.value(0).toString(); });
    }

    oaNativePlugInMain& plugin;
    kvhost::SignalRecorder recorder;
    QStringList missingLibraries; // as "library not found" named them, in order
    QSet<QString> held, variants;
    QStringList open, order, current, problems;
    QHash<QString, SentCell> cells;
    QMap<QString, int> reports;
    int instances = 0, vias = 0;
};

// The reader's own view of a design file, loaded once for the whole test.
struct Design {
    bool loaded = false;
    int shapes = 0;
    oa::InstanceList instances;
    QList<oa::ViaRecord> vias;
};

class DesignCache {
public:
    const Design& design(const QString& file)
    {
        auto it = m_designs.find(file);
        if (it != m_designs.end())
            return *it;
        Design d;
        oa::OaDatabase db;
        QString error;
        if (OaReaderCommon::loadDesignDb(file, db, error)) {
            d.loaded = true;
            for (const oa::ShapeView s : db.shapes())
                d.shapes += s.subType() <= 15 ? 1 : 0;
            d.instances = db.instances();
            d.vias = db.vias();
        }
        return *m_designs.insert(file, d);
    }

private:
    QHash<QString, Design> m_designs;
};

QString primaryFile(const QString& libDir, const QString& cell, const QString& view)
{
    return libDir.isEmpty() ? QString() : OaLibFs::viewFile(libDir, cell, view);
}

// What the reader must do with each instance and via of a sent cell: a
// number of placements, and the reports it makes instead.
struct Expected {
    int placements = 0;
    QMap<QString, int> reports;      // besides "library not found", which comes once a read
    QSet<QString> missingLibraries;
    int standardVias = 0; // each placed or reported, depending on its definition
};

Expected expectedFor(const Design& design, const QString& libDir, oaNativePlugInMain& plugin)
{
    Expected e;
    const auto libDirOf = [&](const QString& lib) {
        if (lib.isEmpty())
            return libDir;
        const QString dir = plugin.getLibPath(lib);
        return OaLibFs::existLib(dir) ? dir : QString();
    };
    for (const oa::InstanceView inst : design.instances) {
        const QString dir = libDirOf(inst.libName());
        if (inst.viewName() == QLatin1String("KorvaneComponent"))
            ++e.reports[QStringLiteral("schematic devices cannot be loaded into layout window")];
        else if (dir.isEmpty())
            e.missingLibraries << inst.libName();
        else if (primaryFile(dir, inst.cellName(), inst.viewName()).isEmpty())
            ++e.reports[QStringLiteral("cell not found")];
        else if (inst.isArray() && inst.subType() != 0)
            e.placements += int(inst.rows() * inst.cols());
        else
            ++e.placements;
    }
    for (const oa::ViaRecord& via : design.vias) {
        if (!via.decodeError.isEmpty())
            ++e.reports[QStringLiteral("via not decoded")];
        else if (!via.libName.isEmpty() && !via.cellName.isEmpty() && !via.viewName.isEmpty()) {
            const QString dir = libDirOf(via.libName);
            if (dir.isEmpty())
                e.missingLibraries << via.libName;
            else if (primaryFile(dir, via.cellName, via.viewName).isEmpty())
                ++e.reports[QStringLiteral("via master not found")];
            else
                ++e.placements;
        } else if (!via.viaDefName.isEmpty()) {
            ++e.standardVias;
        }
    }
    return e;
}

// Every layout view of the libraries the plug-in knows, as lib, cell, view.
QList<QStringList> layoutViews(oaNativePlugInMain& plugin)
{
    QList<QStringList> views;
    for (const QString& lib : plugin.getLibs())
        for (const QString& cell : plugin.getCellNames(lib))
            for (const QString& view : plugin.getViewNames(lib, cell))
                if (plugin.getViewType(lib, cell, view) == QLatin1String("maskLayout"))
                    views << QStringList{lib, cell, view};
    return views;
}

} // namespace

TEST(OaLayoutCorpus, OpensEveryLayoutViewAsKorvaneExpects)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    defineCorpusLibraries(corpus, scope.home());
    oaNativePlugInMain plugin;
    const QList<QStringList> views = layoutViews(plugin);
    ASSERT_GT(views.size(), 100);

    DesignCache designs;
    int cellCount = 0, shapeCount = 0, instanceCount = 0, viaCount = 0, variantCount = 0;
    QMap<QString, int> reports;
    for (const QStringList& view : views) {
        const QString where = view.join(QLatin1Char('/'));
        CheckingKorvane korvane(plugin);
        plugin.openLayout(view[0], view[1], view[2], QString());
        QStringList& problems = korvane.problems;
        if (!korvane.open.isEmpty())
            problems << QStringLiteral("cells not ended: %1").arg(korvane.open.join(QLatin1String(", ")));
        // The top cell, or the variant a view that is a pcell makes.
        const QString top = !korvane.order.isEmpty() ? korvane.order[0]
                            : korvane.variants.size() == 1 ? *korvane.variants.cbegin() : QString();
        if (korvane.current != QStringList{top})
            problems << QStringLiteral("current cell(s) %1, top %2").arg(korvane.current.join(QLatin1Char(' ')), top);
        if (korvane.reports.contains(QStringLiteral("Aborted.")))
            problems << QStringLiteral("aborted");

        QSet<QString> missingLibraries; // of every cell sent
        for (const QString& name : korvane.order) {
            const SentCell& sent = korvane.cells[name];
            if (sent.lib.isEmpty())
                continue; // a standard via's cell, drawn from its definition
            const QString libDir = plugin.getLibPath(sent.lib);
            const Design& design = designs.design(primaryFile(libDir, sent.cell, sent.view));
            if (!design.loaded) {
                problems << QStringLiteral("%1: its file does not load here").arg(name);
                continue;
            }
            if (sent.shapes != design.shapes)
                problems << QStringLiteral("%1: %2 shapes sent, %3 in the file").arg(name).arg(sent.shapes).arg(design.shapes);
            const Expected expected = expectedFor(design, libDir, plugin);
            int standardViaReports = 0;
            QMap<QString, int> instanceReports;
            for (auto it = sent.reports.cbegin(); it != sent.reports.cend(); ++it)
                if (it.key() != QLatin1String("library not found") && !isMissingTechnologyReport(it.key()))
                    (isStandardViaReport(it.key()) ? standardViaReports : instanceReports[it.key()]) += it.value();
            missingLibraries += expected.missingLibraries;
            if (instanceReports != expected.reports)
                problems << QStringLiteral("%1: instance reports differ").arg(name);
            const int viasCovered = viasLeftToMissingTechnology(libDir, plugin) ? expected.standardVias : 0;
            if (sent.placements + standardViaReports + viasCovered != expected.placements + expected.standardVias)
                problems << QStringLiteral("%1: %2 placements and %3 via reports for %4 placeable instances and vias")
                                .arg(name).arg(sent.placements).arg(standardViaReports)
                                .arg(expected.placements + expected.standardVias);
            // Standard vias are drawn from the library's own technology.
            const bool hasTechnology = !OaLibFs::techDbPath(libDir).isEmpty();
            for (const QString& message : sent.reports.keys())
                if (isStandardViaReport(message)
                    && message.startsWith(QLatin1String("tech.db required")) == hasTechnology)
                    problems << QStringLiteral("%1: \"%2\" with%3 a tech.db").arg(name, message,
                                                                                hasTechnology ? QString() : QStringLiteral("out"));
        }
        // A missing library is named once a read, however many placements it has.
        if (QSet<QString>(korvane.missingLibraries.cbegin(), korvane.missingLibraries.cend()) != missingLibraries
            || korvane.missingLibraries.size() != missingLibraries.size())
            problems << QStringLiteral("missing libraries reported as %1").arg(korvane.missingLibraries.join(QLatin1Char(' ')));
        for (auto it = korvane.reports.cbegin(); it != korvane.reports.cend(); ++it) {
            static const QStringList expected = {
                QStringLiteral("No tech.db, map layer by number."), QStringLiteral("library not found"),
                QStringLiteral("cell not found"), QStringLiteral("via not decoded"),
                QStringLiteral("tech.db required for standard via"),
                QStringLiteral("std via definition not found:"), QStringLiteral("standard via"),
                QStringLiteral("referenced technology not found:")};
            if (!expected.contains(it.key()))
                problems << QStringLiteral("report \"%1\"").arg(it.key());
            reports[it.key()] += it.value();
        }
        EXPECT_TRUE(problems.isEmpty()) << where.toStdString() << ": " << problems.join(QLatin1String("; ")).toStdString();
        cellCount += korvane.order.size();
        for (const SentCell& sent : korvane.cells)
            shapeCount += sent.shapes;
        instanceCount += korvane.instances;
        viaCount += korvane.vias;
        variantCount += korvane.variants.size();
    }
    std::printf("%d layout views: %d cells, %d shapes, %d instances, %d vias, %d pcell variants left to Korvane\n",
                int(views.size()), cellCount, shapeCount, instanceCount, viaCount, variantCount);
    for (auto it = reports.cbegin(); it != reports.cend(); ++it)
        std::printf("  reports %-40s %d\n", qPrintable(it.key()), it.value());
    EXPECT_GT(viaCount, 0);
    EXPECT_GT(variantCount, 0);
}

namespace {

// A layout element as the save calls carry it: a text without a stored
// alignment is saved with the default one, a path's variable ends as flush
// ones, a pcell instance without its parameters (it reopens as the pcell's
// default variant); cells of `lib` placed from another library carry its name.
kvhost::oa::LayoutElement carried(kvhost::oa::LayoutElement e, const QString& lib)
{
    using kvhost::oa::LayoutElement;
    static const QRegularExpression variant(QStringLiteral("~[0-9a-f]{32}$"));
    if (e.kind == LayoutElement::Text && e.presentation == -1)
        e.presentation = 0;
    if (e.kind == LayoutElement::Path && e.caps == 4)
        e.caps = 0;
    if (e.kind >= LayoutElement::CellRef)
        e.text.replace(variant, QStringLiteral("~<parameters>"));
    e.text.replace(QLatin1Char('~') + lib, QString());
    e.pin.clear(); // pins are compared as the cell's list
    return e;
}

QString describe(const kvhost::oa::LayoutElement& e)
{
    QString points;
    for (const QPoint& p : e.points)
        points += QStringLiteral(" (%1,%2)").arg(p.x()).arg(p.y());
    return QStringLiteral("kind %1 layer %2/%3 points%4 width %5 caps %6 presentation %7 text \"%8\" trans \"%9\" "
                          "instance %10 origin %11,%12 array %13,%14 %15x%16")
        .arg(e.kind).arg(e.layer).arg(e.datatype).arg(points).arg(e.width).arg(e.caps).arg(e.presentation)
        .arg(e.text, e.transform, e.instance).arg(e.origin.x()).arg(e.origin.y()).arg(e.dx).arg(e.dy).arg(e.columns)
        .arg(e.rows);
}

// Empty when the two cells hold the same elements as the save calls carry
// them; otherwise the first that differs.
QString firstDifference(const kvhost::oa::LayoutCell& a, const kvhost::oa::LayoutCell& b, const QString& lib)
{
    for (qsizetype i = 0; i < qMax(a.elements.size(), b.elements.size()); ++i) {
        const QString x = i < a.elements.size() ? describe(carried(a.elements[i], lib)) : QStringLiteral("(none)");
        const QString y = i < b.elements.size() ? describe(carried(b.elements[i], lib)) : QStringLiteral("(none)");
        if (x != y)
            return QStringLiteral("element %1: %2, saved and reopened %3").arg(i).arg(x, y);
    }
    return {};
}

// The layer-purpose pairs a view file's shapes lie on, counted, as the dump
// writes them ("228/-1" for drawing); a reserved purpose by its code.
QMap<QString, int> shapePairs(const QString& file)
{
    QMap<QString, int> pairs;
    oa::OaDatabase db;
    if (!db.load(file))
        return pairs;
    for (const oa::ShapeView s : db.shapes()) {
        const QString purpose = s.reservedPurpose() ? QString::number(int(s.reservedCode()) - 21) : QString::number(s.purpose());
        ++pairs[QStringLiteral("%1/%2").arg(s.layer()).arg(purpose)];
    }
    return pairs;
}

} // namespace

// Korvane's "save as" of each view's top cell into another library, through
// the save calls, reopens to the same cell for what the save calls carry. A
// cell that places a standard via's cell cannot be saved: such a cell has no
// library, and the writer refuses a master without one (reported).
TEST(OaLayoutCorpus, SavesEveryLayoutViewAgainAsKorvaneDoes)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    defineCorpusLibraries(corpus, scope.home());
    const QString copyDir = scope.path(QStringLiteral("copy"));
    oaNativePlugInMain plugin;
    ASSERT_TRUE(plugin.checkLib(QStringLiteral("copy"), copyDir, true));
    const QList<QStringList> views = layoutViews(plugin);
    int same = 0, refused = 0, pairsCompared = 0;
    for (const QStringList& view : views) {
        if (view[0] == QLatin1String("copy"))
            continue;
        const std::string where = view.join(QLatin1Char('/')).toStdString();
        CheckingKorvane korvane(plugin);
        kvhost::oa::LayoutStore read;
        read.attach(&plugin);
        plugin.openLayout(view[0], view[1], view[2], QString());
        if (read.names().isEmpty())
            continue; // a pcell Korvane evaluates
        const kvhost::oa::LayoutCell top = *read.find(read.names().first());
        const bool placesViaCells = std::any_of(top.elements.cbegin(), top.elements.cend(), [&](const auto& e) {
            const kvhost::oa::LayoutCell* master = read.find(e.text);
            return e.kind >= kvhost::oa::LayoutElement::CellRef && master && master->lib.isEmpty();
        });
        korvane.reports.clear();
        saveLayoutCell(&plugin, read, top, QStringLiteral("copy"), top.cell, top.view);
        if (placesViaCells) {
            EXPECT_EQ(korvane.reports.value(QStringLiteral("Aborted.")), 1) << where;
            ++refused;
            continue;
        }
        EXPECT_TRUE(korvane.reports.isEmpty()) << where;

        CheckingKorvane again(plugin);
        kvhost::oa::LayoutStore reopened;
        reopened.attach(&plugin);
        plugin.openLayout(QStringLiteral("copy"), top.cell, top.view, QString());
        ASSERT_FALSE(reopened.names().isEmpty()) << where;
        const kvhost::oa::LayoutCell& copy = *reopened.find(reopened.names().first());
        const QString difference = firstDifference(top, copy, view[0]);
        EXPECT_EQ(difference.toStdString(), "") << where;
        EXPECT_EQ(QSet<QString>(top.pins.cbegin(), top.pins.cend()), QSet<QString>(copy.pins.cbegin(), copy.pins.cend()))
            << where;
        EXPECT_EQ(top.boundary, copy.boundary) << where;
        // Korvane's datatypes do not show the purposes: the files do. Drawing
        // stays drawing.
        const QMap<QString, int> pairs = shapePairs(primaryFile(plugin.getLibPath(view[0]), top.cell, top.view));
        const QMap<QString, int> pairsAgain = shapePairs(primaryFile(copyDir, top.cell, top.view));
        EXPECT_EQ(pairs.keys().join(QLatin1Char(' ')).toStdString(), pairsAgain.keys().join(QLatin1Char(' ')).toStdString())
            << where;
        pairsCompared += int(pairs.size());
        same += difference.isEmpty() ? 1 : 0;
    }
    std::printf("%d top cells saved again and reopened the same; %d refused (they place standard vias); "
                "%d layer-purpose pairs kept\n",
        same, refused, pairsCompared);
    EXPECT_GT(same, 50);
    EXPECT_GT(pairsCompared, 100);
}
