// Schematic views read for Korvane: placements, connections, the two shape
// passes, net types and what ends a reading.
#include "schematictest.h"

#include <cmath>

namespace {

// Builds small views directly in the kit, has the plug-in open them and compares the signals sent,
// in order, with lists written out by hand. A test fills the block that newView returns; read then
// closes the seeded designs, drops earlier signals and returns those of the reading, and
// readContent also checks and removes the three lines of cell data. The lists follow the order of
// a reading: instances, a first pass over the shapes, a second one for texts and labels, then net
// types. Shapes are told apart by layer number and by what they are attached to, so the seeds vary
// both.
oaTextAttributes textAt(oaPoint origin, unsigned height, oaTextAlignEnum align, oaOrientEnum orient = oacR0)
{
    oaTextAttributes attrs;
    attrs.origin = origin;
    attrs.height = height;
    attrs.align = align;
    attrs.orient = orient;
    return attrs;
}

// Holds only for the view "schematic" of cell "top" in "lib", so readContent works with read's
// default arguments alone.
const QStringList cellData = {QStringLiteral("addCellNumData(1, \"lib\")"), QStringLiteral("addCellNumData(3, \"top\")"),
                              QStringLiteral("addCellNumData(4, \"schematic\")")};

class SchematicReader : public SchematicTest {
protected:
    QStringList read(const char* cell = "top", const char* view = "schematic")
    {
        // The plug-in is to open the view afresh, so the designs the test has filled are closed
        // first.
        closeSeeded();
        // The result is dropped on purpose: it takes away what was sent before, so the list
        // returned below belongs to this reading alone.
        sent();
        plugin.openSchematic(QStringLiteral("lib"), QString::fromUtf8(cell), QString::fromUtf8(view), QString());
        return sent();
    }
    // What the reading sent after the cell data.
    QStringList readContent()
    {
        const QStringList all = read();
        // A mismatch is reported but does not stop the test, so the content is still compared.
        EXPECT_EQ(all.mid(0, 3), cellData);
        return all.mid(3);
    }
};

} // namespace

TEST_F(SchematicReader, AnEmptyViewSendsItsCellDataAndLeavesNothingOpen)
{
    newView("top");
    EXPECT_EQ(read(), cellData);
    EXPECT_TRUE(oakit::openDesigns().empty());
    EXPECT_EQ(plugin.saving.design, nullptr) << "the design read is not the plug-in's current design";

    newView("sym", "symbol", oacSchematicSymbol);
    // A symbol view is read all the same; the report comes after its cell data and there is no
    // "Aborted." line.
    EXPECT_EQ(read("sym", "symbol"),
              (QStringList{QStringLiteral("addCellNumData(1, \"lib\")"), QStringLiteral("addCellNumData(3, \"sym\")"),
                           QStringLiteral("addCellNumData(4, \"symbol\")"),
                           QStringLiteral("reportError(\"Symbol opened as schematic, use the component-edit feature to "
                                          "modify the symbol inside the OpenAccess database\", 2, \"\")")}));
}

