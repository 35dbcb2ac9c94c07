// Layouts written through the save calls: what each call makes in the kit,
// vias and their definitions, the technology that gains them, and the round
// trip read, save, read that gives the same cells.
#include "layouttest.h"

#include "layoutstore.h"

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The tests write through the plug-in's save calls and then look at the stored design directly in
// the kit, so an error in the plug-in's reader cannot hide one in its writer. Only the round trip
// at the end reads back through the plug-in.
class LayoutWriter : public LayoutTest {
protected:
    // Returns the design open for reading, and the caller has to close it. Tests that count open
    // designs would otherwise see this one too.
    oaDesign* saved(const char* cell) { return oaDesign::open(name("lib"), name(cell), name("layout"), 'r'); }
    // The name is parsed in the plug-in's own name space, so a bit such as b[0] can be looked up
    // as written. The result is null when the block has no such instance.
    oaInst* instance(const char* cell, const char* inst)
    {
        oaDesign* design = saved(cell);
        design->close();
        return oaInst::find(design->getTopBlock(), oaSimpleName(oaConvert::ns, inst));
    }
    // Runs the calls in body between saveLayout and saveClose, which is where a save call has a
    // design to work on. The layout is lib/out, replaced if it exists. Names in nets and pins are
    // made up front, so body can refer to them.
    void saveOne(const std::function<void()>& body, const QStringList& nets = {}, const QStringList& pins = {})
    {
        plugin.saveLayout(s("lib"), s("out"), s("layout"), true, nets, pins);
        body();
        plugin.saveClose();
    }
};

} // namespace

TEST_F(LayoutWriter, MakesNetsTerminalsAndPinsAndPinFiguresOfTheNamedPins)
{
    // The nets are a and b and the pin names b and c. Only b is in both lists, so a becomes a net
    // without a terminal, and c, having no net, becomes nothing.
    saveOne(
        [&] {
            // A QRect made from two corner points gives those points back unchanged, whereas its
            // width() would be 21 here, one more than the 20 expected below. The box therefore has
            // to be taken from the corners. Here y grows upwards, so the first corner has the
            // larger y.
            plugin.saveBox(QRect(QPoint(0, 10), QPoint(20, 0)), 1, 2, s("b"));
            plugin.saveBox(QRect(QPoint(0, 0), QPoint(20, 10)), 1, 2, s("a"));
            plugin.saveBox(QRect(QPoint(0, 0), QPoint(20, 10)), 1, 2, QString());
            // The path has width 0 and names net b, which does have a pin. It must still become a
            // plain line outside the pin.
            plugin.savePath(QPolygon{QPoint(0, 0), QPoint(5, 0)}, 0, 3, 0, 1, s("b"));
            // The number before the net name picks the path style: 1 gives round ends, 2 extended
            // ends, and 7, which is neither, falls back to truncated ones.
            plugin.savePath(QPolygon{QPoint(0, 0), QPoint(5, 0)}, 2, 3, 0, 1, s("b"));
            plugin.savePath(QPolygon{QPoint(0, 0), QPoint(5, 0)}, 2, 3, 0, 2, QString());
            plugin.savePath(QPolygon{QPoint(0, 0), QPoint(5, 0)}, 2, 3, 0, 7, QString());
        },
        {s("a"), s("b")}, {s("b"), s("c")});
    oaDesign* design = saved("out");
    design->close();
    oaBlock* block = design->getTopBlock();
    EXPECT_EQ(block->getNets().getCount(), 2u);
    ASSERT_EQ(block->getTerms().getCount(), 1u) << "a pin name that is no net is left out";
    // The box and the wide path on net b are figures of one and the same pin; a second figure does
    // not make a second pin.
    EXPECT_EQ(block->getPins().getCount(), 1u);
    const std::vector<oaShape*> shapes = block->getShapes().items();
    // Seven save calls give seven shapes in the order of the calls, and the indexes below rely on
    // that order. The count is asserted because a shorter list would be read past its end.
    ASSERT_EQ(shapes.size(), 7u);
    oaBox box;
    shapes[0]->getBBox(box);
    EXPECT_EQ(box.lowerLeft(), oaPoint(0, 0)) << "Korvane's corners, upper left and lower right";
    EXPECT_EQ(box.upperRight(), oaPoint(20, 10));
    shapes[1]->getBBox(box);
    EXPECT_EQ(box.upperRight(), oaPoint(20, 10)) << "corners in the other order give the same box";
    EXPECT_TRUE(shapes[0]->getPin());
    EXPECT_FALSE(shapes[1]->getPin()) << "a net without a pin";
    EXPECT_FALSE(shapes[2]->getPin());
    EXPECT_EQ(shapes[3]->getType(), oacLineType) << "no width: a line, not a pin figure";
    EXPECT_FALSE(shapes[3]->getPin());
    EXPECT_EQ(static_cast<oaPath*>(shapes[4])->getStyle(), oacRoundPathStyle);
    EXPECT_TRUE(shapes[4]->getPin());
    EXPECT_EQ(static_cast<oaPath*>(shapes[5])->getStyle(), oacExtendPathStyle);
    EXPECT_EQ(static_cast<oaPath*>(shapes[6])->getStyle(), oacTruncatePathStyle);
}

