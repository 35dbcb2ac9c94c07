// Schematics and symbols written through the kit: starting and ending a save,
// nets and wires, graphics and labels, ports and pins, placements, in the own
// and the reference style, and what a failing or stray save call does.
#include "schematictest.h"

#include <QCryptographicHash>

namespace {

// Lets a test write a figure's points in braces where it is drawn. The list goes through
// QList<QPoint>, from which a QPolygon can be built.
QPolygon polygon(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// The library for the views of these tests, as the plug-in's calls take it. The helpers that
// describe or seed a view spell the same name as a plain literal, so the two have to change
// together.
const QString lib = QStringLiteral("lib");

// Drives the plug-in's save calls and compares the saved view, line by line and in order, with the
// expected text. A test starts a save, sends its items and then asks for `written`, which ends the
// save; another `start` is needed before more can be saved. The style belongs to the plug-in and
// not to the save, so a test can switch it between two items. Styles 0 and 1 write the same item
// differently; 7 is neither, and shows which calls then write nothing and which still write a bare
// item.
class SchematicWriter : public SchematicTest {
protected:
    // Opens the save that the following calls write to. The style is set each time, so a test that
    // starts again without naming one is back at 0, whatever it had switched to before.
    void start(const char* cell = "top", const char* view = "schematic", int style = 0)
    {
        plugin.setSchematicStyle(style);
        plugin.saveSchematic(lib, QString::fromUtf8(cell), QString::fromUtf8(view));
    }
    // The view written, after saveClose.
    QStringList written(const char* cell = "top", const char* view = "schematic")
    {
        // The save has to end before the view is described. The first line describes the design
        // itself with its properties; it is checked and cut off, so expectations list only the
        // content. On an empty description `value(0)` gives an empty string and `mid(1)` an empty
        // list, so the test fails at the check instead of crashing.
        plugin.saveClose();
        const QStringList out = describeView("lib", cell, view);
        EXPECT_EQ(out.value(0).left(6), QStringLiteral("design"));
        return out.mid(1);
    }
};

} // namespace

// A new view's type comes from the call or from the view's name: saveSymbol makes a symbol of
// "sym", and saveSchematic makes one of a view named "symbol" in any mix of case. A view that
// exists already keeps the type it has.
TEST_F(SchematicWriter, AStartOpensOrCreatesTheViewAndEmptiesIt)
{
    const struct {
        const char* view;
        bool symbol;
        const char* type;
    } cases[] = {
        {"schematic", false, "schematic"}, {"Symbol", false, "schematicSymbol"}, {"SYMBOL", false, "schematicSymbol"},
        {"sym", true, "schematicSymbol"},
    };
    // The view names differ at least in case, so each round creates a view of its own. Each save
    // is closed before the next starts.
    for (const auto& c : cases) {
        if (c.symbol)
            plugin.saveSymbol(lib, QStringLiteral("new"), QString::fromUtf8(c.view));
        else
            plugin.saveSchematic(lib, QStringLiteral("new"), QString::fromUtf8(c.view));
        // This has to stop the test on failure, because the next line dereferences the design.
        ASSERT_NE(plugin.saving.design, nullptr) << c.view;
        EXPECT_EQ(plugin.saving.block, plugin.saving.design->getTopBlock());
        EXPECT_EQ(plugin.getViewType(lib, QStringLiteral("new"), QString::fromUtf8(c.view)), QString::fromUtf8(c.type)) << c.view;
        plugin.saveClose();
    }
    EXPECT_EQ(plugin.saving.design, nullptr);
    EXPECT_TRUE(oakit::openDesigns().empty()) << "saveClose closes what the save opened";

    // An existing view keeps its type and loses everything but the design's properties.
    oaBlock* block = newView("old");
    // The seeded view holds something of several kinds: a design property, a net with terminal and
    // pin, a shape on the net, and an instance. Starting a save has to remove the content of the
    // block, while the property, which sits on the design, stays.
    oaStringProp::create(block->getDesign(), "keep", "yes");
    oaNet* net = oaNet::create(block, scalarName("a"));
    oaPin::create(oaTerm::create(net, scalarName("a")));
    oaRect::create(block, 231, 0, oaBox(0, 0, 1, 1))->addToNet(net);
    oaScalarInst::create(block, oaConvert::toOaScalarName(lib), oaConvert::toOaScalarName(QStringLiteral("x")),
                         oaConvert::toOaScalarName(QStringLiteral("symbol")), oaConvert::toOaScalarName(QStringLiteral("I1")),
                         oaTransform(oaPoint(0, 0)));
    closeSeeded();
    // saveSymbol is used on a view that was seeded as a schematic, so the type asked for and the
    // type present disagree. The present one wins.
    plugin.saveSymbol(lib, QStringLiteral("old"), QStringLiteral("schematic"));
    EXPECT_EQ(plugin.getViewType(lib, QStringLiteral("old"), QStringLiteral("schematic")), QStringLiteral("schematic"));
    EXPECT_TRUE(written("old").isEmpty());
    EXPECT_EQ(describeView("lib", "old", "schematic").value(0), QStringLiteral("design {keep=yes}"));
}

// The last argument of saveNet decides what comes with the net: 0 gives the net alone, 1 adds a
// terminal and a pin, 2 also makes the net global. No port has given a direction here, so the
// terminals are inputOutput.
TEST_F(SchematicWriter, NetsGetTerminalsAndPinsByType)
{
    start();
    plugin.saveNet(5, QStringLiteral("clk"), 0);
    plugin.saveNet(6, QStringLiteral("out"), 1);
    plugin.saveNet(7, QStringLiteral("vdd!"), 2);
    // Names with an index in angle brackets become bits of a bus: a<3> is a[3]. The index of b<x>
    // is no number and is read as 0. In c>3< the brackets are the wrong way round, so it stays a
    // scalar name. In d<2>e the text after the bracket joins the base name, which gives de[2].
    plugin.saveNet(8, QStringLiteral("a<3>"), 1);
    plugin.saveNet(9, QStringLiteral("b<x>"), 0);
    plugin.saveNet(10, QStringLiteral("c>3<"), 0);
    plugin.saveNet(11, QStringLiteral("d<2>e"), 0);
    // A wire names its net by the number given to saveNet: 6 is "out". Number 99 belongs to no
    // net, and the wire is still drawn, but without one.
    plugin.saveWire(polygon({{0, 0}, {0, 10}}), 6);
    plugin.saveWire(polygon({{1, 0}, {1, 10}}), 99);
    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("ScalarNet clk signal"),
                             QStringLiteral("ScalarNet out signal"),
                             QStringLiteral("  ScalarTerm out inputOutput pins \"\""),
                             QStringLiteral("ScalarNet vdd! signal global"),
                             QStringLiteral("  ScalarTerm vdd! inputOutput pins \"\""),
                             QStringLiteral("BusNetBit a[3] signal"),
                             QStringLiteral("  BusTermBit a[3] inputOutput pins \"\""),
                             QStringLiteral("BusNetBit b[0] signal"),
                             QStringLiteral("ScalarNet c>3< signal"),
                             QStringLiteral("BusNetBit de[2] signal"),
                             QStringLiteral("Line 228/-1 (0,0) (0,10) net out"),
                             QStringLiteral("Line 228/-1 (1,0) (1,10)"),
                         }));
}

