// A library's technology sent to Korvane: the layer map, and the layers
// imported as Korvane's layers and technology layers.
#include "linkedtest.h"
#include "oapluginmain.h"
#include "oatechlayers.h"
#include "signalrecorder.h"

namespace {

// Drives the plug-in's layer import against small libraries and compares what reaches Korvane,
// signal by signal and in order. The constructor makes and defines lib1 and bare, looks up lib1
// and attaches the recorder to the plug-in. Neither library has a technology until a test gives it
// one, through seedStack or directly. Tests call importLayer and init on the plug-in, but
// readLayer and openTech on the fixture's own layers object, whose signals land in the same
// transcript because it shares the plug-in's sink.
class TechLayers : public LinkedTest {
protected:
    TechLayers()
    {
        libDir = makeLibrary(QStringLiteral("lib1"));
        makeLibrary(QStringLiteral("bare"));
        defineLibraries({QStringLiteral("DEFINE lib1 ") + libDir, QStringLiteral("DEFINE bare bare")});
        lib = oaLib::find(oaConvert::toOaScalarName(QStringLiteral("lib1")));
        recorder.attach(&plugin);
    }

    // Works on the tech member, so that must be set first. The number identifies the layer in the
    // signals, while the mask only decides its place in the stack. The two cut layers leave the
    // direction at its default.
    oaPhysicalLayer* physical(const char* name, unsigned number, oaMaterialEnum material, unsigned mask,
                              oaPrefRoutingDirEnum dir = oacNotApplicablePrefRoutingDir)
    {
        oaPhysicalLayer* layer = oaPhysicalLayer::create(tech, name, number, material, mask);
        layer->setPrefRoutingDir(dir);
        return layer;
    }

    // A stack with every case the import tells apart.
    void seedStack()
    {
        tech = oaTech::create(lib);
        physical("metal1", 10, oacMetalMaterial, 3, oacHorzPrefRoutingDir);
        oakit::setLayerConstraint(tech, 10, oacMinWidth, 120);
        oakit::setLayerConstraint(tech, 10, oacMinSpacing, 140);
        physical("via1", 11, oacCutMaterial, 4);
        oakit::setLayerConstraint(tech, 11, oacMinWidth, 50);
        physical("metal2", 12, oacMetalMaterial, 5, oacVertPrefRoutingDir);
        physical("poly", 5, oacPolyMaterial, 1, oacHorzPrefRoutingDir);
        // These two differ by the full LOCKED prefix: LOCKEDx is kept out of the technology
        // layers, LOCKE is sent as a normal conductor.
        physical("LOCKEDx", 13, oacMetalMaterial, 6, oacHorzPrefRoutingDir);
        physical("LOCKE", 14, oacMetalMaterial, 7, oacVertPrefRoutingDir);
        // A metal whose direction is none gets no technology layer, though it still appears in the
        // layer map.
        physical("metalN", 15, oacMetalMaterial, 8, oacNonePrefRoutingDir);
        // Created late but with the lowest mask, so it must come first among the technology
        // layers.
        physical("cont", 6, oacCutMaterial, 0);
        oakit::addDerivedLayer(tech, "derived", 300);
        // Two layers on mask 9: only the later one, dupB, is expected as a technology layer.
        physical("dupA", 20, oacMetalMaterial, 9, oacHorzPrefRoutingDir);
        physical("dupB", 21, oacMetalMaterial, 9, oacVertPrefRoutingDir);
    }

    QStringList signalsFrom(int first = 0) const { return recorder.transcript().mid(first); }