TEST_F(LayoutWriter, TextsNamingATerminalShowItsNameAndOddTransformsAreReported)
{
    // The style has to be set before the save starts drawing. The texts below are passed with
    // purpose 2, and the check on the drawing purpose shows that the style overrides it.
    plugin.setSchematicStyle(1);
    saveOne(
        [&] {
            // The text p equals the name of a terminal, so it is stored as a display of that
            // terminal's name and not as a text of its own. The text "note" matches no terminal
            // and stays an ordinary text.
            plugin.saveText(5, 2, s("p"), QPoint(1, 2), 5, QString(), 4);
            plugin.saveText(5, 2, s("note"), QPoint(1, 2), 9, s("R45"), 4);
            plugin.saveCellref(s("lib"), s("inv"), s("layout"), QPoint(0, 0), s("R45"), s("I1"), {}, {}, {}, {});
        },
        {s("p")}, {s("p")});
    const QStringList reports = sent().filter(QStringLiteral("reportError"));
    // The two reports come in the order of the calls and differ in their number, 2 for the text
    // and 1 for the placement.
    EXPECT_EQ(lines(reports),
              lines({s("reportError(\"non orthogonal text is not supported in OpenAccess\", 2, \"\")"),
                     s("reportError(\"non orthogonal placing are not supported in OpenAccess\", 1, \"\")")}));
    oaDesign* design = saved("out");
    design->close();
    const std::vector<oaShape*> shapes = design->getTopBlock()->getShapes().items();
    // Both texts are stored, the one with the odd transform included: R45 is replaced by no
    // rotation and the text is not dropped. The instance is no shape and does not count here.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->getType(), oacAttrDisplayType);
    EXPECT_EQ(shapes[0]->getPurposeNum(), oavPurposeNumberDrawing) << "the schematic style draws on the drawing purpose";
    EXPECT_EQ(static_cast<oaText*>(shapes[1])->getOrient(), oacR0);
    EXPECT_EQ(static_cast<oaText*>(shapes[1])->getAlignment(), oacLowerCenterTextAlign);
    // The instance with the odd transform is treated like the text: it is reported but still
    // placed, unrotated.
    EXPECT_EQ(instance("out", "I1")->getOrient(), oacR0);
}