TEST_F(SchematicWriter, BusesDotsLabelsAndGrounds)
{
    start();
    plugin.saveNet(1, QStringLiteral("n"), 0);
    // A bus of a single point draws no line. The next one has no name, so it has no net to show
    // its width and is marked with the property bus=true instead. The last two name the same bits
    // and have to share one BusNet, since the expected list holds d[0:3] once.
    plugin.saveBus(polygon({{0, 0}}), QStringLiteral("d<0:3>"));
    plugin.saveBus(polygon({{0, 0}, {9, 0}}), QString());
    plugin.saveBus(polygon({{0, 1}, {9, 1}}), QStringLiteral("d<0:3>"));
    plugin.saveBus(polygon({{0, 2}, {9, 2}}), QStringLiteral("d<0:3>"));
    // A dot is an ellipse reaching 5 units each way from its place, so (5,5) gives (0,0 10,10).
    // Net number -1 leaves it without a net.
    plugin.saveWireDot(QPoint(5, 5), 1);
    plugin.saveWireDot(QPoint(6, 6), -1);
    // In style 0 the offset is kept as the property labelOffset, written "-3 4", and the text
    // stays at its point with alignment 2. A height of 10 is kept, while the -10 of the next label
    // becomes 0.
    plugin.saveWireLabel(QStringLiteral("n"), QPoint(1, 2), QPoint(-3, 4), 1, 10);
    plugin.saveWireLabel(QStringLiteral("free"), QPoint(1, 2), QPoint(0, 0), -1, -10);
    // Net 1 was saved as a plain net and ends up global once the ground is on it. The ground
    // itself is a dot of no size at its point.
    plugin.saveGround(1, QPoint(7, 7));
    plugin.setSchematicStyle(1);
    plugin.saveWireDot(QPoint(8, 8), 1);
    // In style 1 the offset is not stored. The label stays at (3,3) with no labelOffset, and the
    // alignment is 6 where style 0 gave 2.
    plugin.saveWireLabel(QStringLiteral("0123456789"), QPoint(3, 3), QPoint(-60, -6), 1, 10);
    plugin.setSchematicStyle(7);
    plugin.saveWireLabel(QStringLiteral("none"), QPoint(3, 3), QPoint(0, 0), 1, 10);
    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("ScalarNet n signal global"),
                             QStringLiteral("BusNet d[0:3] signal"),
                             QStringLiteral("Line 228/-1 (0,0) (9,0) {bus=true}"),
                             QStringLiteral("Line 228/-1 (0,1) (9,1) net d[0:3]"),
                             QStringLiteral("Line 228/-1 (0,2) (9,2) net d[0:3]"),
                             QStringLiteral("Ellipse 228/-1 (0,0 10,10) net n"),
                             QStringLiteral("Ellipse 228/-1 (1,1 11,11)"),
                             QStringLiteral("Text 228/-6 \"n\" at (1,2) align 2 orient 0 height 10 net n {labelOffset=-3 4}"),
                             QStringLiteral("Text 228/-6 \"free\" at (1,2) align 2 orient 0 height 0 {labelOffset=0 0}"),
                             QStringLiteral("Dot 229/-6 (7,7) 0x0 net n"),
                             QStringLiteral("Ellipse 228/-1 (3,3 13,13)"),
                             QStringLiteral("Text 228/237 \"0123456789\" at (3,3) align 6 orient 0 height 10 net n"),
                         }));
}

