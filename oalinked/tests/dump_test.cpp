// The text dump of a cell view: every section and formatter, pcells, views
// without a design, unknown libraries and what a kit failure leaves.
#include "layouttest.h"

#include "oadump.h"

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

class ViewDump : public LayoutTest {};

} // namespace

TEST_F(ViewDump, WritesEverySectionOfALayout)
{
    oaTech* tech = oaTech::create(oaLib::find(name("lib")));
    const oaPhysicalLayer* m1 = oaPhysicalLayer::create(tech, "m1", 10);
    // Both vias use m1 on either side, as the dump prints the definition's name and not its
    // layers. The custom one also needs a master cell, shown after "to".
    oaStdViaDef* def = oaStdViaDef::create(tech, "V12", m1, m1, oaViaParam());
    oaCustomViaDef* custom = oaCustomViaDef::create(tech, "CV", name("lib"), name("inv"), name("layout"), m1, m1);
    oaBlock* block = layout("top");
    oaNet* a = oaNet::create(block, scalarName("a"), oacPowerSigType);
    oaTerm* term = oaTerm::create(a, scalarName("A"), oacOutputTermType);
    // Two pins on one terminal show that the dump repeats "with pins" for each of them.
    oaPin* p1 = oaPin::create(term, "P1");
    oaPin::create(term, "P2");
    oaTerm::create(a, scalarName("B"), oacInputTermType);
    oaNet::create(block, scalarName("lonely"));
    oaRect* rect = oaRect::create(block, 1, 2, oaBox(0, 0, 10, 5));
    // Attached to a pin and to a net, so that the shape's line has to name both.
    rect->addToPin(p1);
    rect->addToNet(a);
    oaIntProp::create(rect, "n", 3);
    oaDot::create(block, 3, 0, oaPoint(4, 4), 2, 2);
    // Width 2 adds 1 on either side and at both ends, so the line from (0,0) to (0,9) has the box
    // (-1,-1) to (1,10).
    oaPath::create(block, 4, 0, 2, pointArray({{0, 0}, {0, 9}}));
    // Uses a rotation, the roman font and an overbar because the dump mentions these; the label
    // after it has R0 and the stick font, and its line names neither. R90 is printed as R270, here
    // and for instance I1.
    oaText::create(block, 5, 0, "hi", oaPoint(1, 2), oacCenterLeftTextAlign, oacR90, oacRomanFont, 3, true, true, false);
    oaEvalText::create(block, 5, 0, "[@x]", oaPoint(1, 2), oacLowerLeftTextAlign, oacR0, oacStickFont, 3);
    // The dump prints the text that the display resolves to, the terminal name "A", and writes the
    // orientation MX as M.
    oaAttrDisplay::create(term, oacNameTermAttrType, 6, 0, oaPoint(7, 8), oacLowerRightTextAlign, oacMX, oacStickFont, 2);
    // One parameter for each of four value types. The double shows the six significant digits of
    // the output: 1234567 is printed as 1.23457e+06.
    const oaParamArray values = params({oaParam("w", 5), oaParam("d", 1234567.0), oaParam("f", 2.5f), oaParam("s", oaString("t"))});
    oaScalarInst* inst = oaScalarInst::create(block, name("lib"), name("inv"), name("layout"), name("I1"),
                                              oaTransform(oaPoint(20, 0), oacR90), &values);
    oaStringProp::create(inst, "note", "x");
    oaInstTerm::create(a, inst, scalarName("IN"));
    // An instance terminal with a null net gives the "is not connected" line.
    oaInstTerm::create(nullptr, inst, scalarName("OUT"));
    // The plain case next to I1: no parameters, properties or terminals, and empty brackets for
    // the missing rotation.
    oaScalarInst::create(block, name("lib"), name("inv"), name("layout"), name("I2"), oaTransform(oaPoint(30, 0)));
    oaStdVia::create(block, def, oaTransform(oaPoint(1, 1)));
    oaCustomVia::create(block, custom, oaTransform(oaPoint(2, 2), oacR180));
    // Reaches to (40,20), beyond the expected bounding box that ends at (30,10), so the boundary
    // does not count towards that box.
    oaPRBoundary::create(block, pointArray({{0, 0}, {40, 0}, {40, 20}}));
    oaCellDMData* cellData = oaCellDMData::open(name("lib"), name("top"), 'w');
    oaHierProp* group = oaHierProp::create(cellData, "group");
    oaIntProp::create(group, "i", 1);
    // An empty group between two plain properties shows that its closing brace is printed and that
    // the outer list goes on after it.
    oaHierProp::create(group, "inner");
    oaBooleanProp::create(group, "b", true);
    cellData->close();

    // The empty view name makes the plug-in choose a view itself; the heading shows that it took
    // "layout".
    const QString dump = plugin.getViewDump(s("lib"), s("top"), QString());
    const QString expected = s(
        "OpenAccess dump of lib/top/layout\n"
        "cell type: none\n"
        "view type: maskLayout\n"
        "bounding box: ((-1,-1) (30,10))\n"
        "insts:\n"
        "inst I1 at 20,0 (R270) to lib/inv/layout\n"
        "parameter:\n"
        "w(intParam): 5\n"
        "d(doubleParam): 1.23457e+06\n"
        "f(floatParam): 2.5\n"
        "s(stringParam): t\n"
        "\n"
        "note(StringProp): x\n"
        " connects term IN with a\n"
        " term OUT is not connected\n"
        "inst I2 at 30,0 () to lib/inv/layout\n"
        "\n"
        "vias:\n"
        "std via V12 at 1,1 () \n"
        "custom via CV at 2,2 (R180) to lib/inv/layout\n"
        "\n"
        "shapes:\n"
        "shape Rect ((0,0) (10,5)) on 1/2, connected to pin P1, on net a\n"
        " n(IntProp): 3\n"
        "shape Dot ((3,3) (5,5)) on 3/0point(4,4)\n"
        "shape Path ((-1,-1) (1,10)) on 4/0, pointArray( (0,0) (0,9) )\n"
        "shape Text ((1,2) (4,5)) on 5/0, value: \"hi\", height 3, position (1,2), alignment center-left, orientation R270 font 'roman' overbar visible\n"
        "shape EvalText ((1,2) (8,5)) on 5/0, value: \"[@x]\", height 3, position (1,2), alignment lower-left\n"
        "shape AttrDisplay ((7,8) (8,10)) on 6/0, value: \"A\", position (7,8), height 2, alignment lower-right, orientation M, terminal name, to object ScalarTerm\n"
        "\n"
        "nets:\n"
        "net a(power) , term A(output) with pins P1 with pins P2, B(input)\n"
        "net lonely(signal)\n"
        "\n"
        "boundaries:\n"
        "boundary PRBoundary\n"
        "\n"
        "pr-boundary:\n"
        "( 0,0) ( 40,0) ( 40,20) \n"
        "\n"
        "cell properties:\n"
        "group(HierProp): {\n"
        " - i(IntProp): 1\n"
        " - inner(HierProp): {\n"
        "}\n"
        " - b(BooleanProp): true\n"
        "}\n"
        "\n");
    // Compared as standard strings so that a failure prints readable text with its differences.
    EXPECT_EQ(dump.toStdString(), expected.toStdString());
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(ViewDump, APcellShowsItsDefaultsAndTheBlockOfTheirVariant)
{
    oaDesign* pcell = oaDesign::open(name("lib"), name("pc"), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    oaBlock::create(pcell);
    pcell->close();
    // The second parameter is of the app type with an empty value, which must still get a line of
    // its own.
    oakit::makePcell(pcell, "kitEval", params({oaParam("w", 4), oaParam("app", oaString("t"), oaByteArray())}));
    // Draws a rectangle as wide as the first parameter. The master has no shapes, so the box (0,0)
    // to (4,1) in the dump can come just from a variant built with the default w = 4. Sections
    // with nothing in them are left out.
    oakit::registerPcellEvaluator("kitEval", [](const oaDesign&, const oaParamArray& p, oaDesign& variant) {
        oaRect::create(variant.getTopBlock(), 2, 0, oaBox(0, 0, p[0].getIntVal(), 1));
    });
    EXPECT_EQ(plugin.getViewDump(s("lib"), s("pc"), s("layout")).toStdString(),
              "OpenAccess dump of lib/pc/layout\n"
              "cell type: none\n"
              "view type: maskLayout\n"
              "parametric cell with plugin 'kitEval'\n"
              "default parameter:\n"
              "w(intParam): 4\n"
              "app(appParam): \n"
              "\n"
              "bounding box: ((0,0) (4,1))\n"
              "shapes:\n"
              "shape Rect ((0,0) (4,1)) on 2/0\n"
              "\n");
}

TEST_F(ViewDump, ViewsWithoutADesignUnknownLibrariesAndFailures)
{
    // A view that holds a plain file and no design; its dump lists the managed files with their
    // full paths in place of a block's contents.
    write(QStringLiteral("lib/doc/pdf/sheet.pdf"), "%PDF");
    // An unknown library ends the dump right after the heading.
    EXPECT_EQ(plugin.getViewDump(s("nolib"), s("x"), s("y")), s("OpenAccess dump of nolib/x/y\nunknow library\n"));
    EXPECT_EQ(plugin.getViewDump(s("lib"), s("doc"), s("pdf")),
              s("OpenAccess dump of lib/doc/pdf\nmanaged files:\nsheet.pdf (%1)\n\n").arg(libDir + s("/doc/pdf/sheet.pdf")));

    oaRect::create(layout("cell"), 1, 0, oaBox(0, 0, 1, 1));
    oaCellDMData* data = oaCellDMData::open(name("lib"), name("cell"), 'w');
    oaStringProp::create(data, "kept", "yes");
    data->close();
    // The boundary lookup comes late in the body, after the rectangle would have been written.
    // That the rectangle is missing from the result shows that the body is added as a whole or not
    // at all, while the cell properties still follow.
    oakit::failNext("oaPRBoundary::find", "broken");
    testing::internal::CaptureStdout();
    const QString failed = plugin.getViewDump(s("lib"), s("cell"), s("layout"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: broken \n");
    EXPECT_EQ(failed, s("OpenAccess dump of lib/cell/layout\ncell properties:\nkept(StringProp): yes\n\n"))
        << "the text of the last complete step, without the partial body";
    EXPECT_TRUE(oakit::openDesigns().empty());

    testing::internal::CaptureStdout();
    // Turns on the debug output. The injected failure was used up by the dump before, so this one
    // runs to its end and prints the closing message.
    plugin.init(true);
    plugin.getViewDump(s("lib"), s("cell"), s("layout"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("end dump \n"), std::string::npos);
}
