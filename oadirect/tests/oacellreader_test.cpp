// The layout reader driven on its own through a recording sink: the layer
// import, and a layout read with its masters; the import also through the
// root object.
#include "oacellreader.h"
#include "oanativepluginmain.h"

#include "layoutfixture.h"
#include "layouttest.h"
#include "oadatabase.h"
#include "recordingsink.h"
#include "tableimages.h"
#include "signalrecorder.h"
#include "testdirs.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The joined text has no trailing newline, and a recorder that received nothing gives an empty
// string, so a comparison with "" proves that no signal was sent.
std::string transcript(const kvhost::SignalRecorder& recorder)
{
    return recorder.transcript().join(QLatin1Char('\n')).toStdString();
}

oa::TechNameRecord nameRow(qint32 number, const char* name)
{
    oa::TechNameRecord row;
    row.number = number;
    row.name = QString::fromLatin1(name);
    return row;
}

// Raw codes as they stand in a layer record. The stack test below also uses 1, which matches none
// of these, and expects such a layer to be left out.
enum Material { Poly = 7, Cut = 8, Metal = 9 };
// Cut layers in the tests carry 0 instead of one of these codes and are still sent. A conductor
// with LeftDiag is expected to be skipped.
enum Direction { Horizontal = 2, Vertical = 3, LeftDiag = 4 };

// Width and spacing go into the record unchanged, so a caller can pass 0 or -1 to reach the
// reader's fallback of 100.
oa::TechPhysicalLayerRecord physicalLayer(quint32 number, const char* name, qint32 mask, quint8 material, quint8 direction,
                                          qint32 width, qint32 spacing)
{
    oa::TechPhysicalLayerRecord layer;
    layer.layerNumber = number;
    layer.name = QString::fromLatin1(name);
    layer.mask = mask;
    layer.material = material;
    layer.prefRoutingDir = direction;
    layer.minWidth = width;
    layer.minSpacing = spacing;
    return layer;
}

// The reader is constructed from the sink and the kept files, so both must be declared before it.
// Members are initialised in declaration order and destroyed in reverse, which lets the reader go
// first.
struct ReaderFixture {
    RecordingSink sink;
    OaKeptFiles keptFiles;
    OaCellReader reader{sink, keptFiles};
};

// A read of the top library's chip by a reader of its own, as the plug-in
// starts one for each layout it opens.
QString openChip(RecordingSink& sink, const QString& top)
{
    // The kept files are new on each call, so a second read in a test can carry over nothing but
    // what the sink itself remembers. The reader is a temporary and is gone before keptFiles at
    // the end of the statement, while the returned name is a value of its own.
    OaKeptFiles keptFiles;
    return OaCellReader(sink, keptFiles)
        .openLayout(QStringLiteral("top"), QStringLiteral("chip"), QStringLiteral("layout"), top);
}

// A via parameter set of one 40 by 40 cut on layer 10.
QList<quint32> oneCutParameters()
{
    QList<quint32> params(22, 0);
    params[16] = 40; // cut width
    params[17] = 40; // cut height
    params[18] = 10; // cut layer
    params[19] = params[20] = 1;
    params[21] = 0xFFFFFFFFu;
    return params;
}

} // namespace