// Style 0 keeps the colour as a property on the shape, style 1 expresses it by layer and purpose
// alone. The expected lines follow the order of the calls.
TEST_F(SchematicWriter, GraphicsAndTextsFollowTheStyle)
{
    start();
    // A colon in the colour splits it: the part before chooses layer 236, and only "red" is kept
    // as the colour. The same word without a colon chooses nothing, so the shape goes to 231 and
    // the whole word is kept.
    plugin.saveRect(0, 1, 2, 3, QStringLiteral("instanceLayer:red"));
    plugin.saveRect(0, 1, 2, 3, QStringLiteral("instanceLayer"));
    plugin.savePolygon(polygon({{0, 0}, {4, 0}, {4, 4}}), QStringLiteral("#00ff00"));
    plugin.saveCircle(0, 0, 10, 20, QStringLiteral("wireColor"));
    plugin.savePolyline(polygon({{0, 0}, {4, 4}}), QStringLiteral("pinColor"));
    // The angle becomes a count of quarter turns: 90 gives 1, -90 is the same as 270 and gives 3,
    // and 360 comes round to 0. A height of 0 or less is replaced by 12, while 7 is kept.
    plugin.saveText(QStringLiteral("t0"), QPoint(1, 1), QStringLiteral("textColor"), 90, 0);
    plugin.saveText(QStringLiteral("t1"), QPoint(1, 1), QStringLiteral("textColor"), -90, -3);
    plugin.saveText(QStringLiteral("t2"), QPoint(1, 1), QStringLiteral("textColor"), 360, 7);
    plugin.setSchematicStyle(1);
    plugin.saveRect(0, 1, 2, 3, QStringLiteral("instanceLayer:red"));
    plugin.savePolygon(polygon({{0, 0}, {4, 0}, {4, 4}}), QStringLiteral("#00ff00"));
    plugin.savePolyline(polygon({{0, 0}, {4, 4}}), QStringLiteral("pinColor"));
    // In style 1 the colour of a text picks its layer: pinColor puts it on 229, deviceColor on
    // 231. No colour property is written for either.
    plugin.saveText(QStringLiteral("p"), QPoint(1, 1), QStringLiteral("pinColor"), 0, 5);
    plugin.saveText(QStringLiteral("d"), QPoint(1, 1), QStringLiteral("deviceColor"), 0, 5);
    // With a style that is neither 0 nor 1, the rectangle and the ellipse are still drawn, without
    // a colour. The polygon, the polyline and the text write nothing. The wire does not depend on
    // the style.
    plugin.setSchematicStyle(7);
    plugin.saveRect(0, 1, 2, 3, QStringLiteral("red"));
    plugin.saveCircle(0, 0, 1, 1, QStringLiteral("red"));
    plugin.savePolygon(polygon({{0, 0}, {4, 0}, {4, 4}}), QStringLiteral("red"));
    plugin.savePolyline(polygon({{0, 0}, {4, 4}}), QStringLiteral("red"));
    plugin.saveText(QStringLiteral("no"), QPoint(1, 1), QStringLiteral("red"), 0, 5);
    plugin.saveWire(polygon({{0, 0}, {1, 0}}), -1);
    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("Rect 236/-6 (0,1 2,3) {color=red}"),
                             QStringLiteral("Rect 231/-6 (0,1 2,3) {color=instanceLayer}"),
                             QStringLiteral("Polygon 231/-6 (0,0) (4,0) (4,4) {color=#00ff00}"),
                             QStringLiteral("Ellipse 231/-6 (0,0 10,20) {color=wireColor}"),
                             QStringLiteral("Line 231/-6 (0,0) (4,4) {color=pinColor}"),
                             QStringLiteral("Text 231/-6 \"t0\" at (1,1) align 2 orient 1 height 12 {color=textColor}"),
                             QStringLiteral("Text 231/-6 \"t1\" at (1,1) align 2 orient 3 height 12 {color=textColor}"),
                             QStringLiteral("Text 231/-6 \"t2\" at (1,1) align 2 orient 0 height 7 {color=textColor}"),
                             QStringLiteral("Rect 236/-6 (0,1 2,3)"),
                             QStringLiteral("Polygon 231/-1 (0,0) (4,0) (4,4)"),
                             QStringLiteral("Line 231/-1 (0,0) (4,4)"),
                             QStringLiteral("Text 229/-6 \"p\" at (1,1) align 2 orient 0 height 5"),
                             QStringLiteral("Text 231/-6 \"d\" at (1,1) align 2 orient 0 height 5"),
                             QStringLiteral("Rect 231/-6 (0,1 2,3)"),
                             QStringLiteral("Ellipse 231/-6 (0,0 1,1)"),
                             QStringLiteral("Line 228/-1 (0,0) (1,0)"),
                         }));
}

