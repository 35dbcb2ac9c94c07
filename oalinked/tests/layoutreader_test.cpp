// Layout views read for Korvane through the kit: the cell with its units,
// shapes, properties, pins and terminal labels, what ends a read, and what
// a cell without data sends.
#include "layouttest.h"

#include <QRegularExpression>

namespace {

oaPointArray line(std::initializer_list<oaPoint> points)
{
    return pointArray(points);
}

// Adds nothing to LayoutTest; it only gives these tests their group name. GoogleTest builds a
// fresh fixture for each test, so seeded cells, recorded signals and `held` start anew.
class LayoutReader : public LayoutTest {};

} // namespace

// Compares the whole transcript, so the order counts too: units, the cell and its data, the shapes
// in the order they were created, then the end of the cell.
TEST_F(LayoutReader, SendsEveryShapeKindAsKorvanesShapes)
{
    oaBlock* block = layout("shapes");
    // The signal carries the lower left corner, width and height, then layer and purpose, as the
    // dot below shows more clearly.
    oaRect::create(block, 1, 2, oaBox(0, 0, 10, 20));
    oaPolygon::create(block, 3, 4, line({{0, 0}, {5, 0}, {5, 5}}));
    oaLine::create(block, 5, 6, line({{0, 0}, {9, 0}}));
    // The four path styles differ in the fifth argument: truncate gives 0, extend 2, round 1 and
    // variable 0. Only the variable style passes its extensions on, here 1 and 2; the 3, 3 given
    // to the extend style are sent as 0, 0.
    oaPath::create(block, 7, 0, 4, line({{0, 0}, {0, 9}}), oacTruncatePathStyle);
    oaPath::create(block, 7, 0, 4, line({{0, 0}, {0, 9}}), oacExtendPathStyle, 3, 3);
    oaPath::create(block, 7, 0, 4, line({{0, 0}, {0, 9}}), oacRoundPathStyle);
    oaPath::create(block, 7, 0, 4, line({{0, 0}, {0, 9}}), oacVariablePathStyle, 1, 2);
    // A dot becomes a box around its centre, with halves rounded down: x is 10 - 5/2 = 8 and y is
    // 10 - 3/2 = 9, while the full 5 x 3 size is kept.
    oaDot::create(block, 8, 0, oaPoint(10, 10), 5, 3);
    oaPathSeg::create(block, 9, 0, oaPoint(0, 0), oaPoint(10, 0), oaSegStyle(2));
    oaPathSeg::create(block, 9, 0, oaPoint(0, 0), oaPoint(10, 0), oaSegStyle(2, oacExtendEndStyle, oacExtendEndStyle));
    // Unequal ends fit no single cap value, so this segment is expected as its outline. Half the
    // width of 2 puts the sides at y = 1 and y = -1, and the extended far end moves from x = 10 to
    // 11, while the truncated one stays at 0.
    oaPathSeg::create(block, 9, 0, oaPoint(0, 0), oaPoint(10, 0), oaSegStyle(2, oacTruncateEndStyle, oacExtendEndStyle));
    // The orientation is sent under another name: R90 is expected as R270, MX as M and R0 as an
    // empty string.
    oaText::create(block, 10, 0, "hello", oaPoint(1, 2), oacCenterCenterTextAlign, oacR90, oacStickFont, 7);
    // This text has no line in the expected list. The omission needs both the evaluated kind and
    // this very content: the evaluated [@other] and the plain text with the same characters are
    // both sent.
    oaEvalText::create(block, 10, 0, "[@instanceName]", oaPoint(1, 2), oacLowerLeftTextAlign, oacR0, oacStickFont, 7);
    oaEvalText::create(block, 10, 0, "[@other]", oaPoint(1, 2), oacLowerLeftTextAlign, oacMX, oacStickFont, 7);
    oaText::create(block, 10, 0, "[@instanceName]", oaPoint(1, 2), oacLowerLeftTextAlign, oacR0, oacStickFont, 7);

    const QStringList all = read("shapes");
    const QStringList expected = {
        QStringLiteral("setUnits(0.001, 9.999999999999999e-10)"),
        QStringLiteral("addCell(\"shapes\")"),
        QStringLiteral("addCellNumData(1, \"lib\")"),
        QStringLiteral("addCellNumData(3, \"shapes\")"),
        QStringLiteral("addCellNumData(4, \"layout\")"),
        QStringLiteral("addBox(0, 0, 10, 20, 1, 2)"),
        QStringLiteral("addPolygon([(0,0) (5,0) (5,5)], 3, 4)"),
        QStringLiteral("addPath([(0,0) (9,0)], 5, 6, 0, 0, 0, 0)"),
        QStringLiteral("addPath([(0,0) (0,9)], 7, 0, 4, 0, 0, 0)"),
        QStringLiteral("addPath([(0,0) (0,9)], 7, 0, 4, 2, 0, 0)"),
        QStringLiteral("addPath([(0,0) (0,9)], 7, 0, 4, 1, 0, 0)"),
        QStringLiteral("addPath([(0,0) (0,9)], 7, 0, 4, 0, 1, 2)"),
        QStringLiteral("addBox(8, 9, 5, 3, 8, 0)"),
        QStringLiteral("addPath([(0,0) (10,0)], 9, 0, 2, 0, 0, 0)"),
        QStringLiteral("addPath([(0,0) (10,0)], 9, 0, 2, 2, 0, 0)"),
        QStringLiteral("addPolygon([(0,1) (11,1) (11,-1) (0,-1)], 9, 0)"),
        QStringLiteral("addText(\"hello\", (1,2), 7, 10, 0, 5, \"R270\")"),
        QStringLiteral("addText(\"[@other]\", (1,2), 7, 10, 0, 8, \"M\")"),
        QStringLiteral("addText(\"[@instanceName]\", (1,2), 7, 10, 0, 8, \"\")"),
        QStringLiteral("endCell()"),
        QStringLiteral("setCurrentCell(\"shapes\")"),
    };
    EXPECT_EQ(lines(all), lines(expected));
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(LayoutReader, MapsLayersOutsideTheLimitsToZero)
{
    // The maxima are exclusive: 99/49 passes unchanged, while 100/50 is already sent as 0/0. The
    // last pair takes the unsigned extreme for the layer, which must not slip through as a
    // negative number.
    plugin.setLayerMax(100, 50);
    oaBlock* block = layout("limits");
    for (const auto& [layer, purpose] : std::vector<std::pair<unsigned, unsigned>>{
             {0, 0}, {99, 49}, {100, 50}, {0xFFFFFFFFu, oavPurposeNumberDrawing}})
        oaRect::create(block, layer, purpose, oaBox(0, 0, 1, 1));
    const QStringList boxes = read("limits").filter(QStringLiteral("addBox"));
    EXPECT_EQ(lines(boxes), lines({QStringLiteral("addBox(0, 0, 1, 1, 0, 0)"), QStringLiteral("addBox(0, 0, 1, 1, 99, 49)"),
                                   QStringLiteral("addBox(0, 0, 1, 1, 0, 0)"), QStringLiteral("addBox(0, 0, 1, 1, 0, 0)")}));
}

TEST_F(LayoutReader, SendsPropertiesAfterTheirShapeAndPinsAfterTheirFigure)
{
    oaBlock* block = layout("pins");
    oaNet* a = oaNet::create(block, scalarName("a"));
    oaPin* pin = oaPin::create(oaTerm::create(a, scalarName("a")));
    oaRect* rect = oaRect::create(block, 1, 0, oaBox(0, 0, 10, 10));
    // Membership in a pin is what makes the reader name the terminal after this figure. The pin
    // line comes before the properties, although both follow the box.
    rect->addToPin(pin);
    oaIntProp::create(rect, "count", 3);
    oaStringProp::create(rect, "", "unnamed properties are not sent");
    oaStringProp::create(rect, "note", "a b");
    const QStringList all = read("pins");
    const qsizetype box = all.indexOf(QStringLiteral("addBox(0, 0, 10, 10, 1, 0)"));
    // Stops here when the box is absent, since an index of -1 would make the slice below
    // meaningless.
    ASSERT_GE(box, 0) << lines(all);
    // Four consecutive lines are compared, so a signal sent for the unnamed property would push
    // one of them out and fail the test. The integer property arrives as text, "3".
    EXPECT_EQ(lines(all.mid(box, 4)), lines({QStringLiteral("addBox(0, 0, 10, 10, 1, 0)"), QStringLiteral("addPin(\"a\")"),
                                             QStringLiteral("addProperty(\"count\", \"3\")"),
                                             QStringLiteral("addProperty(\"note\", \"a b\")")}));
}

// A terminal that no text names gets a label at its first pin figure with a
// place for one: a box's centre, a path's or polygon's first point.
TEST_F(LayoutReader, LabelsTerminalsNoTextNames)
{
    oaBlock* block = layout("labels");
    // Net, terminal and pin share one name, so a label can be traced back to its case by its text.
    const auto pinOf = [&](const char* name) {
        oaNet* net = oaNet::create(block, scalarName(name));
        return oaPin::create(oaTerm::create(net, scalarName(name)));
    };
    // The odd height shows the rounding: the centre is (10/2, 21/2) = (5,10) in whole units.
    oaRect::create(block, 1, 2, oaBox(0, 0, 10, 21))->addToPin(pinOf("boxed"));
    // A line offers no place for a label, so a terminal with only this figure gets none.
    oaLine::create(block, 1, 0, pointArray({{0, 0}, {5, 0}}))->addToPin(pinOf("lined"));
    oaPin* pathed = pinOf("pathed");
    oaLine::create(block, 1, 0, pointArray({{0, 0}, {5, 0}}))->addToPin(pathed);
    // The line added first is passed over, and the label takes this path's first point (7,8) and
    // its layer and purpose 3/4.
    oaPath::create(block, 3, 4, 2, pointArray({{7, 8}, {9, 8}}))->addToPin(pathed);
    oaPin* namedPin = pinOf("named");
    oaRect::create(block, 1, 0, oaBox(0, 0, 2, 2))->addToPin(namedPin);
    // Being on the terminal's net is what makes this text count as its name, so no label is added.
    oaText::create(block, 1, 0, "named", oaPoint(0, 0), oacLowerLeftTextAlign, oacR0, oacStickFont, 1)
        ->addToNet(namedPin->getTerm()->getNet());
    oaRect* other = oaRect::create(block, 1, 0, oaBox(0, 0, 2, 2));
    other->addToPin(pinOf("other"));
    // Equal characters alone do not name the terminal, so a label is still expected at the centre
    // (1,1) of its box.
    oaText::create(block, 1, 0, "other", oaPoint(0, 0), oacLowerLeftTextAlign, oacR0, oacStickFont, 1); // on no net
    oaRect* shown = oaRect::create(block, 1, 0, oaBox(0, 0, 2, 2));
    oaPin* shownPin = pinOf("shown");
    shown->addToPin(shownPin);
    // A display of the terminal's name counts as naming it, just as a text on its net does.
    oaAttrDisplay::create(shownPin->getTerm(), oacNameTermAttrType, 1, 0, oaPoint(1, 1), oacLowerLeftTextAlign, oacR0,
                          oacStickFont, 1);

    // Added labels have height 0 while the texts seeded here have height 1, so the pattern keeps
    // the labels alone.
    const QStringList labels = read("labels").filter(QRegularExpression(QStringLiteral("^addText\\(\"\\w+\", \\(\\d+,\\d+\\), 0,")));
    EXPECT_EQ(lines(labels), lines({QStringLiteral("addText(\"boxed\", (5,10), 0, 1, 2, 0, \"\")"),
                                    QStringLiteral("addText(\"pathed\", (7,8), 0, 3, 4, 0, \"\")"),
                                    QStringLiteral("addText(\"other\", (1,1), 0, 1, 0, 0, \"\")")}));
}

TEST_F(LayoutReader, ACellWithoutDataSendsItsDataAReportAndItsEnd)
{
    // Opening for writing and closing without creating a block leaves a design that exists but has
    // no layout data.
    oaDesign* design = oaDesign::open(name("lib"), name("empty"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    design->close();
    const QStringList all = read("empty");
    EXPECT_EQ(lines(all), lines({QStringLiteral("addCell(\"empty\")"), QStringLiteral("addCellNumData(1, \"lib\")"),
                                 QStringLiteral("addCellNumData(3, \"empty\")"), QStringLiteral("addCellNumData(4, \"layout\")"),
                                 QStringLiteral("reportError(\"no layout data or parametic cell can not be created\", 1, \"empty\")"),
                                 QStringLiteral("endCell()"), QStringLiteral("setCurrentCell(\"empty\")")}))
        << "no units without a block";
}

TEST_F(LayoutReader, SendsUnitsOfTheTechnology)
{
    oaTech* tech = oaTech::create(oaLib::find(name("lib")));
    layout("cell");
    // With 2000 database units per user unit, the first value is 1/2000 = 5e-04. The second is
    // that times the user unit in metres, for a mil 5e-04 * 2.54e-05 = 1.27e-08. Digits such as
    // 4.999999999999999e-10 are the printed double result and are compared as text.
    for (const auto& [code, units] : std::vector<std::pair<oaUserUnitsTypeEnum, QString>>{
             {oacMicron, QStringLiteral("setUnits(5e-04, 4.999999999999999e-10)")},
             {oacNanometer, QStringLiteral("setUnits(5e-04, 5e-13)")},
             {oacMil, QStringLiteral("setUnits(5e-04, 1.27e-08)")}}) {
        oakit::setViewUnits(tech, "maskLayout", 2000, code);
        EXPECT_EQ(lines(read("cell").filter(QStringLiteral("setUnits"))), lines({units})) << int(code);
    }
}

TEST_F(LayoutReader, AFailureEndsTheReadAsAbortedWithItsReason)
{
    layout("cell");
    const QStringList aborted = {QStringLiteral("reportError(\"Aborted.\", 0, \"\")")};
    EXPECT_EQ(lines(read("missing")), lines(aborted + QStringList{QStringLiteral("reportError(\"can not open design\", 1, \"\")")}));
    // Armed after the seeding, because `layout` opens a design itself and would meet the failure
    // first.
    oakit::failNext("oaDesign::open", "disk on fire");
    EXPECT_EQ(lines(read("cell")), lines(aborted + QStringList{QStringLiteral("reportError(\"disk on fire\", 1, \"\")")}));
    // This failure strikes after the design has been opened, when signals may already have gone
    // out, so only the last two lines are compared.
    oakit::failNext("oaPRBoundary::find", "lost");
    const QStringList partial = read("cell");
    EXPECT_EQ(lines(partial.mid(partial.size() - 2)),
              lines(aborted + QStringList{QStringLiteral("reportError(\"lost\", 1, \"\")")}));
    EXPECT_TRUE(oakit::openDesigns().empty()) << "the design read is closed also after a failure";
    // The overload that returns a name gives an empty one when the read fails.
    EXPECT_EQ(readVariant("missing", {}, {}).first(), QString());
}