// The writer reads Korvane's transform texts as the exact inverse of the
// reader's orientation names.
TEST_F(LayoutWriter, PlacesEveryOrientationTheReaderNames)
{
    // Korvane's rotations run the other way round from the kit's, so R270 is the kit's R90 and R90
    // its R270, while R180 is the same in both. The mirrored names follow their own pairs: M is MX
    // and R180M is MY.
    const std::vector<std::pair<QString, oaOrientEnum>> orientations = {
        {s(""), oacR0},      {s("R270"), oacR90}, {s("R180"), oacR180}, {s("R90"), oacR270},
        {s("R180M"), oacMY}, {s("R270M"), oacMYR90}, {s("M"), oacMX},    {s("R90M"), oacMXR90}};
    // Each orientation gets an instance of its own, I0 to I7, so that it can be found again by its
    // index in the table.
    saveOne([&] {
        for (std::size_t i = 0; i < orientations.size(); ++i)
            plugin.saveCellref(s("lib"), s("inv"), s("layout"), QPoint(int(i), 0), orientations[i].first,
                               QStringLiteral("I%1").arg(i), {}, {}, {}, {});
    });
    for (std::size_t i = 0; i < orientations.size(); ++i) {
        oaInst* inst = instance("out", QStringLiteral("I%1").arg(i).toUtf8().constData());
        ASSERT_TRUE(inst);
        EXPECT_EQ(inst->getOrient(), orientations[i].second) << orientations[i].first.toStdString();
        // The conversion back uses the reader's function, so the table is checked in both
        // directions and a change to only one side fails.
        EXPECT_EQ(oaConvert::toTrans(inst->getOrient()), orientations[i].first);
    }
}