// A label line can begin with "@(x;y;height;turn;alignment;colour)", where later fields may be
// missing. A line with only a place gets height 12 and alignment 0. The R90 given here does not
// show in the result, where the orientation is 0.
TEST_F(SchematicWriter, LabelTextsBecomeEvaluatedTexts)
{
    // The order matters: style 1 names a parameter by its position counted from 1, so "w=$w"
    // becomes cdsParam(2) because w comes second.
    const QStringList params{QStringLiteral("l"), QStringLiteral("w")};
    plugin.setSchematicStyle(1);
    plugin.saveSymbol(lib, QStringLiteral("inv"), QStringLiteral("symbol"));
    plugin.saveEvalText(QStringLiteral("@(10;20;8;R90;9)w=$w"), QPoint(0, 0), params);
    // Each line becomes a text of its own. "$devicename" turns into the instance name and "inv",
    // the name of the cell being saved, into the cell name. In "w=$l" the label and the parameter
    // differ, so a bare parameter value would show the wrong label, and the string stays as it is.
    plugin.saveEvalText(QStringLiteral("@(0;0)$devicename\n@(0;5)inv\n@(0;9)w=$l"), QPoint(0, 0), params);
    plugin.setSchematicStyle(0);
    // Style 0 names the parameter instead of numbering it, so the same label gives "[@w]". The
    // sixth field is kept as the colour.
    plugin.saveEvalText(QStringLiteral("@(10;20;8;R90;9;#ff0000)w=$w"), QPoint(0, 0), params);
    // Without the "@(" prefix the lines stay together in one text at the point passed in. Blanks
    // at the ends and empty lines are dropped, and what is left keeps its line break. A string
    // with nothing left, as in the next two calls, writes no text.
    plugin.saveEvalText(QStringLiteral("  vdd\n\n$devicename  \n"), QPoint(3, 4), params);
    plugin.saveEvalText(QString(), QPoint(3, 4), params);
    plugin.saveEvalText(QStringLiteral("\n  \n"), QPoint(3, 4), params);
    EXPECT_EQ(written("inv", "symbol"),
              (QStringList{
                  QStringLiteral("EvalText 230/-1 \"cdsParam(2)\" at (10,20) align 5 orient 0 height 8"),
                  QStringLiteral("EvalText 236/237 \"[@instanceName]\" at (0,0) align 0 orient 0 height 12"),
                  QStringLiteral("EvalText 231/237 \"[@cellName]\" at (0,5) align 0 orient 0 height 12"),
                  QStringLiteral("EvalText 230/-1 \"w=$l\" at (0,9) align 0 orient 0 height 12"),
                  QStringLiteral("EvalText 230/-6 \"[@w]\" at (10,20) align 5 orient 0 height 8 {color=#ff0000}"),
                  QStringLiteral("EvalText 230/-6 \"vdd\n[@instanceName]\" at (3,4) align 2 orient 0 height 12"),
              }));
}

// A symbol's port brings its own net, terminal and pin, with no saveNet before it. The type gives
// the direction from its ending: digitalIn is input, analogOut is output, and power or no type is
// inputOutput. It can also set the net's type, as power and analogOut do.
TEST_F(SchematicWriter, SymbolPortsMakeANetATerminalAndAPin)
{
    plugin.saveSymbol(lib, QStringLiteral("inv"), QStringLiteral("symbol"));
    // A port given as a point becomes a square reaching 6 units each way: (10,10) gives (4,4
    // 16,16). Style 0 keeps the type as a property on it.
    plugin.savePort(QStringLiteral("A"), QPoint(10, 10), QStringLiteral("digitalIn"));
    plugin.savePort(QStringLiteral("B"), QPoint(0, 0), QStringLiteral("Analog"));
    plugin.setSchematicStyle(1);
    // The corners arrive with top and bottom swapped and are put in order, giving (0,0 20,10).
    // Style 1 adds a terminal label of height 5 at the middle, here (10,5).
    plugin.savePortRect(0, 10, 20, 0, QStringLiteral("C"), QStringLiteral("power"));
    // The label's place pins the rounding. The outline spans -3 to 4 and 0 to 9, and halving each
    // edge separately in whole numbers gives -1 + 2 = 1 and 0 + 4 = 4. Halving the sums would give
    // 0 for x.
    plugin.savePortPolygon(polygon({{-3, 0}, {4, 0}, {4, 9}}), QStringLiteral("D"), QStringLiteral("analogOut"));
    plugin.savePort(QStringLiteral("E"), QPoint(1, 1), QString());
    plugin.setSchematicStyle(7);
    // In this style a port given as a point leaves nothing, not even its net. A port with a
    // rectangle still makes net, terminal and pin, but no label and no type property.
    plugin.savePort(QStringLiteral("F"), QPoint(1, 1), QString());
    plugin.savePortRect(0, 10, 20, 0, QStringLiteral("G"), QString());
    EXPECT_EQ(written("inv", "symbol"),
              (QStringList{
                  QStringLiteral("ScalarNet A signal"),
                  QStringLiteral("  ScalarTerm A input pins \"\""),
                  QStringLiteral("ScalarNet B signal"),
                  QStringLiteral("  ScalarTerm B inputOutput pins \"\""),
                  QStringLiteral("ScalarNet C power"),
                  QStringLiteral("  ScalarTerm C inputOutput pins \"\""),
                  QStringLiteral("ScalarNet D analog"),
                  QStringLiteral("  ScalarTerm D output pins \"\""),
                  QStringLiteral("ScalarNet E signal"),
                  QStringLiteral("  ScalarTerm E inputOutput pins \"\""),
                  QStringLiteral("ScalarNet G signal"),
                  QStringLiteral("  ScalarTerm G inputOutput pins \"\""),
                  QStringLiteral("Rect 229/-6 (4,4 16,16) pin of A {type=digitalIn}"),
                  QStringLiteral("Rect 229/-6 (-6,-6 6,6) pin of B {type=Analog}"),
                  QStringLiteral("Rect 229/-6 (0,0 20,10) pin of C"),
                  QStringLiteral("EvalText 237/248 \"cdsTerm(\"C\")\" at (10,5) align 5 orient 0 height 5"),
                  QStringLiteral("Polygon 229/-6 (-3,0) (4,0) (4,9) pin of D"),
                  QStringLiteral("EvalText 237/248 \"cdsTerm(\"D\")\" at (1,4) align 5 orient 0 height 5"),
                  QStringLiteral("Rect 229/-6 (-5,-5 7,7) pin of E"),
                  QStringLiteral("EvalText 237/248 \"cdsTerm(\"E\")\" at (1,1) align 5 orient 0 height 5"),
                  QStringLiteral("Rect 229/-6 (0,0 20,10) pin of G"),
              }));
}