TEST_F(SchematicReader, InstancesArePlacedWithTheirDataAndBusConnections)
{
    oaBlock* block = newView("top");
    oaNet* a = oaNet::create(block, scalarName("a"));
    oaNet* clk = oaNet::create(block, scalarName("clk"));
    oaNet* d = oaBundleNet::create(block, vectorBundle("d", 7, 0));
    oaNet* bus = oaBundleNet::create(block, vectorBundle("n", 0, 3));

    // Orientations arrive under other names: oacR90 is sent as "R270", oacMY as "R180M" and oacR0
    // as an empty text. The view name "symbol" leaves the cell name bare and gives the library the
    // ending ".oa".
    oaScalarInst* m1 = oaScalarInst::create(block, kitName("analog"), kitName("nmos"), kitName("symbol"), kitName("M1"), oaTransform(oaPoint(10, 20), oacR90));
    oaStringProp::create(m1, "w", "2u");
    // This property is not sent as text like "w"; its two numbers become the point (3,-4).
    oaStringProp::create(m1, "labelOffset", "3 -4");
    // A single-bit terminal on a scalar instance sends no connection, so "G" does not appear in
    // the list below.
    oaInstTerm::create(a, m1, scalarName("G"));
    // Terminal and net each keep their own direction: B<0:7> goes with d<7:0>.
    oaInstTerm::create(d, m1, oaName(oaVectorName(oaConvert::ns, "B", 0, 7)));
    // A view with another name is put before the cell, giving "sym2@nmos".
    oaScalarInst::create(block, kitName("analog"), kitName("nmos"), kitName("sym2"), kitName("M2"), oaTransform(oaPoint(0, 0)));
    // This view name is the exception: the cell stays "nmos" and the library is sent without
    // ".oa".
    oaScalarInst::create(block, kitName("analog"), kitName("nmos"), kitName("KorvaneComponent"), kitName("M3"), oaTransform(oaPoint(-5, 5), oacMY));
    // A vector instance is placed once and then widened by upgradeToVectorPlacement(0, 3). After
    // that its connected terminals are sent whatever their width, so "CK" appears here although
    // "G" on M1 did not.
    oaVectorInst* vector = oaVectorInst::create(block, kitName("analog"), kitName("inv"), kitName("symbol"), kitName("I3"), 0, 3, oaTransform(oaPoint(1, 2)));
    oaInstTerm::create(bus, vector, oaName(oaVectorName(oaConvert::ns, "A", 0, 3)));
    oaInstTerm::create(clk, vector, scalarName("CK"));
    // A terminal on no net sends nothing.
    oaInstTerm::create(nullptr, vector, scalarName("X"));
    oaScalarInst::create(block, kitName("analog"), kitName("res"), kitName("symbol"), kitName("[x]"), oaTransform(oaPoint(0, 0)));

    EXPECT_EQ(readContent(),
              (QStringList{
                  QStringLiteral("addPlacement(\"nmos\", \"analog.oa\", (10,20), \"R270\")"),
                  QStringLiteral("setDataString(\"w\", \"2u\")"),
                  QStringLiteral("setDataPoint(1, (3,-4))"),
                  QStringLiteral("setDataString(\"devicename\", \"M1\")"),
                  QStringLiteral("setVectorPlacementConnection(\"B<0:7>\", \"d<7:0>\")"),
                  QStringLiteral("addPlacement(\"sym2@nmos\", \"analog.oa\", (0,0), \"\")"),
                  QStringLiteral("setDataString(\"devicename\", \"M2\")"),
                  QStringLiteral("addPlacement(\"nmos\", \"analog\", (-5,5), \"R180M\")"),
                  QStringLiteral("setDataString(\"devicename\", \"M3\")"),
                  QStringLiteral("addPlacement(\"inv\", \"analog.oa\", (1,2), \"\")"),
                  QStringLiteral("setDataString(\"devicename\", \"I3\")"),
                  QStringLiteral("upgradeToVectorPlacement(0, 3)"),
                  QStringLiteral("setVectorPlacementConnection(\"A<0:3>\", \"n<0:3>\")"),
                  QStringLiteral("setVectorPlacementConnection(\"CK\", \"clk\")"),
                  QStringLiteral("addPlacement(\"res\", \"analog.oa\", (0,0), \"\")"),
                  QStringLiteral("setDataString(\"devicename\", \"[x]\")"),
              }));
}