TEST(OaCellReader, SwitchesNamesAndMapsLayers)
{
    // Number 5 lies outside a layer count of 3 and stands between two numbers inside it. The
    // expected strings therefore show both that 5 is mapped without being switched on and that the
    // rows keep their given order instead of being sorted.
    const QList<oa::TechNameRecord> names = {nameRow(1, "M1"), nameRow(5, "X"), nameRow(2, "M2")};
    // With a count of 3 and mapOnly false, layers 0, 1 and 2 are first disabled, then 1 and 2 are
    // enabled and named, and the mapping of 1, 5 and 2 follows as a separate pass. Layer 0 has no
    // name and stays off. Only the map-only case begins with clearLayerMap; the other two add to
    // the map that is there.
    const struct {
        const char* what;
        int layerCount;
        bool mapOnly;
        const char* expected;
    } cases[] = {
        {"map only clears the map first", 3, true,
         "clearLayerMap()\nsetLayerMap(1, \"M1\")\nsetLayerMap(5, \"X\")\nsetLayerMap(2, \"M2\")"},
        {"layers in range are switched on and named, the rest only mapped", 3, false,
         "disableLayer(0)\ndisableLayer(1)\ndisableLayer(2)\nenableLayer(1)\nsetLayerName(1, \"M1\")\nenableLayer(2)\n"
         "setLayerName(2, \"M2\")\nsetLayerMap(1, \"M1\")\nsetLayerMap(5, \"X\")\nsetLayerMap(2, \"M2\")"},
        {"no Korvane layers: nothing switched, all mapped", 0, false,
         "setLayerMap(1, \"M1\")\nsetLayerMap(5, \"X\")\nsetLayerMap(2, \"M2\")"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps the calls of one case out of the transcript of the
        // next.
        ReaderFixture f;
        f.reader.sendTechnology(names, {}, c.layerCount, c.mapOnly);
        EXPECT_EQ(f.sink.transcript(), c.expected) << c.what;
    }
    // The same count of 3 disables three layers as soon as there are names. Without names even
    // those calls are missing, so an empty technology cannot leave the host with its layers turned
    // off.
    ReaderFixture none;
    none.reader.sendTechnology({}, {}, 3, false);
    EXPECT_EQ(none.sink.transcript(), "") << "a technology without layer names leaves Korvane's map alone";
}

TEST(OaCellReader, SendsTheLayerStackInMaskOrder)
{
    // In the first case the records arrive as 12, 10, 11, 15 and leave by mask as 10, 11, 12, 15.
    // The third argument is the position in the stack and not the mask: via1 has mask 5 but is
    // sent as 3. Spacing -1 becomes 100 just as width 0 does. A via's last number equals the width
    // sent for the conductor before it, 100 for cont after poly and 60 for via1 after metal1.
    const struct {
        const char* what;
        QList<oa::TechPhysicalLayerRecord> physical;
        const char* expected;
    } cases[] = {
        {"conductors and cuts, width 0 as 100, cut below every conductor",
         {physicalLayer(12, "metal1", 2, Metal, Vertical, 60, 70), physicalLayer(10, "poly", 0, Poly, Horizontal, 0, 50),
          physicalLayer(11, "cont", 1, Cut, 0, 20, -1), physicalLayer(15, "via1", 5, Cut, 0, 30, 40)},
         "removeTechnologyLayer()\ntechnologyLayerConductor(10, \"poly\", 0, 100, 50)\n"
         "technologyLayerVia(11, \"cont\", 1, 20, 100, 100)\ntechnologyLayerConductor(12, \"metal1\", 2, 60, 70)\n"
         "technologyLayerVia(15, \"via1\", 3, 30, 40, 60)"},
        {"locked, unnamed, unmasked, diagonal and other layers send nothing",
         {physicalLayer(13, "LOCKEDm", 0, Metal, Horizontal, 1, 1), physicalLayer(14, "", 1, Metal, Horizontal, 1, 1),
          physicalLayer(16, "m2", -1, Metal, Horizontal, 1, 1), physicalLayer(17, "m3", 2, Metal, LeftDiag, 1, 1),
          physicalLayer(18, "nwell", 3, 1, Horizontal, 1, 1), physicalLayer(19, "m4", 4, Metal, Horizontal, 5, 6)},
         "removeTechnologyLayer()\ntechnologyLayerConductor(19, \"m4\", 0, 5, 6)"},
        {"the later of two layers with one mask wins",
         {physicalLayer(20, "a", 0, Metal, Horizontal, 1, 1), physicalLayer(21, "b", 0, Metal, Horizontal, 2, 2)},
         "removeTechnologyLayer()\ntechnologyLayerConductor(21, \"b\", 0, 2, 2)"},
        {"only locked layers: the stack is left alone", {physicalLayer(13, "LOCKED", 0, Metal, Horizontal, 1, 1)}, ""},
    };
    // In the second case m4 has mask 4 but gets position 0, because skipped layers use up no
    // position. In the last case even removeTechnologyLayer is absent: the old stack is removed
    // only when there is a usable layer to replace it.
    for (const auto& c : cases) {
        ReaderFixture f;
        // No names and a count of 0 keep the switching and mapping calls away, so the transcript
        // holds the stack alone.
        f.reader.sendTechnology({}, c.physical, 0, false);
        EXPECT_EQ(f.sink.transcript(), c.expected) << c.what;
    }
}

TEST(OaCellReader, PrintsTheStackWhenDebugging)
{
    ReaderFixture f;
    // The reader takes the debug switch from the settings the sink hands out, so it has to be set
    // before sendTechnology runs.
    f.sink.hostSettings.debug = true;
    testing::internal::CaptureStdout();
    f.reader.sendTechnology({}, {physicalLayer(10, "poly", 0, Poly, Horizontal, 0, 50)}, 0, false);
    // Printed text may still sit in the C library's buffer; flushing moves it into the captured
    // stream before that is read.
    std::fflush(stdout);
    // The line shows the record as it was read: w=0 stays 0 here, although the stack sent to the
    // sink uses 100 for the same layer.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "oadirect tech layer 10 mask 0 poly mat=poly dir=horizontal w=0 s=50\n");
}

TEST(OaCellReader, ImportLayerReportsWhatItCannotRead)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("libs/mylib"));
    const QString broken = scope.path(QStringLiteral("libs/broken"));
    // This library has a database file but no tech.db, which separates the missing technology from
    // the missing library.
    makeLibrary(lib, {QStringLiteral("other.db")});
    makeLibrary(broken);
    // The file exists but cannot be parsed, so the import gets past both lookups and fails in the
    // database itself.
    writeTextFile(broken + QStringLiteral("/tech.db"), QStringLiteral("not a database"));
    // Library names are resolved through lib.defs in the temporary home directory, so the file
    // must be in place before the first import. The two-argument arg() fills both places in one
    // pass, and a percent sign in the first path cannot disturb the second.
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE mylib %1\nDEFINE broken %2\n").arg(lib, broken));

    oaNativePlugInMain plugin;
    kvhost::SignalRecorder recorder;
    // Attached before the first import, so the empty transcript at the end covers the five failing
    // calls together.
    recorder.attach(&plugin);
    oaPlugInCore* core = &plugin;
    EXPECT_EQ(core->importLayer(QStringLiteral("nolib"), 10, false).toStdString(), "OpenAccess library not found");
    // An existing directory is not enough: libs is the parent of both libraries but no library
    // itself, and it gets the same answer as an unknown name.
    EXPECT_EQ(core->importLayer(scope.path(QStringLiteral("libs")), 10, false).toStdString(), "OpenAccess library not found");
    EXPECT_EQ(core->importLayer(QStringLiteral("mylib"), 10, false).toStdString(), "No tech.db in library");
    EXPECT_EQ(core->importLayer(lib + QStringLiteral("/other.db"), 10, false).toStdString(), "No tech.db in library")
        << "a .db file stands for its library's own tech.db";
    const QString error = core->importLayer(QStringLiteral("broken"), 10, false);
    EXPECT_FALSE(error.isEmpty());
    // The expected message comes from loading the same file a second time. The test thus demands
    // that the import passes the database's text on unchanged, without fixing its wording. The
    // load has to fail here, or there would be no message to compare with.
    oa::OaDatabase db;
    ASSERT_FALSE(db.load(broken + QStringLiteral("/tech.db")));
    EXPECT_EQ(error.toStdString(), db.error().toStdString()) << "the reader's own message";
    EXPECT_EQ(transcript(recorder), "") << "nothing is sent on an error";
}