// On a schematic a port refers by number to a net that saveNet made before. The port's type then
// sets the direction of the net's terminal, or the type of the net.
TEST_F(SchematicWriter, SchematicPinsInBothStyles)
{
    start();
    plugin.saveNet(1, QStringLiteral("in"), 1);
    plugin.saveNet(2, QStringLiteral("vdd"), 2);
    // In style 0 the port is a square reaching 8 units each way, with type and symbol as
    // properties. A global port's shape is joined to the net but is no pin of it. Number 9 has no
    // net, so its shape stands alone.
    plugin.savePort(1, QPoint(0, 0), false, QStringLiteral("digitalIn"), QStringLiteral("pinLeftIn"));
    plugin.savePort(2, QPoint(5, 5), true, QStringLiteral("power"), QString());
    plugin.savePort(9, QPoint(9, 9), false, QStringLiteral("digitalOut"), QStringLiteral("pinTopOut"));
    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("ScalarNet in signal"),
                             QStringLiteral("  ScalarTerm in input pins \"\""),
                             QStringLiteral("ScalarNet vdd power global"),
                             QStringLiteral("  ScalarTerm vdd inputOutput pins \"\""),
                             QStringLiteral("Rect 229/-6 (-8,-8 8,8) pin of in {type=digitalIn, symbol=pinLeftIn}"),
                             QStringLiteral("Rect 229/-6 (-3,-3 13,13) net vdd {type=power}"),
                             QStringLiteral("Rect 229/-6 (1,1 17,17) {type=digitalOut, symbol=pinTopOut}"),
                         }));

    // The second start on the same view empties it, so none of the style 0 shapes may show up
    // below.
    start("top", "schematic", 1);
    plugin.saveNet(1, QStringLiteral("out"), 1);
    plugin.saveNet(2, QStringLiteral("gnd"), 2);
    // Style 1 places pin instances from the library "basic" instead: opin for an output, ipin for
    // an input, iopin for the global ground. Their names count up from I__0, and the symbol name
    // gives the orientation. The ports that are not global also display the net's name.
    plugin.savePort(1, QPoint(10, 0), false, QStringLiteral("digitalOut"), QStringLiteral("pinTopOut"));
    plugin.savePort(2, QPoint(0, -10), true, QStringLiteral("ground"), QStringLiteral("pinBottom"));
    // A second port on net 1 with the opposite direction: the later one wins, so the terminal
    // "out" ends as input.
    plugin.savePort(1, QPoint(20, 0), false, QStringLiteral("digitalIn"), QStringLiteral("pinLeftIn"));
    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("ScalarNet out signal"),
                             QStringLiteral("  ScalarTerm out input pins \"\""),
                             QStringLiteral("ScalarNet gnd ground global"),
                             QStringLiteral("  ScalarTerm gnd inputOutput pins \"\""),
                             QStringLiteral("AttrDisplay 229/237 name of \"out\" at (10,0) align 4 orient 0 height 12"),
                             QStringLiteral("AttrDisplay 229/237 name of \"out\" at (20,0) align 7 orient 0 height 12"),
                             QStringLiteral("ScalarInst I__0 basic/opin/symbol at (10,0) orient 3"),
                             QStringLiteral("ScalarInst I__1 basic/iopin/symbol at (0,-10) orient 1"),
                             QStringLiteral("ScalarInst I__2 basic/ipin/symbol at (20,0) orient 0"),
                         }));
}