TEST_F(SchematicReader, TheFirstPassSendsFiguresWiresAndPins)
{
    oaBlock* block = newView("top");
    const unsigned drawing = oavPurposeNumberDrawing;
    oaNet* single = oaNet::create(block, scalarName("n[1]"));
    oaNet* plain = oaNet::create(block, scalarName("a"));
    oaNet* bus = oaBundleNet::create(block, vectorBundle("d", 7, 0));
    oaNet* vdd = oaNet::create(block, scalarName("vdd!"), oacPowerSigType, true);
    // One bit of a bus, to show its two spellings: the port is sent as "A<0>", the net type as
    // "A[0]".
    oaNet* pinNet = oaBusNetBit::create(block, kitName("A"), 0);
    oaPin* pin = oaPin::create(oaBusTermBit::create(pinNet, kitName("A"), 0, oacInputTermType));

    // An arc is sent as centre, start and end. The box has its centre at (0,0) and a radius of 10,
    // so angles 0 and pi give (10,0) and (-10,0).
    oaArc::create(block, 231, drawing, oaBox(-10, -10, 10, 10), 0, 3.14159265358979323846);
    // The dots show how layer and net decide: 229 gives a ground, 228 a wire dot, and 231 a wire
    // dot only when the dot is on a net.
    oaDot::create(block, 229, drawing, oaPoint(5, 5), 2, 2);
    oaDot::create(block, 228, drawing, oaPoint(6, 6));
    oaDot::create(block, 231, drawing, oaPoint(7, 7))->addToNet(plain);
    // On no net and on layer 231 the dot becomes a rectangle. Half of 5 and of 3 are cut to 2 and
    // 1, so around (10,10) it runs from (8,11) to (12,9).
    oaDot::create(block, 231, drawing, oaPoint(10, 10), 5, 3);
    // On the wire layer an ellipse is a dot at the centre of its box; on layer 231 the next one
    // stays a circle.
    oaEllipse::create(block, 228, drawing, oaBox(-5, -5, 5, 5));
    oaEllipse::create(block, 231, drawing, oaBox(0, 0, 10, 20));
    // A net of several bits makes a line a bus, even on layer 231.
    oaLine::create(block, 231, drawing, pointArray({{0, 0}, {0, 9}}))->addToNet(bus);
    oaLine* flagged = oaLine::create(block, 231, drawing, pointArray({{0, 1}, {0, 9}}));
    flagged->addToNet(plain);
    // The property makes this line a bus although its net has a single bit.
    oaStringProp::create(flagged, "bus", "true");
    oaLine::create(block, 228, drawing, pointArray({{0, 2}, {0, 9}}))->addToNet(single);
    // A line on the wire layer needs no net to be a wire; it is sent with an empty net name.
    oaLine::create(block, 228, drawing, pointArray({{0, 3}, {0, 9}}));
    oaStringProp::create(oaLine::create(block, 228, drawing, pointArray({{0, 4}, {0, 9}})), "bus", "");
    // Without a net on layer 231 the line is plain drawing. Its "color" is used in place of
    // "deviceColor", which figures without that property get.
    oaStringProp::create(oaLine::create(block, 231, drawing, pointArray({{0, 5}, {0, 9}})), "color", "#ff0000");
    oaPath::create(block, 228, drawing, 2, pointArray({{1, 0}, {9, 0}}))->addToNet(plain);
    oaPath::create(block, 228, drawing, 2, pointArray({{2, 0}, {9, 0}}))->addToNet(bus);
    // A path of width 4 on no net is sent as its outline, 2 above and 2 below the centre line.
    oaPath::create(block, 231, drawing, 4, pointArray({{0, 0}, {10, 0}}));
    oaPathSeg::create(block, 231, drawing, oaPoint(0, 0), oaPoint(5, 5));
    oaPathSeg::create(block, 228, drawing, oaPoint(1, 1), oaPoint(5, 5))->addToNet(plain);
    // The first point is repeated at the end, so three corners arrive as four points.
    oaPolygon::create(block, 231, drawing, pointArray({{0, 0}, {4, 0}, {4, 4}}));
    oaRect::create(block, 231, drawing, oaBox(0, 0, 4, 8));
    // A rectangle on a pin becomes a port at its centre. The x range -3 to 0 has its middle at
    // -1.5, which is cut towards zero to -1.
    oaRect* port = oaRect::create(block, 229, drawing, oaBox(-3, -3, 0, 1));
    port->addToPin(pin);
    oaStringProp::create(port, "type", "digitalIn");
    // On layer 229 a net is enough to make a port, without a pin. The net was created as a global
    // one, so setGlobal(true) follows the port's data.
    oaRect* global = oaRect::create(block, 229, drawing, oaBox(0, 0, 10, 10));
    global->addToNet(vdd);
    oaStringProp::create(global, "symbol", "pinTop");
    // A rectangle on layer 229 with neither pin nor net is not sent.
    oaRect::create(block, 229, drawing, oaBox(0, 0, 2, 2));
    addText(block, 231, "plain", oaPoint(0, 0), 10, oacLowerLeftTextAlign);
    // Evaluated text goes out in the first pass with its expression untouched, ahead of the plain
    // text created before it.
    oaEvalText::create(block, 236, drawing, "[@instanceName]", oaPoint(3, 4), oacLowerLeftTextAlign, oacR0, oacStickFont, 6);
    // A text display of this type sends nothing; "w=1" is missing from the list below.
    oakit::addTextDisplay(block, oacTextOverrideType, "w=1", 231, drawing, textAt(oaPoint(0, 0), 5, oacLowerLeftTextAlign));

    EXPECT_EQ(readContent(),
              (QStringList{
                  QStringLiteral("addArc([(0,0) (10,0) (-10,0)], \"deviceColor\")"),
                  QStringLiteral("addGround((5,5))"),
                  QStringLiteral("addWireDot((6,6))"),
                  QStringLiteral("addWireDot((7,7))"),
                  QStringLiteral("addRect((8,11), (12,9), \"deviceColor\")"),
                  QStringLiteral("addWireDot((0,0))"),
                  QStringLiteral("addCircle((0,0), (10,20), \"deviceColor\")"),
                  QStringLiteral("addBus([(0,0) (0,9)])"),
                  QStringLiteral("addBus([(0,1) (0,9)])"),
                  QStringLiteral("addWire([(0,2) (0,9)], \"n[1]\")"),
                  QStringLiteral("addWire([(0,3) (0,9)], \"\")"),
                  QStringLiteral("addBus([(0,4) (0,9)])"),
                  QStringLiteral("addPolyline([(0,5) (0,9)], \"#ff0000\")"),
                  QStringLiteral("addWire([(1,0) (9,0)], \"a\")"),
                  QStringLiteral("addBus([(2,0) (9,0)])"),
                  QStringLiteral("addPolygon([(0,2) (10,2) (10,-2) (0,-2)], \"deviceColor\")"),
                  QStringLiteral("addPolyline([(0,0) (5,5)], \"deviceColor\")"),
                  QStringLiteral("addWire([(1,1) (5,5)], \"a\")"),
                  QStringLiteral("addPolygon([(0,0) (4,0) (4,4) (0,0)], \"deviceColor\")"),
                  QStringLiteral("addRect((0,0), (4,8), \"deviceColor\")"),
                  QStringLiteral("addPort((-1,-1), \"A<0>\")"),
                  QStringLiteral("setDataString(\"type\", \"digitalIn\")"),
                  QStringLiteral("addPort((5,5), \"vdd!\")"),
                  QStringLiteral("setDataString(\"symbol\", \"pinTop\")"),
                  QStringLiteral("setGlobal(true)"),
                  QStringLiteral("addText((3,4), \"deviceColor\", \"[@instanceName]\", 0, 6)"),
                  // The second pass: the plain text.
                  QStringLiteral("addText((0,0), \"deviceColor\", \"plain\", 0, 10)"),
                  QStringLiteral("netType(\"A[0]\", \"digitalIn\")"),
              }));
}