    // Members are built in the order they are declared, so the plug-in must stay ahead of layers,
    // which takes its sink and its saving state.
    oaPlugInMain plugin;
    kvhost::SignalRecorder recorder;
    QString libDir;
    oaLib* lib = nullptr;
    oaTech* tech = nullptr;
    // The plug-in's own is private: this one works on the same sink and save.
    oaTechLayers layers{plugin.sink(), plugin.saving};
};

// What seedStack must yield, sorted by mask. The third value is the position in the sorted stack,
// not the mask: metal1 has mask 3 but position 2, after cont and poly. Widths and spacings without
// a constraint become 100, as for metal2. The 120 that ends the via1 entry equals the minimum
// width of metal1, one position below; cont has nothing below it and ends in 0.
const QStringList technologyLayers = {
    QStringLiteral("removeTechnologyLayer()"),
    QStringLiteral("technologyLayerVia(6, \"cont\", 0, 100, 100, 0)"),
    QStringLiteral("technologyLayerConductor(5, \"poly\", 1, 100, 100)"),
    QStringLiteral("technologyLayerConductor(10, \"metal1\", 2, 120, 140)"),
    QStringLiteral("technologyLayerVia(11, \"via1\", 3, 50, 100, 120)"),
    QStringLiteral("technologyLayerConductor(12, \"metal2\", 4, 100, 100)"),
    QStringLiteral("technologyLayerConductor(14, \"LOCKE\", 5, 100, 100)"),
    QStringLiteral("technologyLayerConductor(21, \"dupB\", 6, 100, 100)"),
};

} // namespace

TEST_F(TechLayers, ImportSwitchesKorvanesLayersAndSendsTheStackInMaskOrder)
{
    seedStack();
    // The limit of 12 covers layers 0 to 11, so metal2, number 12, is neither enabled nor named.
    // The technology layers ignore the limit: 12, 14 and 21 are still sent.
    EXPECT_EQ(plugin.importLayer(QStringLiteral("lib1"), 12, false), QString());
    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected << QStringLiteral("disableLayer(%1)").arg(i);
    // Enabling follows the order in which the layers were created, not their numbers or masks.
    expected << QStringLiteral("enableLayer(10)") << QStringLiteral("setLayerName(10, \"metal1\")")
             << QStringLiteral("enableLayer(11)") << QStringLiteral("setLayerName(11, \"via1\")")
             << QStringLiteral("enableLayer(5)") << QStringLiteral("setLayerName(5, \"poly\")")
             << QStringLiteral("enableLayer(6)") << QStringLiteral("setLayerName(6, \"cont\")");
    expected << technologyLayers;
    EXPECT_EQ(signalsFrom(), expected);
}

TEST_F(TechLayers, ImportAsLayerMapSendsEveryLayer)
{
    seedStack();
    // A limit of 2 would shut out the whole stack, which shows that the layer map does not use it.
    EXPECT_EQ(plugin.importLayer(QStringLiteral("lib1"), 2, true), QString());
    const QStringList sent = signalsFrom();
    // One clear, ten physical layers plus the derived one, then the technology layers: 1 + 11 + 8
    // = 20. The assertion also guards the indexing below.
    ASSERT_EQ(sent.size(), 1 + 11 + technologyLayers.size()) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sent.first(), QStringLiteral("clearLayerMap()"));
    EXPECT_EQ(sent[1], QStringLiteral("setLayerMap(10, \"metal1\")"));
    EXPECT_TRUE(sent.contains(QStringLiteral("setLayerMap(300, \"derived\")")));
    EXPECT_EQ(sent.mid(12), technologyLayers);
}

TEST_F(TechLayers, ImportEdgeCases)
{
    tech = oaTech::create(lib);
    oakit::addDerivedLayer(tech, "far", 500);
    // Layer 500 is beyond the limit of 16 and is not physical, so not even the disabling signals
    // or removeTechnologyLayer go out.
    EXPECT_EQ(plugin.importLayer(QStringLiteral("lib1"), 16, false), QString());
    EXPECT_TRUE(signalsFrom().isEmpty()) << "no layer in range, no physical layer";

    EXPECT_EQ(plugin.importLayer(QStringLiteral("bare"), 16, false), QString()) << "a library without technology";
    EXPECT_EQ(text(plugin.importLayer(QStringLiteral("nolib"), 16, false)), "OpenAccess library not found");
    EXPECT_EQ(text(plugin.importLayer(path(QStringLiteral("plain/tech.db")), 16, false)), "Not a valid OpenAccess Library");
    EXPECT_EQ(plugin.importLayer(libDir + QStringLiteral("/tech.db"), 16, false), QString()) << "a tech.db path names its library";
    oakit::failNext("oaTech::open", "tech locked");
    EXPECT_EQ(text(plugin.importLayer(QStringLiteral("lib1"), 16, false)), "tech locked");
    // Reads the transcript from its start, so it covers all the calls above, failed ones included.
    EXPECT_TRUE(signalsFrom().isEmpty());
}