// Bus ports name their net directly, so no saveNet is needed. A second port of the same name adds
// a shape to the pin that exists instead of a second terminal or pin. A global one gets a net and
// a shape, but neither terminal nor pin.
TEST_F(SchematicWriter, BusPortsShareTheirNetTerminalAndPin)
{
    start();
    plugin.saveBusport(QStringLiteral("d<0:3>"), QPoint(0, 0), false, QStringLiteral("digitalIn"), QStringLiteral("pinLeftIn"));
    plugin.saveBusport(QStringLiteral("d<0:3>"), QPoint(0, 40), false, QString(), QString());
    plugin.saveBusport(QStringLiteral("g<0:1>"), QPoint(9, 9), true, QString(), QString());
    // The pin's name is "bus" and the MD5 digest in hex of the name as passed in, d<0:3>, not of
    // the kit's d[0:3]. Hashing the other spelling would give a different pin name.
    const QString pin = QStringLiteral("bus") + QString::fromLatin1(QCryptographicHash::hash("d<0:3>", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("BusNet d[0:3] signal"),
                             QStringLiteral("  BusTerm d[0:3] inputOutput pins \"%1\"").arg(pin),
                             QStringLiteral("BusNet g[0:1] signal global"),
                             QStringLiteral("Rect 229/-6 (-8,-8 8,8) pin of d[0:3] {type=digitalIn, symbol=pinLeftIn}"),
                             QStringLiteral("Rect 229/-6 (-8,32 8,48) pin of d[0:3]"),
                             QStringLiteral("Rect 229/-6 (1,1 17,17) net g[0:1]"),
                         }));
}

TEST_F(SchematicWriter, PlacementsKeepTheirOrientationPropertiesAndConnections)
{
    // A master with a bus terminal, for the bundle connection.
    oaBlock* master = newView("inv", "symbol", oacSchematicSymbol);
    oaTerm::create(oaBundleNet::create(master, oaConvert::toBundleName(QStringLiteral("A<0:3>"))),
                   oaName(oaVectorName(oaConvert::ns, "A", 0, 3)));
    closeSeeded();

    start();
    plugin.saveNet(1, QStringLiteral("n1"), 0);
    // The kit counts quarter turns the other way round, so R90 is 3 and R270 is 1. Angles outside
    // a full turn are brought back into it: R-90 equals R270 and R450 equals R90. The mirror may
    // stand before or after the turn, as MR90 and R90M both give 7.
    const struct {
        const char* orientation;
        int kitOrient;
    } orientations[] = {{"", 0}, {"R90", 3}, {"R180", 2}, {"R270", 1}, {"M", 6}, {"R90M", 7}, {"R180M", 4}, {"R270M", 5},
                        {"MR90", 7}, {"R-90", 1}, {"R-90M", 5}, {"R450", 3}};
    int i = 0;
    for (const auto& o : orientations) {
        plugin.savePlacement(lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("I%1").arg(i), QPoint(i, 0),
                             QString::fromLatin1(o.orientation));
        ++i;
    }
    // `sent` hands over what was sent since it was last asked, so the checks below see only newer
    // signals.
    EXPECT_EQ(sent(), QStringList{}) << "quarter turns are no error";
    // An angle that is no quarter turn is reported, but the instance is still placed, with
    // orientation 0. The property calls that follow therefore have an instance to go to.
    plugin.savePlacement(lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("R"), QPoint(0, 0), QStringLiteral("R45"));
    EXPECT_EQ(sent(), QStringList{QStringLiteral("reportError(\"non orthogonal placing are not supported in OpenAccess\", 1, \"R45\")")});
    // The property and connection calls name no instance: they go to the one placed last, here R
    // until V is placed. Their order after the placement is what ties them to it.
    plugin.saveStringProp(QStringLiteral("w"), QStringLiteral("2u"));
    plugin.saveIntProp(QStringLiteral("m"), 2);
    plugin.saveDoubleProp(QStringLiteral("l"), 0.5);
    plugin.saveBoolProp(QStringLiteral("on"), true);
    plugin.savePointProp(QStringLiteral("labelOffset"), QPoint(3, -4));
    // Net number 1 is n1. Number 99 has no net, so B gets no connection and no error is sent.
    plugin.savePlacementConnection(1, QStringLiteral("A"));
    plugin.savePlacementConnection(99, QStringLiteral("B"));
    plugin.saveVectorPlacement(lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("V"), QPoint(0, 0),
                               QStringLiteral("R90"), 0, 3);
    // The same property name as on R, now with V as the last placement. R has to keep its true,
    // and V gets "vector".
    plugin.saveStringProp(QStringLiteral("on"), QStringLiteral("vector"));
    // Vector connections give the net by name, and a net not yet there is made. A<0:3> matches the
    // master's bus terminal. CK is connected although the master has no such terminal, but the
    // range Z<0:1> is not: only its net z[0:1] appears.
    plugin.saveVectorPlacementConnection(QStringLiteral("A<0:3>"), QStringLiteral("n<0:3>"));
    plugin.saveVectorPlacementConnection(QStringLiteral("CK"), QStringLiteral("clk"));
    plugin.saveVectorPlacementConnection(QStringLiteral("Z<0:1>"), QStringLiteral("z<0:1>"));
    plugin.setSchematicStyle(1);
    // In style 1 the pin from "basic" gets a counted name, I__0, in place of P. The ordinary
    // instance after it keeps its name N.
    plugin.savePlacement(QStringLiteral("basic"), QStringLiteral("ipin"), QStringLiteral("symbol"), QStringLiteral("P"), QPoint(0, 0), QString());
    plugin.savePlacement(lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("N"), QPoint(0, 0), QString());
    plugin.setSchematicStyle(7);
    // Nothing is placed in this style. The property and the connection after it must vanish as
    // well and not end up on N, the last instance really made.
    plugin.savePlacement(lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("none"), QPoint(0, 0), QString());
    plugin.saveStringProp(QStringLiteral("lost"), QStringLiteral("x"));
    plugin.savePlacementConnection(1, QStringLiteral("A"));
    // Despite the similar names, these two write to the design and not to an instance, so they
    // work with no placement at hand and show up in the design's own line.
    plugin.savePropString(QStringLiteral("author"), QStringLiteral("me"));
    plugin.savePropInt(QStringLiteral("version"), 3);
    EXPECT_EQ(sent(), QStringList{});

    QStringList expected{QStringLiteral("ScalarNet n1 signal"), QStringLiteral("BusNet n[0:3] signal"),
                         QStringLiteral("BundleNet clk signal"), QStringLiteral("BusNet z[0:1] signal")};
    i = 0;
    for (const auto& o : orientations) {
        expected << QStringLiteral("ScalarInst I%1 lib/inv/symbol at (%2,0) orient %3").arg(i).arg(i).arg(o.kitOrient);
        ++i;
    }
    expected << QStringLiteral("ScalarInst R lib/inv/symbol at (0,0) orient 0 A->n1 {w=2u, m=2, l=0.5, on=true, labelOffset=3 -4}")
             << QStringLiteral("VectorInst V[0:3] lib/inv/symbol at (0,0) orient 3 A[0:3]->n[0:3] CK->clk {on=vector}")
             << QStringLiteral("ScalarInst I__0 basic/ipin/symbol at (0,0) orient 0")
             << QStringLiteral("ScalarInst N lib/inv/symbol at (0,0) orient 0");
    const QStringList got = written();
    EXPECT_EQ(got, expected) << lines(got);
    EXPECT_EQ(describeView("lib", "top", "schematic").value(0), QStringLiteral("design {author=me, version=3}"));
}

