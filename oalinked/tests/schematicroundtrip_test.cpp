// A schematic read, saved again the way Korvane saves what it read, and read
// once more sends what it sent the first time.
#include "schematicreplay.h"
#include "schematictest.h"

namespace {

// A master with a bus terminal of that name.
void seedMaster(oaBlock* symbol, const char* term, unsigned start, unsigned stop)
{
    // The bundle net comes first because the terminal is created on it. Both take the same range,
    // so their widths agree: 0 to 7 gives eight bits on each side.
    oaTerm::create(oaBundleNet::create(symbol, vectorBundle(term, start, stop)), oaName(oaVectorName(oaConvert::ns, term, start, stop)));
}

} // namespace

// The first of the two readings before the save is the yardstick, the second feeds the replay. The
// reading after the save must then give the same signals in the same order.
TEST_F(SchematicTest, AReadingSavedAgainReadsTheSame)
{
    seedMaster(newView("nmos", "symbol", oacSchematicSymbol), "B", 0, 7);
    seedMaster(newView("inv", "symbol", oacSchematicSymbol), "A", 0, 3);
    oaBlock* top = newView("top");
    const unsigned drawing = oavPurposeNumberDrawing;

    // Pins, then wires, then the nets only instances use: the order Korvane saves them in.
    oaNet* in = oaNet::create(top, scalarName("in"));
    oaPin* inPin = oaPin::create(oaTerm::create(in, scalarName("in"), oacInputTermType));
    oaNet* vdd = oaNet::create(top, scalarName("vdd!"), oacPowerSigType, true);
    oaPin::create(oaTerm::create(vdd, scalarName("vdd!")));
    oaNet* other = oaNet::create(top, scalarName("n\u00e4h"), oacAnalogSigType);
    oaPin* otherPin = oaPin::create(oaTerm::create(other, scalarName("n\u00e4h"), oacOutputTermType));
    oaNet* mid = oaNet::create(top, scalarName("mid"));
    oaNet* clk = oaNet::create(top, scalarName("clk"));
    // d runs from 7 to 0 while the terminal B it is joined to runs from 0 to 7: eight bits both,
    // in opposite directions.
    oaBundleNet* d = oaBundleNet::create(top, vectorBundle("d", 7, 0));
    oaBundleNet* bus = oaBundleNet::create(top, vectorBundle("n", 0, 3));

    const struct {
        const char* name;
        oaOrientEnum orient;
    } placed[] = {{"M1", oacR90}, {"M2", oacMYR90}, {"M3", oacMY}, {"M4", oacR270}};
    int x = 0;
    for (const auto& p : placed) {
        // x grows before it is used, so M1 to M4 stand at 40, 80, 120 and 160.
        oaScalarInst* inst = oaScalarInst::create(top, kitName("lib"), kitName("nmos"), kitName("symbol"), kitName(p.name), oaTransform(oaPoint(x += 40, 0), p.orient));
        oaStringProp::create(inst, "w", "2u");
        oaIntProp::create(inst, "m", 2);
        oaStringProp::create(inst, "labelOffset", "3 -4");
        oaInstTerm::create(d, inst, oaName(oaVectorName(oaConvert::ns, "B", 0, 7)));
    }
    // This test seeds no view sym2, so M5 names a master that was not made here; the same holds
    // for R1 from the library parts.
    oaScalarInst::create(top, kitName("lib"), kitName("nmos"), kitName("sym2"), kitName("M5"), oaTransform(oaPoint(0, 40), oacMX));
    oaScalarInst::create(top, kitName("parts"), kitName("res"), kitName("KorvaneComponent"), kitName("R1"), oaTransform(oaPoint(0, 80)));
    oaVectorInst* vector = oaVectorInst::create(top, kitName("lib"), kitName("inv"), kitName("symbol"), kitName("I3"), 0, 3, oaTransform(oaPoint(0, 120)));
    oaInstTerm::create(bus, vector, oaName(oaVectorName(oaConvert::ns, "A", 0, 3)));
    // The symbol of inv is seeded with A alone, so this connection names a terminal that the
    // master does not have.
    oaInstTerm::create(clk, vector, scalarName("CK"));

    // The four rectangles on layer 229 are centred at x 0, 100, 200 and 300. The first and last
    // belong to a pin, the second to a net and the third to neither.
    oaRect* inRect = oaRect::create(top, 229, 0, oaBox(-8, -8, 8, 8));
    inRect->addToPin(inPin);
    oaStringProp::create(inRect, "type", "digitalIn");
    oaStringProp::create(inRect, "symbol", "pinLeftIn");
    oaRect* vddRect = oaRect::create(top, 229, 0, oaBox(92, -8, 108, 8));
    vddRect->addToNet(vdd);
    oaStringProp::create(vddRect, "type", "power");
    oaStringProp::create(oaRect::create(top, 229, 0, oaBox(192, -8, 208, 8)), "type", "analogOut");
    oaShape* otherRect = oaRect::create(top, 229, 0, oaBox(292, -8, 308, 8));
    otherRect->addToPin(otherPin);
    oaStringProp::create(otherRect, "type", "analogOut");
    oaLine::create(top, 228, drawing, pointArray({{0, 0}, {50, 0}}))->addToNet(in);
    oaLine::create(top, 228, drawing, pointArray({{50, 0}, {50, 50}}))->addToNet(mid);
    oaLine::create(top, 228, drawing, pointArray({{60, 0}, {60, 50}}));
    oaStringProp::create(oaLine::create(top, 228, drawing, pointArray({{70, 0}, {70, 50}})), "bus", "true");
    // The centre is (50,0), the point where the wires of in and mid meet.
    oaEllipse::create(top, 228, drawing, oaBox(45, -5, 55, 5));
    oaDot::create(top, 229, drawing, oaPoint(200, -50), 0, 0);
    oaStringProp::create(oaRect::create(top, 231, drawing, oaBox(0, 0, 10, 5)), "color", "#123456");
    oaStringProp::create(oaPolygon::create(top, 231, drawing, pointArray({{0, 0}, {9, 0}, {9, 9}})), "color", "red");
    oaLine::create(top, 231, drawing, pointArray({{1, 1}, {5, 5}, {9, 1}}));
    oaEllipse::create(top, 231, drawing, oaBox(0, 0, 20, 10));
    oaStringProp::create(addText(top, 231, "note", oaPoint(10, 10), 8, oacLowerLeftTextAlign), "color", "red");
    addText(top, 231, "turned", oaPoint(30, 30), 10, oacUpperRightTextAlign, oacR90);
    addText(top, 231, "mirrored", oaPoint(30, 30), 10, oacCenterLeftTextAlign, oacMXR90);
    oaStringProp::create(addText(top, 228, "mid", oaPoint(50, 25), 10, oacLowerLeftTextAlign), "labelOffset", "3 4");
    addText(top, 228, "in", oaPoint(20, 0), 6, oacUpperLeftTextAlign);
    closeSeeded();

    plugin.openSchematic(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    const QStringList first = sent();
    // Made after the first transcript is taken, so it can follow the second opening but not the
    // first.
    SchematicReplay replay(&plugin);
    plugin.openSchematic(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    // sent() emptied the recorder after the first opening, so this list holds the second one
    // alone. A difference ends the test, since the comparison after the save would then prove
    // nothing.
    ASSERT_EQ(sent(), first);
    // filter() keeps the entries that contain the text. The seven are M1 to M5, R1 and I3, whose
    // four bits count as one placement.
    EXPECT_EQ(first.filter(QStringLiteral("addPlacement")).size(), 7);
    EXPECT_EQ(first.filter(QStringLiteral("addPort")).size(), 3);
    EXPECT_EQ(first.filter(QStringLiteral("netType")).size(), 3);

    replay.saveInto(&plugin, QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"));
    // This call also takes the signals of the save out of the recorder; otherwise they would stand
    // in front of the next reading and spoil the last comparison.
    EXPECT_EQ(sent().filter(QStringLiteral("reportError")), QStringList{}) << "the save went through";
    plugin.openSchematic(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    const QStringList second = sent();
    EXPECT_EQ(second, first) << lines(second);
}