TEST_F(SchematicReader, LayerMaxDecidesWhetherWiresAndPinsAreRecognised)
{
    oaBlock* block = newView("top");
    const unsigned drawing = oavPurposeNumberDrawing;
    oaLine::create(block, 228, drawing, pointArray({{0, 0}, {0, 9}}));
    oaRect::create(block, 229, drawing, oaBox(0, 0, 2, 2));
    oaDot::create(block, 229, drawing, oaPoint(4, 4), 2, 2);
    addText(block, 228, "vdd", oaPoint(0, 0), 10, oacLowerLeftTextAlign);
    closeSeeded();
    const struct {
        // A layer counts as wire or pin layer only while its number is below layerMax. With 228
        // everything is plain drawing, with 229 the wires and labels of layer 228 are recognised,
        // and with 230 the grounds and pins of layer 229 too. The rectangle, on no pin or net,
        // then disappears.
        int layerMax;
        QStringList content;
    } cases[] = {
        {228,
         {QStringLiteral("addPolyline([(0,0) (0,9)], \"deviceColor\")"), QStringLiteral("addRect((0,0), (2,2), \"deviceColor\")"),
          QStringLiteral("addRect((3,5), (5,3), \"deviceColor\")"),
          QStringLiteral("addText((0,0), \"deviceColor\", \"vdd\", 0, 10)")}},
        {229,
         {QStringLiteral("addWire([(0,0) (0,9)], \"\")"), QStringLiteral("addRect((0,0), (2,2), \"deviceColor\")"),
          QStringLiteral("addRect((3,5), (5,3), \"deviceColor\")"), QStringLiteral("addWireLabel((0,0), \"vdd\", (0,0))"),
          QStringLiteral("setDataString(\"height\", \"10\")")}},
        {230,
         {QStringLiteral("addWire([(0,0) (0,9)], \"\")"), QStringLiteral("addGround((4,4))"),
          QStringLiteral("addWireLabel((0,0), \"vdd\", (0,0))"), QStringLiteral("setDataString(\"height\", \"10\")")}},
    };
    for (const auto& c : cases) {
        // The limit is set before each reading, and the stored view stays the same, so the three
        // lists differ by the limit alone.
        plugin.setLayerMax(c.layerMax, 256);
        EXPECT_EQ(readContent(), c.content) << c.layerMax;
    }
}

