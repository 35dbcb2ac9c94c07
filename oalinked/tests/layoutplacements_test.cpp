// Placements read for Korvane: masters nested before their first use,
// arrays, masters that cannot be placed, cycles, pcell variants and pcells
// Korvane evaluates, standard and custom vias, and the parameters of pcells.
#include "layouttest.h"

#include <QCryptographicHash>

namespace {

// These tests build small designs in the kit, read them through the plug-in and compare the
// recorded signals with lists written out by hand. The fixture supplies a master inv, an empty top
// to place things in, and a pcell whose evaluator a test may register or leave out. Instances have
// to be created before read() is called, since the transcript comes from that read. The names of
// variants and via cells carry an MD5 of their "name=value;" text, which the tests compute on
// their own, so a change in the order or format of the parameters shows up as another cell name.
QString md5(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// Writes a string argument the way a transcript shows it. Nothing is escaped, so it suits names
// and paths without quotes or backslashes.
QString q(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Tests fill top with placements and then read it. What it holds at first is nothing, so all
// figures in a transcript come from the masters.
class LayoutPlacements : public LayoutTest {
protected:
    LayoutPlacements()
    {
        // The kit takes two corners, while addBox carries the lower left corner, the width and the
        // height, then layer and purpose. Starting at the origin, this box reads as addBox(0, 0,
        // 4, 4, 1, 0) either way.
        oaRect::create(layout("inv"), 1, 0, oaBox(0, 0, 4, 4));
        top = layout("top");
    }

    // A pcell "pc" with an int, a double, a boolean and a string default,
    // whose variants hold a box as wide as w.
    void seedPcell(const char* evaluator, const oaParamArray& defaults)
    {
        oaDesign* pcell = oaDesign::open(name("lib"), name("pc"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
        oaBlock::create(pcell);
        pcell->close();
        oakit::makePcell(pcell, evaluator, defaults);
    }
    void registerEvaluator(const char* evaluator)
    {
        // The width comes from p[0], so w must be the first parameter of the defaults. With w=7
        // the variant holds a box from (0,0) to (7,1) on layer 2.
        oakit::registerPcellEvaluator(evaluator, [](const oaDesign&, const oaParamArray& p, oaDesign& variant) {
            oaRect::create(variant.getTopBlock(), 2, 0, oaBox(0, 0, p[0].getIntVal(), 1));
        });
    }

    oaBlock* top = nullptr;
};

// The order counts twice: the evaluator takes the first entry as the width, and the hash in the
// variant's name is taken over the entries in this order.
const oaParamArray pcellDefaults = params({oaParam("w", 1), oaParam("l", 0.5), oaParam("s", oaString("abc"))});
// The variant of the defaults: its name carries the MD5 of the parameters.
const QString defaultVariant = QStringLiteral("pc~") + md5("w=1;l=0.5;s=abc;");

} // namespace

TEST_F(LayoutPlacements, SendsAMasterOnceBeforeItsFirstPlacement)
{
    oaScalarInst::create(top, name("lib"), name("inv"), name("layout"), name("I1"), oaTransform(oaPoint(0, 0)));
    // Korvane's rotation runs the other way round: the kit's R90 is expected as "R270", and in the
    // array below MX becomes "M".
    oaScalarInst::create(top, name("lib"), name("inv"), name("layout"), name("I2"), oaTransform(oaPoint(10, 0), oacR90));
    // The kit takes rows before columns, here 2 and 3, whereas addCellRefArray sends columns
    // before rows, so the expected signal has 3, 2 after the spacings 10 and 20.
    oaArrayInst::create(top, name("lib"), name("inv"), name("layout"), name("A1"), oaTransform(oaPoint(5, 5), oacMX), 10,
                        20, 2, 3);
    const QStringList all = read("top");
    // Skips what is sent for top itself, and starts at the first question about the master.
    const QStringList placements = all.mid(all.indexOf(QStringLiteral("existCell(\"inv\")")));
    // existCell is asked for each of the three placements, but the contents of inv follow just the
    // first question. The master is complete, up to its endCell, before the first reference to it.
    const QStringList expected = {
        QStringLiteral("existCell(\"inv\")"),
        QStringLiteral("addCell(\"inv\")"),
        QStringLiteral("addCellNumData(1, \"lib\")"),
        QStringLiteral("addCellNumData(3, \"inv\")"),
        QStringLiteral("addCellNumData(4, \"layout\")"),
        QStringLiteral("addBox(0, 0, 4, 4, 1, 0)"),
        QStringLiteral("endCell()"),
        QStringLiteral("addCellRef(\"inv\", (0,0), \"\", \"I1\")"),
        QStringLiteral("existCell(\"inv\")"),
        QStringLiteral("addCellRef(\"inv\", (10,0), \"R270\", \"I2\")"),
        QStringLiteral("existCell(\"inv\")"),
        QStringLiteral("addCellRefArray(\"inv\", (5,5), 10, 20, 3, 2, \"M\", \"A1\")"),
        QStringLiteral("endCell()"),
        QStringLiteral("setCurrentCell(\"top\")"),
    };
    EXPECT_EQ(lines(placements), lines(expected));
    EXPECT_TRUE(oakit::openDesigns().empty()) << "masters are closed again";
}

TEST_F(LayoutPlacements, ReportsMastersThatCannotBePlacedAndGoesOn)
{
    defineSecondLibrary();
    // The same view name in another library: the cell is then sent as nand~lib2, which keeps it
    // apart from a nand of the library being read. Its cell data still names the library lib2.
    oaRect::create(layout("nand", "lib2"), 1, 0, oaBox(0, 0, 1, 1));
    oaScalarInst::create(top, name("lib2"), name("nand"), name("layout"), name("I1"), oaTransform(oaPoint(0, 0)));
    oaScalarInst::create(top, name("nolib"), name("inv"), name("layout"), name("I2"), oaTransform(oaPoint(0, 0)));
    oaScalarInst::create(top, name("lib"), name("gone"), name("layout"), name("I3"), oaTransform(oaPoint(0, 0)));
    // No cell dev is created, yet the report is about schematic devices and not about a missing
    // cell, so the name of the view decides before a master is looked up.
    oaScalarInst::create(top, name("lib"), name("dev"), name("KorvaneComponent"), name("I4"), oaTransform(oaPoint(0, 0)));
    const QStringList all = read("top");
    EXPECT_TRUE(all.contains(QStringLiteral("addCell(\"nand~lib2\")"))) << lines(all);
    EXPECT_TRUE(all.contains(QStringLiteral("addCellNumData(1, \"lib2\")")));
    EXPECT_TRUE(all.contains(QStringLiteral("addCellRef(\"nand~lib2\", (0,0), \"\", \"I1\")")));
    // The last argument names a different thing each time: the library for I2, the instance for a
    // missing cell, and the cell for a schematic device. The order is that of the instances.
    EXPECT_EQ(lines(all.filter(QStringLiteral("reportError"))),
              lines({QStringLiteral("reportError(\"library not found\", 1, \"nolib\")"),
                     QStringLiteral("reportError(\"cell not found\", 1, \"I3\")"),
                     QStringLiteral("reportError(\"schematic devices cannot be loaded into layout window\", 1, \"dev\")")}));
    // Just I1 is placed; an instance that was reported leaves no reference behind.
    EXPECT_EQ(all.filter(QStringLiteral("addCellRef")).size(), 1);
}

// A library whose cells contain themselves, directly or through another
// cell, ends its read even when Korvane keeps answering that it lacks them.
TEST_F(LayoutPlacements, ACycleOfMastersEndsItsRead)
{
    oaBlock* a = layout("a");
    oaBlock* b = layout("b");
    // Two loops at once: a holds b and b holds a, and b also holds itself.
    oaScalarInst::create(a, name("lib"), name("b"), name("layout"), name("toB"), oaTransform(oaPoint(0, 0)));
    oaScalarInst::create(b, name("lib"), name("a"), name("layout"), name("toA"), oaTransform(oaPoint(0, 0)));
    oaScalarInst::create(b, name("lib"), name("b"), name("layout"), name("self"), oaTransform(oaPoint(0, 0)));
    // With this answer existCell cannot stop the recursion, so the reader itself has to know which
    // cells it has already begun.
    recorder.onSignal(QStringLiteral("existCell"), [this](const QVariantList&) { plugin.setBool(false); });
    const QStringList all = read("a");
    // Reading a asks for b and opens it. Inside b, both a and b are asked for and answered with
    // no, but neither gets a second addCell because both are still being read. Their references
    // are sent all the same, and then b and a are closed in turn.
    const QStringList expected = {
        QStringLiteral("setUnits(0.001, 9.999999999999999e-10)"),
        QStringLiteral("addCell(\"a\")"),
        QStringLiteral("addCellNumData(1, \"lib\")"),
        QStringLiteral("addCellNumData(3, \"a\")"),
        QStringLiteral("addCellNumData(4, \"layout\")"),
        QStringLiteral("existCell(\"b\")"),
        QStringLiteral("addCell(\"b\")"),
        QStringLiteral("addCellNumData(1, \"lib\")"),
        QStringLiteral("addCellNumData(3, \"b\")"),
        QStringLiteral("addCellNumData(4, \"layout\")"),
        QStringLiteral("existCell(\"a\")"),
        QStringLiteral("addCellRef(\"a\", (0,0), \"\", \"toA\")"),
        QStringLiteral("existCell(\"b\")"),
        QStringLiteral("addCellRef(\"b\", (0,0), \"\", \"self\")"),
        QStringLiteral("endCell()"),
        QStringLiteral("addCellRef(\"b\", (0,0), \"\", \"toB\")"),
        QStringLiteral("endCell()"),
        QStringLiteral("setCurrentCell(\"a\")"),
    };
    EXPECT_EQ(lines(all), lines(expected));
    // An early stop of the recursion must not leave a design open either.
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(LayoutPlacements, APcellPlacedWithoutValuesIsTheVariantOfItsDefaults)
{
    seedPcell("kitEval", pcellDefaults);
    registerEvaluator("kitEval");
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P1"), oaTransform(oaPoint(0, 0)));
    // Passes the default values explicitly, while P1 passes none. Both must lead to the same hash
    // and so to one shared cell.
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P2"), oaTransform(oaPoint(0, 0)), &pcellDefaults);
    const QStringList all = read("top");
    // Each parameter goes out by the signal for its type: w as an int, l as a float, s as text.
    // The box is 1 wide because w defaults to 1.
    const QStringList expected = {
        QStringLiteral("addCell(\"%1\")").arg(defaultVariant),
        QStringLiteral("addCellNumData(1, \"lib\")"),
        QStringLiteral("addCellNumData(3, \"pc\")"),
        QStringLiteral("addCellNumData(4, \"layout\")"),
        QStringLiteral("addCellDataInt(\"w\", 1)"),
        QStringLiteral("addCellDataFloat(\"l\", 0.5)"),
        QStringLiteral("addCellData(\"s\", \"abc\")"),
        QStringLiteral("addBox(0, 0, 1, 1, 2, 0)"),
        QStringLiteral("endCell()"),
    };
    EXPECT_EQ(lines(cellOf(all, defaultVariant)), lines(expected));
    EXPECT_EQ(lines(all.filter(QStringLiteral("addCellRef"))),
              lines({QStringLiteral("addCellRef(\"%1\", (0,0), \"\", \"P1\")").arg(defaultVariant),
                     QStringLiteral("addCellRef(\"%1\", (0,0), \"\", \"P2\")").arg(defaultVariant)}))
        << "the instance with the default values is the same variant";
}

TEST_F(LayoutPlacements, APcellWhoseEvaluatorTheKitLacksIsLeftToKorvane)
{
    // No evaluator is registered under this name, which is what makes the kit unable to build the
    // variant.
    seedPcell("cnPyCell", pcellDefaults);
    // Here l is a float, in the defaults a double. Both are named "float" in the signal, and the
    // value is written without trailing zeros in the hash text too.
    const oaParamArray own = params({oaParam("w", 3), oaParam("l", 0.25f), oaParam("s", oaString("x y"))});
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P1"), oaTransform(oaPoint(0, 0)), &own);
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P2"), oaTransform(oaPoint(0, 0)));
    const QStringList all = read("top");
    const QString ownVariant = QStringLiteral("pc~") + md5("w=3;l=0.25;s=x y;");
    // For each instance the parameters come first, as parallel lists of names, values and types,
    // then the question whether the cell exists, then the reference. No addCell appears, since the
    // plug-in has no contents to send.
    const QStringList expected = {
        QStringLiteral("pcellPluginMissing(%1, \"pc\", \"cnPyCell\", \"lib\", \"layout\", %2, [\"w\", \"l\", \"s\"], "
                       "[\"3\", \"0.25\", \"x y\"], [\"int\", \"float\", \"string\"])")
            .arg(q(ownVariant), q(libDir)),
        QStringLiteral("existCell(%1)").arg(q(ownVariant)),
        QStringLiteral("addCellRef(%1, (0,0), \"\", \"P1\")").arg(q(ownVariant)),
        QStringLiteral("pcellPluginMissing(%1, \"pc\", \"cnPyCell\", \"lib\", \"layout\", %2, [\"w\", \"l\", \"s\"], "
                       "[\"1\", \"0.5\", \"abc\"], [\"int\", \"float\", \"string\"])")
            .arg(q(defaultVariant), q(libDir)),
        QStringLiteral("existCell(%1)").arg(q(defaultVariant)),
        QStringLiteral("addCellRef(%1, (0,0), \"\", \"P2\")").arg(q(defaultVariant)),
    };
    const qsizetype first = all.indexOf(expected.first());
    // Without this stop, an index of -1 would make the comparison below start at the wrong place.
    ASSERT_GE(first, 0) << lines(all);
    // Comparing one unbroken stretch shows that no other signal slips in between the two
    // instances.
    EXPECT_EQ(lines(all.mid(first, expected.size())), lines(expected));
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(LayoutPlacements, APcellWithoutDefaultsIsLeftToKorvaneThoughItsEvaluatorIsThere)
{
    // The evaluator is registered, so the empty defaults are the reason that the pcell is handed
    // over.
    seedPcell("kitEval", oaParamArray());
    registerEvaluator("kitEval");
    oaScalarInst::create(top, name("lib"), name("pc"), name("layout"), name("P1"), oaTransform(oaPoint(0, 0)));
    const QStringList all = read("top");
    // With no parameters there is nothing to hash: the cell is called plain pc, without "~", and
    // all three lists are empty.
    EXPECT_EQ(lines(all.filter(QStringLiteral("pcellPluginMissing"))),
              lines({QStringLiteral("pcellPluginMissing(\"pc\", \"pc\", \"kitEval\", \"lib\", \"layout\", %1, [], [], [])")
                         .arg(q(libDir))}));
    EXPECT_TRUE(all.contains(QStringLiteral("addCellRef(\"pc\", (0,0), \"\", \"P1\")")));
}

TEST_F(LayoutPlacements, OpeningAPcellReadsTheVariantOfItsDefaultsOrLeavesItToKorvane)
{
    seedPcell("kitEval", pcellDefaults);
    registerEvaluator("kitEval");
    // Here the pcell itself is the view opened, not a master. The variant of the defaults takes
    // its place, and becomes the current cell under its hashed name.
    QStringList all = read("pc");
    EXPECT_EQ(all.first(), QStringLiteral("reportError(\"Parametric cell, open with default parameter\", 2, \"\")"));
    EXPECT_EQ(all.last(), QStringLiteral("setCurrentCell(%1)").arg(q(defaultVariant)));
    EXPECT_TRUE(all.contains(QStringLiteral("addBox(0, 0, 1, 1, 2, 0)")));

    // The same view is read again without its evaluator, to reach the other branch with nothing
    // else changed.
    oakit::unregisterPcellEvaluator("kitEval");
    all = read("pc");
    // This is the whole transcript: the report about default parameters, the units and the cell's
    // contents are all absent. The current cell is still set to the variant's name, as though the
    // cell were there.
    EXPECT_EQ(lines(all), lines({QStringLiteral("pcellPluginMissing(%1, \"pc\", \"kitEval\", \"lib\", \"layout\", %2, "
                                                "[\"w\", \"l\", \"s\"], [\"1\", \"0.5\", \"abc\"], [\"int\", \"float\", \"string\"])")
                                     .arg(q(defaultVariant), q(libDir)),
                                 QStringLiteral("existCell(%1)").arg(q(defaultVariant)),
                                 QStringLiteral("setCurrentCell(%1)").arg(q(defaultVariant))}));
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(LayoutPlacements, AVariantOfKorvanesValuesIsSentUnlessKorvaneHasIt)
{
    seedPcell("kitEval", pcellDefaults);
    registerEvaluator("kitEval");
    const QString variant = QStringLiteral("pc~") + md5("w=7;l=0.5;s=abc;");
    // Names and values are parallel lists of text. "7" is converted to the type of w, l and s keep
    // their defaults, and "unknown" is no parameter of the pcell, so it leaves no trace in the
    // hash.
    QStringList all = readVariant("pc", {QStringLiteral("w"), QStringLiteral("unknown")}, {QStringLiteral("7"), QStringLiteral("1")});
    // The result starts with the name the plug-in returned; the recorded signals follow from index
    // 1.
    EXPECT_EQ(all.first(), variant);
    EXPECT_EQ(all.mid(1, 2), (QStringList{QStringLiteral("existCell(%1)").arg(q(variant)), QStringLiteral("addCell(%1)").arg(q(variant))}));
    EXPECT_TRUE(all.contains(QStringLiteral("addBox(0, 0, 7, 1, 2, 0)")));
    // A variant is added to what Korvane already shows, so the read sets no units and does not
    // change the current cell.
    EXPECT_TRUE(all.filter(QStringLiteral("setUnits")).isEmpty());
    EXPECT_TRUE(all.filter(QStringLiteral("setCurrentCell")).isEmpty());

    // The same values give the same name. The cell was received in the call before, so the
    // question is answered with yes and nothing is sent after it.
    all = readVariant("pc", {QStringLiteral("w")}, {QStringLiteral("7")});
    EXPECT_EQ(all, (QStringList{variant, QStringLiteral("existCell(%1)").arg(q(variant))})) << "Korvane has it now";

    oakit::unregisterPcellEvaluator("kitEval");
    // Other values than before, so the variant is one that Korvane has not received. Its name is
    // returned even though the kit cannot evaluate it.
    all = readVariant("pc", {QStringLiteral("s")}, {QStringLiteral("q")});
    const QString missing = QStringLiteral("pc~") + md5("w=1;l=0.5;s=q;");
    EXPECT_EQ(all.first(), missing);
    EXPECT_TRUE(all.contains(QStringLiteral("existCell(%1)").arg(q(missing)))) << lines(all);
}

TEST_F(LayoutPlacements, AStandardViaIsACellOfItsDefinitionAndParameters)
{
    oaStdViaDef* def = viaTechnology(oaVector(2, 0));
    oaViaParam via;
    // Fetches the definition's own parameters, so that the second via passes explicitly what the
    // first one leaves out.
    def->getParams(via);
    oaStdVia::create(top, def, oaTransform(oaPoint(10, 10)));
    oaStdVia::create(top, def, oaTransform(oaPoint(20, 10), oacR180), &via);
    // Names and values alternate. The order is part of the expectation, because both the hash and
    // the addCellData signals are built from this list from front to back.
    const QStringList pairs = {QStringLiteral("oaType"), QStringLiteral("oaStdVia"), QStringLiteral("oaViaDefName"),
                               QStringLiteral("V12"), QStringLiteral("layer1Enc"), QStringLiteral("1/1"),
                               QStringLiteral("layer2Enc"), QStringLiteral("2/0"), QStringLiteral("implant1Enc"),
                               QStringLiteral("0/0"), QStringLiteral("implant2Enc"), QStringLiteral("0/0"),
                               QStringLiteral("layer1Offset"), QStringLiteral("0/0"), QStringLiteral("layer2Offset"),
                               QStringLiteral("0/0"), QStringLiteral("cutSpacing"), QStringLiteral("0/0"),
                               QStringLiteral("originOffset"), QStringLiteral("0/0"), QStringLiteral("cutWidth"),
                               QStringLiteral("2"), QStringLiteral("cutHeight"), QStringLiteral("2"),
                               QStringLiteral("cutLayer"), QStringLiteral("11"), QStringLiteral("cutColumns"),
                               QStringLiteral("1"), QStringLiteral("cutRows"), QStringLiteral("1"),
                               QStringLiteral("layer1"), QStringLiteral("10"), QStringLiteral("layer2"), QStringLiteral("12")};
    QByteArray hashed;
    // Steps over pairs and joins them as "oaType=oaStdVia;oaViaDefName=V12;" and so on; the
    // condition keeps the value at i + 1 inside the list.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        hashed += pairs[i].toLatin1() + '=' + pairs[i + 1].toLatin1() + ';';
    const QString cell = QStringLiteral("V12~") + md5(hashed);
    QStringList expected = {QStringLiteral("addCell(%1)").arg(q(cell)), QStringLiteral("addCellNumData(1, \"lib\")"),
                            QStringLiteral("addCellNumData(3, \"V12\")"), QStringLiteral("addCellNumData(4, \"layout\")")};
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        expected << QStringLiteral("addCellData(%1, %2)").arg(q(pairs[i]), q(pairs[i + 1]));
    // The 2 by 2 cut is centred on the origin, giving (-1,-1) with size 2 by 2 on layer 11. Layer
    // 10 grows by its enclosure 1/1 on every side to 4 by 4 from (-2,-2). Layer 12 grows by 2/0,
    // in x alone, to 6 by 2 from (-3,-1).
    expected << QStringLiteral("addBox(-2, -2, 4, 4, 10, 0)") << QStringLiteral("addBox(-3, -1, 6, 2, 12, 0)")
             << QStringLiteral("addBox(-1, -1, 2, 2, 11, 0)") << QStringLiteral("endCell()");
    const QStringList all = read("top");
    EXPECT_EQ(lines(cellOf(all, cell)), lines(expected));
    // Position and rotation belong to the reference and not to the hash, which is why the turned
    // via shares the cell.
    EXPECT_EQ(lines(all.filter(QStringLiteral("addCellRef"))),
              lines({QStringLiteral("addCellRef(%1, (10,10), \"\", \"V12\")").arg(q(cell)),
                     QStringLiteral("addCellRef(%1, (20,10), \"R180\", \"V12\")").arg(q(cell))}))
        << "one cell for equal parameters";
}

TEST_F(LayoutPlacements, ACustomViaIsTheCellOfItsMasterWithItsDefinitionsLayers)
{
    oaTech* tech = oaTech::create(oaLib::find(name("lib")));
    const oaPhysicalLayer* m1 = oaPhysicalLayer::create(tech, "m1", 10);
    const oaPhysicalLayer* m2 = oaPhysicalLayer::create(tech, "m2", 12);
    oaCustomViaDef* def = oaCustomViaDef::create(tech, "CV", name("lib"), name("inv"), name("layout"), m1, m2);
    // The definition is valid in itself, but no cell gone exists to serve as its master.
    oaCustomViaDef* lost = oaCustomViaDef::create(tech, "LOST", name("lib"), name("gone"), name("layout"), m1, m2);
    oaCustomVia::create(top, def, oaTransform(oaPoint(1, 2)));
    oaCustomVia::create(top, lost, oaTransform(oaPoint(1, 2)));
    const QStringList all = read("top");
    // The hash text covers the via's definition and layers, so the cell differs in name from inv
    // placed as an ordinary instance, although the figures come from the same master.
    const QString cell = QStringLiteral("inv~") + md5("oaType=oaCustomVia;oaViaDefName=CV;layer1=10;layer2=12;");
    // Skips the addCell line and the three lines of library, cell and view, and takes the four
    // pairs after them.
    EXPECT_EQ(lines(cellOf(all, cell).mid(4, 4)),
              lines({QStringLiteral("addCellData(\"oaType\", \"oaCustomVia\")"), QStringLiteral("addCellData(\"oaViaDefName\", \"CV\")"),
                     QStringLiteral("addCellData(\"layer1\", \"10\")"), QStringLiteral("addCellData(\"layer2\", \"12\")")}));
    EXPECT_TRUE(all.contains(QStringLiteral("addCellRef(%1, (1,2), \"\", \"CV\")").arg(q(cell)))) << lines(all);
    // The report names the definition, LOST, and not the master that is missing.
    EXPECT_TRUE(all.contains(QStringLiteral("reportError(\"custom via not found\", 1, \"LOST\")")));
}

TEST_F(LayoutPlacements, GetParameterAppendsThePcellsDefaultsAsKorvaneOffersThem)
{
    // One parameter of each kind. Float and double are both offered as "double", and the value is
    // cut to six significant digits, so 1234567 becomes 1.23457e+06. The boolean is offered as a
    // list of both choices. The last one is of an application's own type: it is marked
    // "unsupported" and has an empty value, which keeps the three lists equally long.
    seedPcell("kitEval", params({oaParam("w", 2), oaParam("f", 1.5f), oaParam("d", 1234567.0), oaParam("s", oaString("t")),
                                 [] { oaParam b; b.setName("b"); b.setBooleanVal(false); return b; }(),
                                 oaParam("a", oaString("app"), oaByteArray())}));
    registerEvaluator("kitEval");
    // The entry already in each list must survive at the front, which shows that the call appends
    // and does not clear.
    QStringList names{QStringLiteral("kept")}, types{QStringLiteral("kept")}, values{QStringLiteral("kept")};
    plugin.getParameter(QStringLiteral("lib"), QStringLiteral("pc"), QStringLiteral("layout"), &names, &types, &values);
    EXPECT_EQ(names, (QStringList{QStringLiteral("kept"), QStringLiteral("w"), QStringLiteral("f"), QStringLiteral("d"),
                                  QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(types, (QStringList{QStringLiteral("kept"), QStringLiteral("int"), QStringLiteral("double"), QStringLiteral("double"),
                                  QStringLiteral("string"), QStringLiteral("list"), QStringLiteral("unsupported")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("kept"), QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("1.23457e+06"),
                                   QStringLiteral("t"), QStringLiteral("false true"), QString()}));

    // One list serves as names, types and values at once, so an entry added to whichever of them
    // would show.
    QStringList none;
    plugin.getParameter(QStringLiteral("lib"), QStringLiteral("inv"), QStringLiteral("layout"), &none, &none, &none);
    plugin.getParameter(QStringLiteral("lib"), QStringLiteral("nothing"), QStringLiteral("layout"), &none, &none, &none);
    EXPECT_TRUE(none.isEmpty()) << "a view that is no pcell, or none, adds nothing";
    EXPECT_TRUE(oakit::openDesigns().empty());
}
