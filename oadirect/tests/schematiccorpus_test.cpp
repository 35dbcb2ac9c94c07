// Every schematic and symbol view of the real corpus through the plug-in as
// Korvane loads it: opened as a schematic, schematics as netlists, symbols as
// components; a summary of what came through is printed.
#include "oaPlugInCore.h"
#include "pluginhandle.h"
#include "schematicreplay.h"
#include "signalrecorder.h"

#include "shareddata.h"
#include "testdirs.h"

#include <QDirIterator>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

int countOf(const QStringList& sent, const char* signal)
{
    const QString prefix = QString::fromLatin1(signal) + QLatin1Char('(');
    return int(std::count_if(sent.begin(), sent.end(), [&](const QString& line) { return line.startsWith(prefix); }));
}

// Node numbers run from 1 without gaps; every device's terminals are on
// nodes sent before it, one node per terminal.
void checkNetlist(const QStringList& sent, const std::string& where)
{
    static const QRegularExpression node(QStringLiteral("^netlistAddNode\\(\".*\", (\\d+), (true|false)\\)$"));
    static const QRegularExpression device(
        QStringLiteral("^netlistAddDevice\\(\".*\", \".*\", \\[(.*)\\], \\[([\\d, ]*)\\], \\[.*\\], \\[.*\\]\\)$"));
    int nodes = 0;
    for (const QString& line : sent) {
        if (const QRegularExpressionMatch m = node.match(line); m.hasMatch()) {
            ASSERT_EQ(m.captured(1).toInt(), ++nodes) << where << ' ' << line.toStdString();
        } else if (const QRegularExpressionMatch d = device.match(line); d.hasMatch()) {
            const QStringList numbers = d.captured(2).split(QStringLiteral(", "), Qt::SkipEmptyParts);
            EXPECT_EQ(numbers.size(), d.captured(1).isEmpty() ? 0 : d.captured(1).count(QStringLiteral("\", \"")) + 1)
                << where << ' ' << line.toStdString();
            for (const QString& number : numbers)
                ASSERT_TRUE(number.toInt() >= 1 && number.toInt() <= nodes) << where << ' ' << line.toStdString();
        } else {
            ADD_FAILURE() << where << " sends " << line.toStdString();
        }
    }
}

} // namespace

TEST(OaSchematicCorpus, EverySchematicNetlistAndComponentOpens)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    QString defs;
    QDirIterator it(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = QFileInfo(it.next()).absolutePath();
        defs += QStringLiteral("DEFINE %1 %2\n").arg(QFileInfo(dir).fileName(), dir);
    }
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), defs);

    kvhost::PluginHandle handle;
    QString error;
    ASSERT_TRUE(handle.load(QStringLiteral("oadirect"), &error)) << error.toStdString();
    QPointer<QObject> root = handle.root();
    oaPlugInCore* core = handle.as<oaPlugInCore>();
    kvhost::SignalRecorder recorder;
    recorder.attach(root);
    auto run = [&](const std::function<void()>& operation) {
        recorder.clear();
        operation();
        return recorder.transcript();
    };

    std::map<std::string, int> totals;
    for (const QString& lib : core->getLibs())
        for (const QString& cell : core->getCellNames(lib))
            for (const QString& view : core->getViewNames(lib, cell)) {
                const QString type = core->getViewType(lib, cell, view);
                if (type != QLatin1String("schematic") && type != QLatin1String("schematicSymbol"))
                    continue;
                const std::string where = (lib + QLatin1Char('/') + cell + QLatin1Char('/') + view).toStdString();
                const QStringList schematic = run([&] { core->openSchematic(lib, cell, view, QString()); });
                EXPECT_EQ(countOf(schematic, "reportError"), 0) << where << ": " << schematic.filter(QStringLiteral("reportError")).join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(countOf(schematic, "setDataString"), countOf(schematic, "addPlacement")) << where;
                ++totals[type == QLatin1String("schematic") ? "schematics" : "symbols"];
                for (const char* signal : {"addPlacement", "upgradeToVectorPlacement", "setVectorPlacementConnection", "addWire",
                                           "addBus", "addWireDot", "addWireLabel", "addPort", "addText", "addRect"})
                    totals[signal] += countOf(schematic, signal);

                if (type == QLatin1String("schematic")) {
                    const QStringList netlist = run([&] { core->loadNetlist(lib, cell, view); });
                    checkNetlist(netlist, where);
                    EXPECT_EQ(countOf(netlist, "netlistAddDevice"), countOf(schematic, "addPlacement")) << where;
                    totals["netlistAddNode"] += countOf(netlist, "netlistAddNode");
                    totals["netlistAddDevice"] += countOf(netlist, "netlistAddDevice");
                } else {
                    const QString device = view == QLatin1String("symbol") ? cell : view + QLatin1Char('@') + cell;
                    const QStringList component = run([&] { core->loadComponent(device, lib); });
                    EXPECT_EQ(countOf(component, "reportError"), 0) << where;
                    EXPECT_EQ(component.filter(QRegularExpression(QStringLiteral("^compData\\(.*, 9\\)$"))).size(), 1) << where;
                    EXPECT_GE(countOf(component, "compOffset"), 1) << where << ": the symbol's drawing";
                    for (const char* signal : {"compPort", "compData", "compPolygon", "compPolyline", "compText"})
                        totals[signal] += countOf(component, signal);
                }
            }
    // What the corpus holds comes through. Its instance terminals name no
    // instance but a few, and those are of masters outside the corpus, so
    // placements come without connections; its junction dots are ellipses.
    EXPECT_GT(totals["schematics"], 130);
    EXPECT_GT(totals["symbols"], 130);
    for (const char* kind : {"addPlacement", "upgradeToVectorPlacement", "addWire", "addWireLabel", "addPort", "addText",
                             "netlistAddNode", "netlistAddDevice", "compPort", "compData", "compPolygon", "compText"})
        EXPECT_GT(totals[kind], 0) << kind;
    for (const auto& [kind, count] : totals)
        std::printf("%-32s %d\n", kind.c_str(), count);
    delete root.data();
}