TEST_F(SchematicReader, TheSecondPassPlacesTextsLabelsAndNameLabels)
{
    oaBlock* block = newView("top");
    addText(block, 228, "vdd", oaPoint(0, 0), 10, oacLowerLeftTextAlign);
    // Texts on the label layer that hold a colon or a comma are not sent as labels, nor as
    // anything else; this one and the next are missing below.
    addText(block, 228, "a:b", oaPoint(0, 0), 10, oacLowerLeftTextAlign);
    addText(block, 228, "x,y", oaPoint(0, 0), 10, oacLowerLeftTextAlign);
    // A "labelOffset" is taken as it stands and replaces the offset worked out from the alignment;
    // "clk" below has none and gets (-20,-10).
    oaStringProp::create(addText(block, 228, "gnd", oaPoint(1, 1), 8, oacUpperRightTextAlign), "labelOffset", "5 -7");
    addText(block, 228, "clk", oaPoint(2, 2), 10, oacUpperRightTextAlign);
    // Korvane gets the lower left corner, so the text's size is taken off its origin. Four
    // characters at height 10 count as 28 wide: (100,50) becomes (72,40).
    addText(block, 231, "abcd", oaPoint(100, 50), 10, oacUpperRightTextAlign);
    // Mirroring turns the shift as well: with oacMX the height is no longer taken off, giving
    // (72,50), and with oacMY below the width is not, giving (100,40).
    addText(block, 231, "abcd", oaPoint(100, 50), 10, oacUpperRightTextAlign, oacMX);
    addText(block, 231, "abcd", oaPoint(100, 50), 10, oacUpperRightTextAlign, oacMY);
    // Upper left alignment shifts only by the height, and the rotation turns that from down to
    // left: (90,50), with the angle sent as -90.
    oaStringProp::create(addText(block, 231, "abcd", oaPoint(100, 50), 10, oacUpperLeftTextAlign, oacR270), "color", "red");
    oaNet* net = oaNet::create(block, scalarName("n1"));
    // A net's name display is sent in both passes, as type 1 and then as type 2 with height and
    // offset. For "n1", 14 wide and 10 high, centring gives the offset (-7,-5).
    oaAttrDisplay::create(net, oacNameNetAttrType, 228, 237, oaPoint(7, 8), oacCenterCenterTextAlign, oacR0, oacStickFont, 10);
    oaNet* busNet = oaBundleNet::create(block, vectorBundle("B", 0, 3));
    // No terminal type is given here, and the net type comes out as "digitalInOut".
    oaTerm* busTerm = oaTerm::create(busNet, oaName(oaVectorName(oaConvert::ns, "B", 0, 3)));
    oaNet* scalarNet = oaNet::create(block, scalarName("s"));
    oaTerm* scalarTerm = oaTerm::create(scalarNet, scalarName("s"), oacOutputTermType);
    // A bus terminal's name is sent as "B[0:3]" in the first pass and as type 3 with "B<0:3>" in
    // the second; the scalar terminal next to it is sent the same way twice.
    oaAttrDisplay::create(busTerm, oacNameTermAttrType, 229, 237, oaPoint(1, 2), oacLowerLeftTextAlign, oacR0, oacStickFont, 5);
    oaAttrDisplay::create(scalarTerm, oacNameTermAttrType, 229, 237, oaPoint(3, 4), oacLowerLeftTextAlign, oacR0, oacStickFont, 5);

    const QStringList content = readContent();
    const QStringList expected{
        // First pass: every name display as type 1.
        QStringLiteral("setDataPointString(1, (7,8), \"n1\")"),
        QStringLiteral("setDataPointString(1, (1,2), \"B[0:3]\")"),
        QStringLiteral("setDataPointString(1, (3,4), \"s\")"),
        // Second pass.
        QStringLiteral("addWireLabel((0,0), \"vdd\", (0,0))"),
        QStringLiteral("setDataString(\"height\", \"10\")"),
        QStringLiteral("addWireLabel((1,1), \"gnd\", (5,-7))"),
        QStringLiteral("setDataString(\"height\", \"8\")"),
        QStringLiteral("addWireLabel((2,2), \"clk\", (-20,-10))"),
        QStringLiteral("setDataString(\"height\", \"10\")"),
        QStringLiteral("addText((72,40), \"deviceColor\", \"abcd\", 0, 10)"),
        QStringLiteral("addText((72,50), \"deviceColor\", \"abcd\", 0, 10)"),
        QStringLiteral("addText((100,40), \"deviceColor\", \"abcd\", 0, 10)"),
        QStringLiteral("addText((90,50), \"red\", \"abcd\", -90, 10)"),
        QStringLiteral("setDataPointString(2, (7,8), \"n1\")"),
        QStringLiteral("setDataString(\"height\", \"10\")"),
        QStringLiteral("setDataString(\"offsetX\", \"-7\")"),
        QStringLiteral("setDataString(\"offsetY\", \"-5\")"),
        QStringLiteral("setDataPointString(3, (1,2), \"B<0:3>\")"),
        QStringLiteral("setDataPointString(1, (3,4), \"s\")"),
        QStringLiteral("netType(\"B[0:3]\", \"digitalInOut\")"),
        QStringLiteral("netType(\"s\", \"digitalOut\")"),
    };
    EXPECT_EQ(content, expected) << lines(content);
}