// Failures are provoked one after another within the same save. A failed item must leave the save
// usable for the next call.
TEST_F(SchematicWriter, FailuresAndStrayCallsNeverLeaveThePlugIn)
{
    // No save open: nothing happens.
    plugin.saveNet(1, QStringLiteral("a"), 1);
    plugin.saveRect(0, 0, 1, 1, QStringLiteral("red"));
    plugin.savePlacement(lib, QStringLiteral("x"), QStringLiteral("symbol"), QStringLiteral("I"), QPoint(), QString());
    plugin.saveClose();
    EXPECT_EQ(sent(), QStringList{});

    start();
    plugin.saveNet(1, QStringLiteral("a"), 1);
    // The net's number is new but its name is taken, so the kit refuses it. The message goes out
    // twice, printed with the call's name in front and as a reportError signal.
    EXPECT_EQ(printed([&] { plugin.saveNet(2, QStringLiteral("a"), 0); }), "ERROR (saveNet): oaNet::create: the block has a net a \n")
        << "a kit failure prints";
    EXPECT_EQ(sent(), QStringList{QStringLiteral("reportError(\"oaNet::create: the block has a net a\", 1, \"saveNet\")")})
        << "and reaches Korvane";
    // The named kit call fails once with this message. The failure has to be set up directly
    // before the save call that runs into it.
    oakit::failNext("oaRect::create", "disk full");
    printed([&] { plugin.saveRect(0, 0, 1, 1, QStringLiteral("red")); });
    EXPECT_EQ(sent(), QStringList{QStringLiteral("reportError(\"disk full\", 1, \"saveRect\")")});
    oakit::failNext("oaBundleNet::find", "broken");
    EXPECT_EQ(printed([&] { plugin.saveBusport(QStringLiteral("d<0:1>"), QPoint(), false, QString(), QString()); }),
              "ERROR (busport): broken \n");
    // Discards the signals of the failed bus port, so that the next check sees only those of the
    // vector placement.
    sent();
    printed([&] {
        plugin.saveVectorPlacement(lib, QStringLiteral("x"), QStringLiteral("symbol"), QStringLiteral("V"), QPoint(), QString(), -1, 3);
    });
    EXPECT_EQ(sent(), QStringList{QStringLiteral("reportError(\"no bit -1 in a vector instance\", 1, \"saveVectorPlacement\")")});
    // The save fails on closing. A further close must still be harmless and leave no design held.
    oakit::failNext("oaDesign::save", "read-only");
    printed([&] { plugin.saveClose(); });
    EXPECT_EQ(sent(), QStringList{QStringLiteral("reportError(\"read-only\", 1, \"saveClose\")")});
    plugin.saveClose();
    EXPECT_EQ(plugin.saving.design, nullptr);

    // Here the start itself fails. This failure is printed in another form than the ones above,
    // and no design may be left set.
    oakit::failNext("oaDesign::exists", "no such library");
    EXPECT_EQ(printed([&] { plugin.saveSymbol(QStringLiteral("nolib"), QStringLiteral("c"), QStringLiteral("symbol")); }),
              "OpenAccess Exception: no such library\n");
    EXPECT_EQ(plugin.saving.design, nullptr);
    EXPECT_EQ(printed([&] { plugin.saveSchematic(QStringLiteral("nolib"), QStringLiteral("c"), QStringLiteral("sch")); }),
              "ERROR (saveSchematic): library nolib is not open \n");
    EXPECT_EQ(plugin.saving.design, nullptr);
    sent();
    // Net number 1 was in use in the earlier save. With no save open the call has to do nothing,
    // not even report an error.
    plugin.saveWire(polygon({{0, 0}, {1, 1}}), 1);
    EXPECT_EQ(sent(), QStringList{}) << "the failed start left no save open";
}