TEST_F(LayoutWriter, MakesArraysVectorBitsAndInstancesWithTheirMastersParameters)
{
    oaRect::create(layout("inv"), 1, 0, oaBox(0, 0, 1, 1));
    oaDesign* pcell = oaDesign::open(name("lib"), name("pc"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    oaBlock::create(pcell);
    pcell->close();
    // The master's parameters are w = 1 and l = 0.5, in this order. The checks on P1 and P3 depend
    // on both the order and the defaults.
    oakit::makePcell(pcell, "cnPyCell", params({oaParam("w", 1), oaParam("l", 0.5)}));
    saveOne(
        [&] {
            // The last four numbers are the two spacings, 10 and 20, then 3 columns and 2 rows.
            // The counts differ so that swapping them is noticed.
            plugin.saveCellrefArray(s("lib"), s("inv"), s("layout"), QPoint(0, 0), QString(), s("A1"), {}, {}, 10, 20, 3, 2);
            // The same call with the same name b is made three times. The plug-in numbers the bits
            // itself, so the calls become b[0], b[1] and b[2].
            for (int i = 0; i < 3; ++i)
                plugin.saveCellrefMultiplier(s("lib"), s("inv"), s("layout"), QPoint(0, 0), QString(), s("b"), {}, {},
                                             {s("A")}, {s("n")});
            // The master has l but not x, and the design has net n but no net called none. One
            // usable and one unusable entry in each list shows that the bad one is left out
            // without losing the good one.
            plugin.saveCellref(s("lib"), s("pc"), s("layout"), QPoint(0, 0), QString(), s("P1"), {s("l"), s("x")},
                               {s("2.5"), s("9")}, {s("A"), s("B")}, {s("n"), s("none")});
            plugin.saveCellref(s("lib"), s("pc"), s("layout"), QPoint(0, 0), QString(), s("P2"), {}, {}, {}, {});
            plugin.saveCellref(s("lib"), s("pc"), s("layout"), QPoint(0, 0), QString(), s("P3"), {s("x")}, {s("9")}, {}, {});
        },
        {s("n")});
    // The cast gives null for a scalar instance, so the assertion also proves that an array was
    // made and not six separate instances.
    const auto* array = dynamic_cast<oaArrayInst*>(instance("out", "A1"));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->getNumCols(), 3u);
    EXPECT_EQ(array->getNumRows(), 2u);
    for (const char* bit : {"b[0]", "b[1]", "b[2]"})
        EXPECT_TRUE(instance("out", bit)) << bit;
    EXPECT_EQ(instance("out", "b[0]")->getInstTerms().getCount(), 1u);

    oaParamArray values;
    instance("out", "P1")->getParams(values);
    // Only l was passed and kept, yet both parameters of the master are there, since w is filled
    // in from the master. They stand in the master's order, which puts l at index 1.
    ASSERT_EQ(values.getNumElements(), 2u) << "names the master lacks are dropped";
    EXPECT_EQ(values[1].getDoubleVal(), 2.5);
    EXPECT_EQ(instance("out", "P1")->getInstTerms().getCount(), 1u) << "only terminals whose net the design has";
    instance("out", "P2")->getParams(values);
    EXPECT_EQ(values.getNumElements(), 0u) << "no names: no parameters, even of a pcell";
    instance("out", "P3")->getParams(values);
    // This differs from P2: giving a name, even one the master lacks, makes the instance carry the
    // full set of the master's parameters, while giving none leaves it without any.
    EXPECT_EQ(values.getNumElements(), 2u) << "names the master lacks only: its defaults";

    // A new save into another cell. If the bit count carried on from the first save, the first b
    // here would become b[3].
    plugin.saveLayout(s("lib"), s("out2"), s("layout"), true, {}, {});
    plugin.saveCellrefMultiplier(s("lib"), s("inv"), s("layout"), QPoint(0, 0), QString(), s("b"), {}, {}, {}, {});
    plugin.saveClose();
    oaDesign* again = oaDesign::open(name("lib"), name("out2"), name("layout"), 'r');
    again->close();
    EXPECT_TRUE(oaInst::find(again->getTopBlock(), oaSimpleName(oaConvert::ns, "b[0]"))) << "bits count again after saveLayout";
}

TEST_F(LayoutWriter, ASaveWithoutReplacingKeepsTheConnectivityAndEmptiesTheRest)
{
    saveOne([&] { plugin.saveBox(QRect(QPoint(0, 1), QPoint(1, 0)), 1, 0, s("a")); }, {s("a")}, {s("a")});
    // With false the existing design is opened and not replaced. The list of nets is then not
    // used: a net called ignored would make the count below two.
    plugin.saveLayout(s("lib"), s("out"), s("layout"), false, {s("ignored")}, {});
    // The pin list of this save is empty, so the text can become a terminal display only if the
    // terminal a of the first save is still there.
    plugin.saveText(1, 0, s("a"), QPoint(0, 0), 0, QString(), 1);
    plugin.saveBox(QRect(QPoint(0, 1), QPoint(1, 0)), 1, 0, s("a"));
    plugin.saveClose();
    oaDesign* design = saved("out");
    design->close();
    oaBlock* block = design->getTopBlock();
    EXPECT_EQ(block->getNets().getCount(), 1u);
    EXPECT_EQ(block->getTerms().getCount(), 1u);
    const std::vector<oaShape*> shapes = block->getShapes().items();
    // Just the text and the box of the second save. The box of the first save would make it three.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->getType(), oacAttrDisplayType) << "the terminal of the kept name";
    EXPECT_TRUE(shapes[1]->getPin()) << "the pin of the kept terminal";
}

TEST_F(LayoutWriter, AStandardViaMakesItsDefinitionAndLayersWhenTheTechnologyLacksThem)
{
    const QStringList names = {s("oaType"), s("oaViaDefName")};
    // The first call makes the definition V1 together with its layers, and the second finds it and
    // makes none. The third gives the type but no definition name, so it cannot be stored and is
    // reported.
    saveOne([&] {
        plugin.saveCellref(s("lib"), s("V1"), s("layout"), QPoint(5, 5), QString(), s("V1"), names,
                           {s("oaStdVia"), s("V1")}, {}, {});
        plugin.saveCellref(s("lib"), s("V1"), s("layout"), QPoint(9, 9), s("R90"), s("V1"), names,
                           {s("oaStdVia"), s("V1")}, {}, {});
        plugin.saveCellref(s("lib"), s("V1"), s("layout"), QPoint(9, 9), QString(), s("V1"), {s("oaType")},
                           {s("oaStdVia")}, {}, {});
    });
    EXPECT_EQ(lines(sent().filter(QStringLiteral("reportError"))), lines({s("reportError(\"error, std via not stored\", 1, \"\")")}));
    oaTech* tech = oaTech::open(oaLib::find(name("lib")), 'r');
    ASSERT_TRUE(tech);
    // No layers were named in the calls, so the definition gets the two stand-by layers 998 and
    // 999, which are created in the technology as well.
    const oaPhysicalLayer* first = oaPhysicalLayer::find(tech, 998);
    const oaPhysicalLayer* second = oaPhysicalLayer::find(tech, 999);
    ASSERT_TRUE(first && second);
    oaString layerName;
    first->getName(layerName);
    EXPECT_EQ(oaConvert::toString(layerName), s("via-layer1"));
    EXPECT_EQ(first->getMaskNumber(), 0xffffffffu);
    auto* def = dynamic_cast<oaStdViaDef*>(oaViaDef::find(tech, "V1"));
    ASSERT_TRUE(def);
    oaViaParam defaults;
    def->getParams(defaults);
    // The calls gave no sizes. The fallbacks differ from parameter to parameter, 100 for the cut
    // spacing but 0 for the cut width, so one common default would not do.
    EXPECT_EQ(defaults.getCutSpacing().x(), 100) << "unset names take their fallbacks";
    EXPECT_EQ(defaults.getCutWidth(), 0);
    tech->close();
    oaDesign* design = saved("out");
    design->close();
    // Two of the three calls made a via; the reported one left nothing behind in the design.
    EXPECT_EQ(design->getTopBlock()->getVias().getCount(), 2u) << "the second via finds the definition";
}

TEST_F(LayoutWriter, ACustomViaMakesItsDefinitionFromItsMaster)
{
    // The first call names layers 3 and 4, the second gives no definition name. As with the
    // standard via, a missing name means a report and no via.
    saveOne([&] {
        plugin.saveCellref(s("lib"), s("inv"), s("layout"), QPoint(0, 0), QString(), s("CV"),
                           {s("oaType"), s("oaViaDefName"), s("layer1"), s("layer2")},
                           {s("oaCustomVia"), s("CV"), s("3"), s("4")}, {}, {});
        plugin.saveCellref(s("lib"), s("inv"), s("layout"), QPoint(0, 0), QString(), s("CV"), {s("oaType")},
                           {s("oaCustomVia")}, {}, {});
    });
    EXPECT_EQ(lines(sent().filter(QStringLiteral("reportError"))), lines({s("reportError(\"error, custom via not stored\", 1, \"\")")}));
    oaTech* tech = oaTech::open(oaLib::find(name("lib")), 'r');
    auto* def = dynamic_cast<oaCustomViaDef*>(oaViaDef::find(tech, "CV"));
    ASSERT_TRUE(def);
    // The layer is replaced by the stand-by layer 998, not created under the number 3 that was
    // asked for.
    EXPECT_EQ(def->getLayer1Num(), 998u) << "no layer 3 in the technology";
    oaScalarName cell;
    def->getCellName(cell);
    // The definition points at the cell that was placed, inv, and not at the name of the instance
    // or of the definition, which are both CV.
    EXPECT_EQ(oaConvert::toString(cell), s("inv"));
    tech->close();
}

// A technology that other libraries use gains definitions and layers only
// with a note that says so.
TEST_F(LayoutWriter, SaysSoWhenASharedTechnologyGainsAVia)
{
    // The technology lives in techlib, and both lib and other are attached to it. Saving into lib
    // therefore changes what other sees too, which is what the note has to tell.
    const QString techDir = makeLibrary(QStringLiteral("techlib")), otherDir = makeLibrary(QStringLiteral("other"));
    defineLibraries({QStringLiteral("DEFINE lib ") + libDir, QStringLiteral("DEFINE techlib ") + techDir,
                     QStringLiteral("DEFINE other ") + otherDir});
    oaTech::create(oaLib::find(name("techlib")))->close();
    oaTech::attach(oaLib::find(name("lib")), name("techlib"));
    oaTech::attach(oaLib::find(name("other")), name("techlib"));
    saveOne([&] {
        plugin.saveCellref(s("lib"), s("V1"), s("layout"), QPoint(0, 0), QString(), s("V1"), {s("oaType"), s("oaViaDefName")},
                           {s("oaStdVia"), s("V1")}, {}, {});
    });
    // One note covers the whole change, the definition and both layers, and names the attached
    // libraries, the one being saved included. Its number is 2, where a via that could not be
    // stored is reported with 1.
    EXPECT_EQ(lines(sent().filter(QStringLiteral("reportError"))),
              lines({s("reportError(\"The technology of library techlib is shared with lib, other; added to it: via definition V1, "
                       "layers 998 and 999.\", 2, \"techlib\")")}));
    // The definition went into the library that owns the technology, reached from lib through the
    // attachment.
    EXPECT_TRUE(oaViaDef::find(oaTech::open(oaLib::find(name("techlib")), 'r'), "V1"));
}

TEST_F(LayoutWriter, AttachesNoTechnologyRememberedFromAnotherLibrary)
{
    const QString techDir = makeLibrary(QStringLiteral("tlib"));
    defineLibraries({QStringLiteral("DEFINE lib ") + libDir, QStringLiteral("DEFINE tlib ") + techDir});
    // Only tlib has a technology. The library lib has neither one of its own nor an attachment, so
    // anything found on it at the end came from the save.
    oaPhysicalLayer::create(oaTech::create(oaLib::find(name("tlib"))), "m1", 1);
    oaDesign* read = oaDesign::open(name("tlib"), name("cell"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    oaBlock::create(read);
    read->close();
    // Reading comes first on purpose: it gives the plug-in a technology from tlib that the save
    // into lib must not pick up.
    plugin.openLayout(s("tlib"), s("cell"), s("layout"), QString());
    saveOne([] {});
    oaScalarName attached;
    oaTech::getAttachment(oaLib::find(name("lib")), attached);
    EXPECT_TRUE(attached.isEmpty());
    // Both outcomes are excluded: lib has no attachment to tlib, and an empty save has not created
    // a technology in it either.
    EXPECT_FALSE(oaTech::exists(oaLib::find(name("lib"))));
}

TEST_F(LayoutWriter, ClosesWhatASaveLeftOpenAndKeepsATechnologyOpenForReading)
{
    // No saveClose follows this save. The next saveLayout has to finish it.
    plugin.saveLayout(s("lib"), s("first"), s("layout"), true, {}, {});
    plugin.saveCellref(s("lib"), s("V1"), s("layout"), QPoint(0, 0), QString(), s("V1"), {s("oaType"), s("oaViaDefName")},
                       {s("oaStdVia"), s("V1")}, {}, {});
    plugin.saveLayout(s("lib"), s("second"), s("layout"), true, {}, {});
    EXPECT_EQ(oakit::openDesigns().size(), 1u) << "the first design is closed when the second save starts";
    // The definition V1 already exists from the first save, so this via needs the technology only
    // for reading. That is the case in which it stays held after saveClose.
    plugin.saveCellref(s("lib"), s("V1"), s("layout"), QPoint(0, 0), QString(), s("V1"), {s("oaType"), s("oaViaDefName")},
                       {s("oaStdVia"), s("V1")}, {}, {});
    plugin.saveClose();
    EXPECT_TRUE(oakit::openDesigns().empty());
    EXPECT_TRUE(plugin.saving.tech) << "a technology opened for reading stays held";
    plugin.saveLayout(s("lib"), s("third"), s("layout"), true, {}, {});
    // The held technology is let go when the next save starts, so it does not carry over into a
    // save that may be for another library.
    EXPECT_FALSE(plugin.saving.tech);
    plugin.saveClose();
}

TEST_F(LayoutWriter, AKitFailureIsPrintedAndReportedAndCallsWithoutASaveDoNothing)
{
    // There has been no saveLayout yet, so the call has no design to draw in. It must return
    // without a report and without touching the kit's block.
    plugin.saveBox(QRect(QPoint(0, 1), QPoint(1, 0)), 1, 0, QString());
    EXPECT_TRUE(sent().isEmpty());
    plugin.saveLayout(s("lib"), s("out"), s("layout"), true, {}, {});
    // Makes the next oaRect::create fail with the message "full". It is set after saveLayout so
    // that the failure falls inside the box call.
    oakit::failNext("oaRect::create", "full");
    testing::internal::CaptureStdout();
    plugin.saveBox(QRect(QPoint(0, 1), QPoint(1, 0)), 1, 0, QString());
    // The failure does not leave the call as an exception. It is printed and sent as a report, and
    // both carry the name of the save call that failed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR (saveBox): full \n");
    EXPECT_EQ(lines(sent()), lines({s("reportError(\"full\", 1, \"saveBox\")")}));
    plugin.saveClose();
}

// Read, save every cell of the library back through the save calls, read
// again: the same signals, figures, pins, labels, placements in all eight
// orientations, arrays, pcell instances, vias and boundary included.
TEST_F(LayoutWriter, ReadSaveReadGivesTheSameCells)
{
    oaStdViaDef* stdDef = viaTechnology();
    oaTech* tech = stdDef->getTech();
    const oaPhysicalLayer* m1 = oaPhysicalLayer::find(tech, 10);
    const oaPhysicalLayer* m2 = oaPhysicalLayer::find(tech, 12);
    oaBlock* inv = layout("inv");
    oaNet* a = oaNet::create(inv, scalarName("a"));
    // The rectangle is a figure of terminal a's pin, so the round trip has to bring back a pin and
    // a terminal label inside a placed cell too, not just in top.
    oaRect::create(inv, 1, 0, oaBox(0, 0, 4, 4))->addToPin(oaPin::create(oaTerm::create(a, scalarName("a"))));
    oaCustomViaDef* customDef = oaCustomViaDef::create(tech, "CV", name("lib"), name("inv"), name("layout"), m1, m2);
    tech->save();

    oaDesign* pcell = oaDesign::open(name("lib"), name("pc"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    oaBlock::create(pcell);
    pcell->close();
    oakit::makePcell(pcell, "kitEval", params({oaParam("w", 2), oaParam("l", 0.5)}));
    // Draws a variant as a box as wide as w, the first parameter. P1 with w = 7 gets a box 7 wide
    // and P2, without parameters, the default 2, so losing a parameter on the way would change the
    // second transcript.
    oakit::registerPcellEvaluator("kitEval", [](const oaDesign&, const oaParamArray& p, oaDesign& variant) {
        oaRect::create(variant.getTopBlock(), 2, 0, oaBox(0, 0, p[0].getIntVal(), 1));
    });
    oaDesign* external = oaDesign::open(name("lib"), name("ext"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    oaBlock::create(external);
    external->close();
    // No evaluator is registered for cnPyCell in this test, so the kit cannot draw this pcell as
    // it does the one above.
    oakit::makePcell(external, "cnPyCell", params({oaParam("n", 1)}));

    oaBlock* top = layout("top");
    oaNet* b = oaNet::create(top, scalarName("b"));
    oaPin* pinB = oaPin::create(oaTerm::create(b, scalarName("b")));
    // Pin b gets two figures on different layers, a polygon on 3 and a path on 4. The round path
    // that follows is on no pin, so figures with and without a pin are both covered.
    oaPolygon::create(top, 3, 1, pointArray({{0, 0}, {8, 0}, {8, 8}}))->addToPin(pinB);
    oaPath::create(top, 4, 0, 2, pointArray({{0, 0}, {0, 9}, {5, 9}}), oacExtendPathStyle)->addToPin(pinB);
    oaPath::create(top, 4, 0, 2, pointArray({{0, 0}, {9, 0}}), oacRoundPathStyle);
    oaLine::create(top, 5, 0, pointArray({{1, 1}, {2, 2}}));
    oaText::create(top, 6, 0, "label", oaPoint(3, 3), oacUpperRightTextAlign, oacMYR90, oacStickFont, 5);
    const oaOrientEnum orients[] = {oacR0, oacR90, oacR180, oacR270, oacMY, oacMYR90, oacMX, oacMXR90};
    for (int i = 0; i < 8; ++i)
        oaScalarInst::create(top, name("lib"), name("inv"), name("layout"), name(("I" + std::to_string(i)).c_str()),
                             oaTransform(oaPoint(10 * i, 0), orients[i]));
    oaArrayInst::create(top, name("lib"), name("inv"), name("layout"), name("A1"), oaTransform(oaPoint(0, 50), oacR180), 10,
                        20, 2, 3);
    const oaParamArray wide = params({oaParam("w", 7), oaParam("l", 0.5)});
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P1"), oaTransform(oaPoint(0, 90)), &wide);
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P2"), oaTransform(oaPoint(0, 95)));
    const oaParamArray three = params({oaParam("n", 3)});
    oaScalarInst::create(top, name("lib"), name("ext"), name("layout"), name("E1"), oaTransform(oaPoint(0, 99)), &three);
    oaStdVia::create(top, stdDef, oaTransform(oaPoint(40, 40), oacR90));
    oaCustomVia::create(top, customDef, oaTransform(oaPoint(50, 40)));
    oaPRBoundary::create(top, pointArray({{-1, -1}, {99, -1}, {99, 99}, {-1, 99}}));

    // The store has to be attached before the read, because it builds its cells from the signals
    // the plug-in sends.
    kvhost::oa::LayoutStore store;
    store.attach(&plugin);
    const QStringList first = read("top");
    // Cells that are drawn by the kit (vias, pcell variants) are not saved.
    QStringList saved;
    // The instances made above are in the call log as well. Clearing it here makes the counts
    // below cover the saves alone.
    oakit::clearCallLog();
    for (const QString& cellName : store.names()) {
        const kvhost::oa::LayoutCell* cell = store.find(cellName);
        // Keeps the cells of the library that have no parameters, which leaves top and inv.
        // Writing back a drawn variant would turn it into an ordinary layout.
        if (cell->lib == QLatin1String("lib") && cell->paramNames.isEmpty()) {
            kvhost::oa::saveLayoutCell(&plugin, store, *cell, cell->lib, cell->cell, cell->view);
            saved << cellName;
        }
    }
    EXPECT_EQ(saved, (QStringList{s("top"), s("inv")}));
    // Eight instances I0 to I7, the array as a single call, and P1, P2 and E1 make 12. The cell
    // inv places nothing. Without this check the transcripts could also match because the saves
    // had written nothing.
    EXPECT_EQ(oakit::callCount("oaScalarInst::create") + oakit::callCount("oaArrayInst::create"), 12)
        << "the saves rebuilt the cells";
    // One standard and one custom via: they come back as vias and not as plain instances of the
    // cells that stand for them in the transcript.
    EXPECT_EQ(oakit::callCount("oaStdVia::create") + oakit::callCount("oaCustomVia::create"), 2);
    EXPECT_TRUE(sent().filter(QStringLiteral("reportError")).isEmpty());
    held.clear();
    const QStringList second = read("top");
    // The whole transcript is compared, so a changed order of signals fails just like a changed
    // value.
    EXPECT_EQ(lines(second), lines(first));
    // Guards against two transcripts that agree because both are nearly empty. There are more
    // references than the twelve instances, as vias are placed by reference too.
    EXPECT_GT(first.filter(QStringLiteral("addCellRef")).size(), 12);
    // The label has layer 3 and purpose 1, those of the polygon that was added to pin b first, and
    // not those of the path on layer 4.
    EXPECT_TRUE(first.contains(QStringLiteral("addText(\"b\", (0,0), 0, 3, 1, 0, \"\")"))) << "a terminal label";
    EXPECT_TRUE(oakit::openDesigns().empty());
}