TEST_F(SchematicReader, NetsWithTerminalsSendTheirTypes)
{
    oaBlock* block = newView("top");
    // The type comes from signal type and terminal direction together: signal with input gives
    // "digitalIn", analog with output "analogOut". Power gives "power" even on an output. The
    // clock and tie-high nets send nothing, though they have terminals.
    const struct {
        const char* name;
        oaSigTypeEnum sig;
        oaTermTypeEnum term;
    } nets[] = {
        {"in", oacSignalSigType, oacInputTermType},  {"vdd", oacPowerSigType, oacOutputTermType},
        {"clk", oacClockSigType, oacInputTermType},  {"out", oacAnalogSigType, oacOutputTermType},
        {"tie", oacTieHiSigType, oacInputOutputTermType},
    };
    for (const auto& spec : nets)
        oaTerm::create(oaNet::create(block, scalarName(spec.name), spec.sig), scalarName(spec.name), spec.term);
    // Without a terminal even a power net sends no type.
    oaNet::create(block, scalarName("floating"), oacPowerSigType);
    EXPECT_EQ(readContent(), (QStringList{QStringLiteral("netType(\"in\", \"digitalIn\")"),
                                          QStringLiteral("netType(\"vdd\", \"power\")"),
                                          QStringLiteral("netType(\"out\", \"analogOut\")")}));
}