TEST(OaCellReader, ReadsALayoutWithItsMastersThroughTheSink)
{
    LayoutLibraries libraries;
    const QString top = libraries.addLibrary(QStringLiteral("top"));
    const QString cells = libraries.addLibrary(QStringLiteral("cells"));
    // Layer 300 is above the layerMax of 256 set below, so this box is expected on layer 0 with
    // its purpose 2 kept. The chip's own box on layer 3 passes unchanged.
    libraries.writeDesign(QStringLiteral("cells"), QStringLiteral("leaf"), QStringLiteral("layout"),
                          {boxRecord(300, 2, {0, 0, 5, 5})});
    libraries.writeDesign(QStringLiteral("top"), QStringLiteral("chip"), QStringLiteral("layout"),
                          {boxRecord(3, 1, {0, 0, 10, 20})},
                          {instRecord(QStringLiteral("cells"), QStringLiteral("leaf"), QStringLiteral("I0"), {7, 8})});

    RecordingSink sink;
    // The sink answers the reader's library lookups from this map. Without the entry for cells,
    // the path of the placed master could not be found.
    sink.libraries = {{QStringLiteral("top"), top}, {QStringLiteral("cells"), cells}};
    sink.hostSettings.needLayerMap = false;
    sink.hostSettings.layerMax = 256;
    EXPECT_EQ(openChip(sink, top)
                  .toStdString(),
              "chip");
    // The order matters as much as the calls. The chip is still open when the reader meets the
    // instance, asks existCell, and reads the whole leaf between the chip's addCell and endCell. A
    // receiver must therefore handle nested cells, and the reference may come only after the
    // leaf's endCell.
    EXPECT_EQ(sink.transcript(), "addCell(\"chip\")\n"
                                 "addCellNumData(1, \"top\")\n"
                                 "addCellNumData(3, \"chip\")\n"
                                 "addCellNumData(4, \"layout\")\n"
                                 "setUnits(0.001, 9.999999999999999e-10)\n"
                                 "addBox(0, 0, 10, 20, 3, 1)\n"
                                 "existCell(\"leaf~cells\")\n"
                                 "addCell(\"leaf~cells\")\n"
                                 "addCellNumData(1, \"cells\")\n"
                                 "addCellNumData(3, \"leaf\")\n"
                                 "addCellNumData(4, \"layout\")\n"
                                 "setUnits(0.001, 9.999999999999999e-10)\n"
                                 "addBox(0, 0, 5, 5, 0, 2)\n"
                                 "endCell()\n"
                                 "addCellRef(\"leaf~cells\", (7,8), \"\", \"I0\")\n"
                                 "endCell()")
        << "the master arrives nested before its placement, its layer beyond the limit as 0";

    // This clears the recorded calls but not the sink's knowledge of cells it has received. The
    // second read therefore gets a yes from existCell and goes straight on to the reference.
    sink.recorder.clear();
    openChip(sink, top);
    const std::string again = sink.transcript();
    EXPECT_NE(again.find("existCell(\"leaf~cells\")\naddCellRef("), std::string::npos)
        << "a new read asks again, and a master Korvane holds is only asked for";
    EXPECT_EQ(again.find("addCell(\"leaf~cells\")"), std::string::npos);
}