// Every corpus schematic and symbol, saved into a new library as Korvane saves
// what it read, reads the same, but for what the save calls cannot carry.
TEST(OaSchematicCorpus, SavedAgainReadsTheSame)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    QString defs;
    QDirIterator it(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = QFileInfo(it.next()).absolutePath();
        defs += QStringLiteral("DEFINE %1 %2\n").arg(QFileInfo(dir).fileName(), dir);
    }
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), defs);

    kvhost::PluginHandle handle;
    QString error;
    ASSERT_TRUE(handle.load(QStringLiteral("oadirect"), &error)) << error.toStdString();
    QPointer<QObject> root = handle.root();
    oaPlugInCore* core = handle.as<oaPlugInCore>();
    ASSERT_TRUE(core->checkLib(QStringLiteral("copies"), scope.path(QStringLiteral("copies")), true));
    kvhost::SignalRecorder recorder;
    recorder.attach(root);

    // Arcs and cell data have no save call; a text without height is saved
    // with Korvane's default height; texts go to one layer, where a text
    // repeating another's string at its place is read once.
    static const QRegularExpression noHeight(QStringLiteral("^(addText\\(.*), 0\\)$"));
    static const QRegularExpression textPlace(QStringLiteral("^addText\\((\\(.*\\)), \".*\", (\".*\"), \\d+, \\d+\\)$"));
    auto carried = [](QStringList sent) {
        QSet<QString> places;
        sent.removeIf([&](const QString& line) {
            if (line.startsWith(QLatin1String("addArc(")) || line.startsWith(QLatin1String("addCellData(")))
                return true;
            const QRegularExpressionMatch text = textPlace.match(line);
            if (!text.hasMatch())
                return false;
            const QString place = text.captured(1) + text.captured(2);
            const bool repeated = places.contains(place);
            places.insert(place);
            return repeated;
        });
        for (QString& line : sent)
            line.replace(noHeight, QStringLiteral("\\1, 12)"));
        return sent;
    };
    int views = 0;
    for (const QString& lib : core->getLibs())
        for (const QString& cell : core->getCellNames(lib))
            for (const QString& view : core->getViewNames(lib, cell)) {
                const QString type = core->getViewType(lib, cell, view);
                if (type != QLatin1String("schematic") && type != QLatin1String("schematicSymbol"))
                    continue;
                const std::string where = (lib + QLatin1Char('/') + cell + QLatin1Char('/') + view).toStdString();
                const QString copy = lib + QLatin1Char('.') + cell; // one cell per corpus view
                recorder.clear();
                SchematicReplay replay(root);
                core->openSchematic(lib, cell, view, QString());
                const QStringList first = carried(recorder.transcript());
                replay.saveInto(core, QStringLiteral("copies"), copy, view, type == QLatin1String("schematicSymbol"));
                recorder.clear();
                core->openSchematic(QStringLiteral("copies"), copy, view, QString());
                EXPECT_EQ(recorder.transcript().join(QLatin1Char('\n')).toStdString(), first.join(QLatin1Char('\n')).toStdString()) << where;
                ++views;
            }
    EXPECT_GT(views, 270);
    delete root.data();
}