TEST_F(SchematicReader, FailuresEndTheReadingAndReachKorvane)
{
    const QStringList aborted{QStringLiteral("reportError(\"Aborted.\", 0, \"\")")};
    // When the design does not open, the two reports are all that is sent; there is no cell data.
    EXPECT_EQ(read("none"), aborted + QStringList{QStringLiteral("reportError(\"can not open\", 1, \"\")")});

    // Creates a view and closes it without ever making a block. It opens, so the cell data goes
    // out first and is skipped by mid(3), and then the reading stops for lack of content.
    oaDesign* bare = oaDesign::open(oaConvert::toOaScalarName(QStringLiteral("lib")), oaConvert::toOaScalarName(QStringLiteral("bare")),
                                    oaConvert::toOaScalarName(QStringLiteral("schematic")), oaViewType::get(oacSchematic), 'w');
    bare->close();
    EXPECT_EQ(read("bare").mid(3), aborted + QStringList{QStringLiteral("reportError(\"no data\", 1, \"\")")});

    oaBlock* block = newView("top");
    oaScalarInst::create(block, kitName("lib"), kitName("inv"), kitName("symbol"), kitName("I1"), oaTransform(oaPoint(0, 0)));
    // The path is on no net, so it has to be turned into a polygon, which is the call made to fail
    // below. Instances are read before shapes, so the placement is out by then.
    oaPath::create(block, 231, 0, 2, pointArray({{0, 0}, {5, 0}}));
    closeSeeded();
    oakit::failNext("oaPath::convertToPolygon", "out of memory");
    QStringList got;
    EXPECT_EQ(printed([&] { got = read(); }), "ERROR (openSchematic): out of memory \n");
    // Three lines of cell data, the placement and its device name make five, so this failure is
    // printed and sends no report of its own.
    EXPECT_EQ(got.size(), 5) << "the placement sent before the failure stays sent";
    EXPECT_TRUE(oakit::openDesigns().empty()) << "the design is closed after a failure too";
}

TEST_F(SchematicReader, APcellOpensWithItsDefaultsAndALibraryByItsPath)
{
    // The evaluator draws a rectangle as wide as its first parameter, so the width read back shows
    // which value was used.
    oakit::registerPcellEvaluator("boxes", [](const oaDesign&, const oaParamArray& params, oaDesign& variant) {
        oaBlock* block = variant.getTopBlock();
        oaRect::create(block, 231, 0, oaBox(0, 0, params[0].getIntVal(), 1));
    });
    oaParamArray defaults;
    defaults.append(oaParam("w", 7));
    // The view has to exist and be closed before it is opened again and turned into a pcell.
    newView("top");
    closeSeeded();
    oakit::makePcell(oaDesign::open(oaConvert::toOaScalarName(QStringLiteral("lib")), oaConvert::toOaScalarName(QStringLiteral("top")),
                                    oaConvert::toOaScalarName(QStringLiteral("schematic")), 'r'),
                     "boxes", defaults);
    // makePcell was given an open design; closing it leaves the reading to open the view itself.
    oakit::openDesigns().front()->close();
    // The report about default parameters comes even before the cell data. The default w = 7 is
    // sent as an int and also sets the rectangle's right edge, (7,1).
    EXPECT_EQ(read(), (QStringList{QStringLiteral("reportError(\"Parametric symbol, open with default parameter\", 2, \"\")")}
                       + cellData
                       + QStringList{QStringLiteral("addCellDataInt(\"w\", 7)"),
                                     QStringLiteral("addRect((0,0), (7,1), \"deviceColor\")")}));

    // A library Korvane names by its directory need not be defined: the kit opens it.
    const QString other = makeLibrary(QStringLiteral("other"));
    plugin.openSchematic(QStringLiteral("other"), QStringLiteral("c"), QStringLiteral("schematic"), other);
    // Finding the library by name after the call shows that opening by directory has made it known
    // to the kit.
    EXPECT_NE(oaLib::find(oaConvert::toOaScalarName(QStringLiteral("other"))), nullptr);
}

TEST_F(SchematicReader, DebuggingTracesTheReading)
{
    oaBlock* block = newView("top");
    oaScalarInst* inst = oaScalarInst::create(block, kitName("analog"), kitName("nmos"), kitName("symbol"), kitName("M1"), oaTransform(oaPoint(0, 0)));
    oaStringProp::create(inst, "w", "2u");
    oaStringProp::create(oaLine::create(block, 228, 0, pointArray({{0, 0}, {0, 9}})), "color", "red");
    closeSeeded();
    // The flag is static and so not tied to one object. It is set after seeding, and the captured
    // text covers the reading alone.
    oaConvert::debug = true;
    // The colour of the one line is traced twice, before and after "line", so its property is read
    // twice in a single reading.
    EXPECT_EQ(printed([&] { read(); }), "need symbol analog nmos symbol\nset parameter...inst prop (w): 2u\nset instance name..."
                                        "end instance M1\nshape prop (color): red\nline\nshape prop (color): red\n"
                                        "end load schematic\n");
}