// Each via is placed, or reported with the reason: a via the reader could not
// decode is never drawn as something else.
TEST(OaCellReader, PlacesViasOrSaysWhyNot)
{
    LayoutLibraries libraries;
    const QString top = libraries.addLibrary(QStringLiteral("top"));
    const QString cells = libraries.addLibrary(QStringLiteral("cells"));
    libraries.writeDesign(QStringLiteral("cells"), QStringLiteral("via"), QStringLiteral("layout"),
                          {boxRecord(5, 1, {0, 0, 4, 4})});
    oatest::DesignFixture design;
    // Vias name their header counting from 1: 3 is the custom via, 4 the entry marked 0x8000 that
    // is reported as deleted, and 2 a standard via. The test writes no tech.db into top, so that
    // last one has no definition to be drawn from.
    design.viaHeaders = {{"M2_M1", 0, 0x0008}, {"M2_M1"}, oatest::DesignFixture::ViaHeader::custom("cells", "via", "layout"),
                         {"M2_M1", 0, 0x8000}};
    design.vias = {{0x0004, {10, 20}, 3}, {0x0004, {30, 40}, 4}, {0x0004, {50, 60}, 2}};
    libraries.writeBytes(libraries.viewFile(QStringLiteral("top"), QStringLiteral("chip"), QStringLiteral("layout")),
                         design.build());

    RecordingSink sink;
    sink.libraries = {{QStringLiteral("top"), top}, {QStringLiteral("cells"), cells}};
    sink.hostSettings.needLayerMap = false;
    openChip(sink, top);
    const std::string transcript = sink.transcript();
    // The names V__0 to V__2 count the vias in design order, including those that fail. The
    // failure of V__1 neither stops the read nor shifts the number of V__2.
    EXPECT_NE(transcript.find("addCellRef(\"via~cells\", (10,20), \"\", \"V__0\")"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("reportError(\"via not decoded\", 1, \"V__1: via names deleted header 4\")"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("reportError(\"tech.db required for standard via M2_M1\", 1, \"V__2\")"),
              std::string::npos)
        << transcript;
}

// Vias of several definitions in one cell, in turn: each is placed as a cell
// of its own definition, and one whose definition the technology lacks is
// reported each time it is placed.
TEST(OaCellReader, PlacesEachViaByItsOwnDefinition)
{
    LayoutLibraries libraries;
    const QString top = libraries.addLibrary(QStringLiteral("top"));
    oatest::TableImageBuilder technology(1);
    technology.setStrings({"_", "M2_M1", "M3_M2"});
    // Each column holds two values, the first for M2_M1 and the second for M3_M2. M9_M8, which the
    // design uses as well, has no row here.
    technology.addTable(0x10f, 15, 2,
                        {{768, oatest::TableImageBuilder::stored({technology.key("M2_M1"), technology.key("M3_M2")})},
                         {769, oatest::TableImageBuilder::refs({8, 9})}, {770, oatest::TableImageBuilder::refs({9, 10})}});
    libraries.writeBytes(top + QStringLiteral("/tech.db"), technology.build());

    oatest::DesignFixture design;
    // The headers come in pairs by name, and the vias use the second of each pair: 2 for M2_M1, 4
    // for M3_M2 and 6 for M9_M8.
    design.viaHeaders = {{"M2_M1", 0, 0x0008}, {"M2_M1", 1}, {"M3_M2", 0, 0x0008},
                         {"M3_M2", 1},         {"M9_M8", 0, 0x0008}, {"M9_M8", 1}};
    design.paramSets = {oneCutParameters()};
    // The three definitions alternate and then repeat. A reader that held on to the definition of
    // the previous via would place the wrong cell from the second via on.
    design.vias = {{0x0004, {10, 20}, 2}, {0x0004, {30, 40}, 4}, {0x0004, {50, 60}, 6},
                   {0x0004, {70, 80}, 2}, {0x0004, {90, 100}, 4}, {0x0004, {110, 120}, 6}};
    libraries.writeBytes(libraries.viewFile(QStringLiteral("top"), QStringLiteral("chip"), QStringLiteral("layout")),
                         design.build());

    RecordingSink sink;
    sink.libraries = {{QStringLiteral("top"), top}};
    sink.hostSettings.needLayerMap = false;
    openChip(sink, top);
    const QString transcript = QString::fromStdString(sink.transcript());
    const QStringList lines = transcript.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.filter(QStringLiteral("addCellRef(\"M2_M1~")).size(), 2) << transcript.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("addCellRef(\"M3_M2~")).size(), 2) << transcript.toStdString();
    // Two placements but one addCell: the cell made for the first M3_M2 via is reused by the
    // second. The search text includes the opening bracket, so addCellRef lines are not counted
    // here.
    EXPECT_EQ(lines.filter(QStringLiteral("addCell(\"M3_M2~")).size(), 1) << transcript.toStdString();
    // M9_M8 is used by the third and the sixth via, hence V__2 and V__5. A failed lookup is
    // reported again at the second use and not swallowed.
    EXPECT_EQ(lines.filter(QStringLiteral("reportError")),
              (QStringList{"reportError(\"std via definition not found: M9_M8\", 1, \"V__2\")",
                           "reportError(\"std via definition not found: M9_M8\", 1, \"V__5\")"}))
        << transcript.toStdString();
}