// Net numbers and the last placement are valid only within the save that made them.
TEST_F(SchematicWriter, NetNumbersAndPlacementsBelongToTheirSave)
{
    start("one");
    plugin.saveNet(1, QStringLiteral("a"), 0);
    plugin.savePlacement(lib, QStringLiteral("x"), QStringLiteral("symbol"), QStringLiteral("I1"), QPoint(), QString());
    plugin.saveClose();
    start("two");
    // Number 1 meant net a in "one" and means nothing in "two", so the wire has no net. The
    // property after it must not reach I1, which belongs to the view already closed.
    plugin.saveWire(polygon({{0, 0}, {1, 1}}), 1);
    plugin.saveStringProp(QStringLiteral("w"), QStringLiteral("1"));
    // Starts on "one" while "two" is still open. The content of "two" must nevertheless be stored,
    // as the last check shows, and "one" is emptied of its net and instance.
    plugin.saveSymbol(lib, QStringLiteral("one"), QStringLiteral("schematic"));
    plugin.saveWire(polygon({{0, 0}, {2, 2}}), 1);
    EXPECT_EQ(written("one"), QStringList{QStringLiteral("Line 228/-1 (0,0) (2,2)")});
    EXPECT_EQ(describeView("lib", "two", "schematic").mid(1), QStringList{QStringLiteral("Line 228/-1 (0,0) (1,1)")});
}

// Opening a schematic, loading a netlist and looking up an instance each work on another view
// while a save is open. The save's design must stay the same one, and the next item must land
// there and not in the view just read.
TEST_F(SchematicWriter, ReadsDuringASaveLeaveItsTarget)
{
    oaBlock* block = newView("other");
    oaScalarInst::create(block, oaConvert::toOaScalarName(lib), oaConvert::toOaScalarName(QStringLiteral("x")),
                         oaConvert::toOaScalarName(QStringLiteral("symbol")), oaConvert::toOaScalarName(QStringLiteral("I1")),
                         oaTransform(oaPoint(0, 0)));
    closeSeeded();
    start();
    oaDesign* target = plugin.saving.design;
    plugin.openSchematic(lib, QStringLiteral("other"), QStringLiteral("schematic"), QString());
    plugin.loadNetlist(lib, QStringLiteral("other"), QStringLiteral("schematic"));
    plugin.getInst(lib, QStringLiteral("other"), QStringLiteral("schematic"), QStringLiteral("I1"));
    EXPECT_EQ(plugin.saving.design, target);
    plugin.saveRect(0, 0, 1, 1, QStringLiteral("red"));
    EXPECT_EQ(written(), QStringList{QStringLiteral("Rect 231/-6 (0,0 1,1) {color=red}")});
}

// Writes names with letters outside ASCII and reads the view back through the plug-in. In UTF-8
// these letters take two or three bytes each, so a conversion that treats bytes as characters on
// either way would change them.
TEST_F(SchematicWriter, NamesBeyondAsciiComeBackUnchanged)
{
    start();
    plugin.saveNet(1, QStringLiteral("n\u00e4he"), 1);
    plugin.savePort(1, QPoint(0, 0), false, QStringLiteral("digitalIn"), QString());
    plugin.saveWire(polygon({{0, 0}, {9, 0}}), 1);
    plugin.savePlacement(lib, QStringLiteral("x"), QStringLiteral("symbol"), QStringLiteral("\u00dc1\u20ac"), QPoint(), QString());
    plugin.saveClose();
    // Drops what the save sent, so that only the signals of the read are searched. The read sends
    // more than these three lines, which is why they are looked up one by one.
    sent();
    plugin.openSchematic(lib, QStringLiteral("top"), QStringLiteral("schematic"), QString());
    const QStringList got = sent();
    EXPECT_TRUE(got.contains(QStringLiteral("setDataString(\"devicename\", \"\u00dc1\u20ac\")"))) << lines(got);
    EXPECT_TRUE(got.contains(QStringLiteral("addPort((0,0), \"n\u00e4he\")"))) << lines(got);
    EXPECT_TRUE(got.contains(QStringLiteral("addWire([(0,0) (9,0)], \"n\u00e4he\")"))) << lines(got);
}
