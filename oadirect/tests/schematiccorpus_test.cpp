// Every schematic and symbol view of the real corpus through the plug-in as
// Korvane loads it: opened as a schematic, schematics as netlists, symbols as
// components; a summary of what came through is printed.
#include "oaPlugInCore.h"
#include "pluginhandle.h"
#include "schematicreplay.h"
#include "signalrecorder.h"

#include "shareddata.h"
#include "testdirs.h"

#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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

// The plug-in as Korvane loads it, every corpus library defined in a scratch
// lib.defs, its signals recorded.
class OaSchematicCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE_OA_CORPUS(corpus);
        defineCorpusLibraries(corpus, scope.home());
        QString error;
        ASSERT_TRUE(handle.load(QStringLiteral("oadirect"), &error)) << error.toStdString();
        root = handle.root();
        core = handle.as<oaPlugInCore>();
        recorder.attach(root);
    }
    void TearDown() override { delete root.data(); }

    // Calls `visit` for every schematic and symbol view the plug-in lists;
    // `where` names the view for messages.
    void forEachSchematicView(const std::function<void(const QString& lib, const QString& cell, const QString& view,
                                                       bool symbol, const std::string& where)>& visit)
    {
        for (const QString& lib : core->getLibs())
            for (const QString& cell : core->getCellNames(lib))
                for (const QString& view : core->getViewNames(lib, cell)) {
                    const QString type = core->getViewType(lib, cell, view);
                    if (type != QLatin1String("schematic") && type != QLatin1String("schematicSymbol"))
                        continue;
                    visit(lib, cell, view, type == QLatin1String("schematicSymbol"),
                          (lib + QLatin1Char('/') + cell + QLatin1Char('/') + view).toStdString());
                }
    }

    ScopedHome scope;
    kvhost::PluginHandle handle;
    QPointer<QObject> root;
    oaPlugInCore* core = nullptr;
    kvhost::SignalRecorder recorder;
};

} // namespace

TEST_F(OaSchematicCorpus, EverySchematicNetlistAndComponentOpens)
{
    auto run = [&](const std::function<void()>& operation) {
        recorder.clear();
        operation();
        return recorder.transcript();
    };

    std::map<std::string, int> totals;
    forEachSchematicView([&](const QString& lib, const QString& cell, const QString& view, bool symbol,
                             const std::string& where) {
        const QStringList schematic = run([&] { core->openSchematic(lib, cell, view, QString()); });
        EXPECT_EQ(countOf(schematic, "reportError"), 0) << where << ": " << schematic.filter(QStringLiteral("reportError")).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(countOf(schematic, "setDataString"), countOf(schematic, "addPlacement")) << where;
        ++totals[symbol ? "symbols" : "schematics"];
        for (const char* signal : {"addPlacement", "upgradeToVectorPlacement", "setVectorPlacementConnection", "addWire",
                                   "addBus", "addWireDot", "addWireLabel", "addPort", "addText", "addRect"})
            totals[signal] += countOf(schematic, signal);

        if (!symbol) {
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
    });
    // What the corpus holds comes through, placements with their
    // connections, junction dots among the wires.
    EXPECT_GT(totals["schematics"], 130);
    EXPECT_GT(totals["symbols"], 130);
    for (const char* kind : {"addPlacement", "upgradeToVectorPlacement", "setVectorPlacementConnection", "addWire",
                             "addWireDot", "addWireLabel", "addPort", "addText",
                             "netlistAddNode", "netlistAddDevice", "compPort", "compData", "compPolygon", "compText"})
        EXPECT_GT(totals[kind], 0) << kind;
    for (const auto& [kind, count] : totals)
        std::printf("%-32s %d\n", kind.c_str(), count);
}

// Every corpus schematic and symbol, saved into a new library as Korvane saves
// what it read, reads the same, but for what the save calls cannot carry.
TEST_F(OaSchematicCorpus, SavedAgainReadsTheSame)
{
    ASSERT_TRUE(core->checkLib(QStringLiteral("copies"), scope.path(QStringLiteral("copies")), true));

    // Arcs and cell data have no save call; a text without height is saved
    // with Korvane's default height.
    static const QRegularExpression noHeight(QStringLiteral("^(addText\\(.*), 0\\)$"));
    auto carried = [](QStringList sent) {
        sent.removeIf([&](const QString& line) {
            return line.startsWith(QLatin1String("addArc(")) || line.startsWith(QLatin1String("addCellData("));
        });
        for (QString& line : sent)
            line.replace(noHeight, QStringLiteral("\\1, 12)"));
        return sent;
    };
    int views = 0;
    forEachSchematicView([&](const QString& lib, const QString& cell, const QString& view, bool symbol,
                             const std::string& where) {
        const QString copy = lib + QLatin1Char('.') + cell; // one cell per corpus view
        recorder.clear();
        SchematicReplay replay(root);
        core->openSchematic(lib, cell, view, QString());
        const QStringList first = carried(recorder.transcript());
        replay.saveInto(core, QStringLiteral("copies"), copy, view, symbol);
        recorder.clear();
        core->openSchematic(QStringLiteral("copies"), copy, view, QString());
        const QStringList again = recorder.transcript();
        EXPECT_EQ(again.join(QLatin1Char('\n')).toStdString(), first.join(QLatin1Char('\n')).toStdString()) << where;
        ++views;
    });
    EXPECT_GT(views, 270);
}