// Korvane keeps the texts and instance names it is sent: they stay whole
// after the reader that made them is gone, and changing one leaves the
// others as they were. Short ones share allocations; long and non-ASCII ones
// are made apart.
TEST(OaCellReader, TextsAndNamesSentOutliveTheReadAndStayApart)
{
    LayoutLibraries libraries;
    const QString top = libraries.addLibrary(QStringLiteral("top"));
    libraries.writeDesign(QStringLiteral("top"), QStringLiteral("leaf"), QStringLiteral("layout"),
                          {boxRecord(1, 0, {0, 0, 5, 5})});
    // Index 7 gives a long text of 300 characters, index 9 one outside ASCII, and the others short
    // numbered ones. As the results differ from index to index, a text delivered in the wrong
    // place shows up in the final comparison.
    auto sample = [](int i) {
        return i == 7 ? QString(300, QLatin1Char('w')) : i == 9 ? QStringLiteral("\u00b5m %1").arg(i)
                                                       : QStringLiteral("n%1").arg(i);
    };
    QList<oa::WriteShapeRecord> shapes;
    QList<oa::WriteInstRecord> instances;
    QStringList texts, names;
    for (int i = 0; i < 600; ++i) {
        oa::WriteShapeRecord text;
        text.kind = oa::WriteShapeKind::Text;
        text.layer = 1;
        // Index 11 is a null text, which must still arrive as a text of its own or the counts
        // below would differ. Instance names are never empty because of the leading I.
        text.text = i == 11 ? QString() : sample(i);
        text.origin = {i * 10, 0};
        text.height = 8;
        text.bbox = {i * 10, 0, i * 10 + 8, 8};
        shapes << text;
        texts << text.text;
        instances << instRecord(QStringLiteral("top"), QStringLiteral("leaf"), QStringLiteral("I") + sample(i), {i * 10, 20});
        names << instances.last().name;
    }
    libraries.writeDesign(QStringLiteral("top"), QStringLiteral("chip"), QStringLiteral("layout"), shapes, instances);

    // Declared outside the inner block, so the kept strings are used after the sink and the reader
    // have been destroyed.
    QStringList keptTexts, keptNames;
    {
        RecordingSink sink;
        sink.libraries = {{QStringLiteral("top"), top}};
        sink.hostSettings.needLayerMap = false;
        // Copying a QString shares its data instead of duplicating it, so the lists hold the very
        // strings that were sent. A deep copy here would hide a string whose storage went away
        // with the reader.
        sink.recorder.onSignal(QStringLiteral("addText"), [&](const QVariantList& args) { keptTexts << args.value(0).toString(); });
        sink.recorder.onSignal(QStringLiteral("addCellRef"), [&](const QVariantList& args) { keptNames << args.value(3).toString(); });
        ASSERT_EQ(openChip(sink, top).toStdString(), "chip");
    }
    // The loop below writes to entries 1 and 2, so the sizes are asserted and not merely expected.
    ASSERT_EQ(keptTexts.size(), texts.size());
    ASSERT_EQ(keptNames.size(), names.size());
    // The same change is made to the kept and to the expected lists: entry 1 grows by a character
    // and entry 2 gets a new first one, n2 becoming N2. If either write reached the storage of a
    // neighbour, another kept entry would no longer match.
    for (QStringList* kept : {&keptTexts, &keptNames, &texts, &names}) {
        (*kept)[1] += QStringLiteral("!");
        (*kept)[2][0] = QLatin1Char('N');
    }
    EXPECT_EQ(keptTexts, texts);
    EXPECT_EQ(keptNames, names);
}