TEST_F(TechLayers, TheLayerMapOfALibrary)
{
    oaLib* bare = oaLib::find(oaConvert::toOaScalarName(QStringLiteral("bare")));
    layers.readLayer(bare);
    EXPECT_TRUE(signalsFrom().isEmpty()) << "the need-layer-map flag starts cleared";
    // Set on the plug-in, yet obeyed by the separate layers object. It also stays set after a
    // read, since the read of lib1 further down still sends its map.
    plugin.needLayermap(true);
    layers.readLayer(bare);
    EXPECT_EQ(signalsFrom(), QStringList{QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"bare (%1)\")")
                                             .arg(path(QStringLiteral("bare/tech.db")))});

    seedStack();
    // Skips the error already recorded for bare, so that only the signals for lib1 are counted:
    // one clear and eleven entries.
    const int before = recorder.transcript().size();
    layers.readLayer(lib);
    const QStringList sent = signalsFrom(before);
    ASSERT_EQ(sent.size(), 12);
    EXPECT_EQ(sent.first(), QStringLiteral("clearLayerMap()"));
    EXPECT_EQ(sent[1], QStringLiteral("setLayerMap(10, \"metal1\")"));
    EXPECT_EQ(oaConvert::toString(layers.techLibraryName()), QStringLiteral("lib1"));
}

TEST_F(TechLayers, TheOpenTechnologyFollowsTheCurrentDesign)
{
    layers.openTech('r');
    EXPECT_EQ(plugin.saving.tech, nullptr) << "without a current design";
    plugin.saving.design = oakit::seedDesign("lib1", "top", "layout");
    // seedStack is not called here, so lib1 has no technology and this call has to create one.
    layers.openTech('a');
    ASSERT_NE(plugin.saving.tech, nullptr) << "made when the library has none";
    EXPECT_EQ(plugin.saving.tech->getMode(), 'a');
    layers.openTech('r');
    EXPECT_EQ(plugin.saving.tech->getMode(), 'r');
    // Only the change from a to r reopens the technology; creating it in the first call does not.
    EXPECT_EQ(oakit::callCount("oaTech::reopen"), 1);
}

TEST_F(TechLayers, TheTechnologyOfALibraryIsOpenedForReadingOrNamedAsMissing)
{
    seedStack();
    // Closed so that openTechLib has to open it again; the log is cleared so that the setup calls
    // stay out of the comparison.
    tech->close();
    oakit::clearCallLog();
    EXPECT_EQ(printed([] { oaConvert::openTechLib(QStringLiteral("lib1")); }), "");
    EXPECT_EQ(oakit::callLog(), (std::vector<std::string>{"oaLib::find lib1", "oaLib::getAccess lib1 read 20", "oaTech::open lib1 r"}));
    EXPECT_EQ(printed([] { oaConvert::openTechLib(QStringLiteral("nolib")); }), "");
    oakit::failNext("oaTech::open", "broken");
    EXPECT_EQ(printed([] { oaConvert::openTechLib(QStringLiteral("lib1")); }), "can not open tech lib lib1");
}

TEST_F(TechLayers, InitAsksForLayerMapsAndForgetsTheOpenTechnology)
{
    plugin.saving.design = oakit::seedDesign("lib1", "top", "layout");
    layers.openTech('a');
    // Kept because init clears the pointer in saving, and the mode of the technology is checked
    // afterwards.
    oaTech* open = plugin.saving.tech;
    plugin.setSchematicStyle(1);
    oakit::clearCallLog();
    EXPECT_EQ(printed([&] { plugin.init(true); }), "oa init plugin done\n") << "the kit starts once per process";
    EXPECT_TRUE(oaConvert::debug);
    EXPECT_TRUE(plugin.settings.layerMapNeeded);
    EXPECT_EQ(plugin.settings.schematicStyle, 0);
    EXPECT_EQ(plugin.saving.tech, nullptr);
    EXPECT_EQ(oakit::callCount("oaTech::close"), 0) << "forgotten, not closed";
    EXPECT_EQ(open->getMode(), 'a');
    // The debug flag is static, so this call also leaves it off for tests that run later in the
    // process.
    plugin.init(false);
    EXPECT_FALSE(oaConvert::debug);
    EXPECT_EQ(oaPlugInMain().settings.layerMax, 256) << "layer limits have a value before Korvane sets them";
}