// A technology without layers of its own that references another one: its
// vias' definitions are looked up there, and where lib.defs does not define
// it, the missing technology is named once instead of every via.
TEST(OaCellReader, FindsViaDefinitionsInTheReferencedTechnology)
{
    LayoutLibraries libraries;
    const QString top = libraries.addLibrary(QStringLiteral("top"));
    const QString pdk = libraries.addLibrary(QStringLiteral("pdk"));
    // The technology of top holds the name pdk and a reference to it, but no via definition. M2_M1
    // can be found only by following that reference.
    oatest::TableImageBuilder referencing(1);
    referencing.setStrings({"_", "pdk"});
    referencing.addNameTable({"pdk"});
    referencing.addTable(0x10b, 21, 1, {{768, oatest::TableImageBuilder::refs({0})}});
    libraries.writeBytes(top + QStringLiteral("/tech.db"), referencing.build());
    oatest::TableImageBuilder technology(1);
    technology.setStrings({"_", "M2_M1"});
    technology.addTable(0x10f, 15, 1,
                        {{768, oatest::TableImageBuilder::stored({technology.key("M2_M1")})},
                         {769, oatest::TableImageBuilder::refs({8})}, {770, oatest::TableImageBuilder::refs({9})}});
    libraries.writeBytes(pdk + QStringLiteral("/tech.db"), technology.build());

    oatest::DesignFixture design;
    design.viaHeaders = {{"M2_M1", 0, 0x0008}, {"M2_M1", 1}};
    design.paramSets = {oneCutParameters()};
    // Three vias share one header, so the two outcomes are easy to tell apart: three placements,
    // or a single report in place of three.
    design.vias = {{0x0004, {10, 20}, 2}, {0x0004, {30, 40}, 2}, {0x0004, {50, 60}, 2}};
    libraries.writeBytes(libraries.viewFile(QStringLiteral("top"), QStringLiteral("chip"), QStringLiteral("layout")),
                         design.build());

    // The files stay the same in both rounds; what changes is whether the sink knows a path for
    // pdk. Each round has its own sink, so nothing found or reported in one affects the other.
    for (bool defined : {false, true}) {
        RecordingSink sink;
        sink.libraries = {{QStringLiteral("top"), top}};
        if (defined)
            sink.libraries.insert(QStringLiteral("pdk"), pdk);
        sink.hostSettings.needLayerMap = false;
        openChip(sink, top);
        const QString transcript = QString::fromStdString(sink.transcript());
        const QStringList reports = transcript.split(QLatin1Char('\n')).filter(QStringLiteral("reportError"));
        const int placed = int(transcript.count(QStringLiteral("addCellRef(\"M2_M1~")));
        if (defined) {
            EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(placed, 3) << transcript.toStdString();
        } else {
            // The report ends with top, the library whose technology holds the reference, and not
            // with a via name such as V__0.
            EXPECT_EQ(reports, QStringList{"reportError(\"referenced technology not found: pdk\", 1, \"top\")"});
            EXPECT_EQ(placed, 0);
        }
    }
}
