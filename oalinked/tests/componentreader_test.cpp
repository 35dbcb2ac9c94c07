// Components loaded for Korvane: the cell's texts, the layout's parameters,
// rule and global nets, data sheets, the schematic reference, and the
// symbol's properties, figures, ports and labels.
#include "schematictest.h"

#include <QDir>

namespace {

// Builds the call that the recorder is expected to show for one text sent to Korvane, with the
// text escaped as it appears inside a quoted script string.
QString data(const QString& text, int type)
{
    QString quoted = text;
    // Backslashes are doubled first. Done later, the replacement would also double the ones added
    // for quotes, newlines and tabs: a newline must end up as one backslash and an n, not two
    // backslashes and an n.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QStringLiteral("compData(\"%1\", %2)").arg(quoted).arg(type);
}

// Tests seed cell properties and views of library "lib", then call load and compare the whole list
// of calls that reached Korvane, so both their content and order are checked.
class ComponentReader : public SchematicTest {
protected:
    // Adds to DM data that may already exist and keeps the given order. Properties of the same
    // name are not replaced.
    void cellData(const char* cell, std::initializer_list<std::pair<const char*, const char*>> props)
    {
        oaCellDMData* dm = oaCellDMData::open(kitName("lib"), kitName(cell), 'a');
        for (const auto& [name, value] : props)
            oaStringProp::create(dm, name, value);
        dm->close();
    }
    // Loads a component and returns just the calls made by that load. The device is a cell name,
    // or "view@cell" to pick a symbol view, as in "symbol2@nand2".
    QStringList load(const char* device, const char* library = "lib")
    {
        // The seeded designs are closed first, so that a design still open afterwards can be
        // blamed on the plug-in.
        closeSeeded();
        // The result is dropped on purpose: this empties the record of calls made before the load.
        sent();
        plugin.loadComponent(QString::fromUtf8(device), QString::fromUtf8(library));
        return sent();
    }
};

// The rule expected when the cell has no layout view; with a layout, the tests expect an "[oa]"
// rule naming it instead.
const QString ignoreRule = data(QStringLiteral("[ignore]\n*\n"), 2);
// The schematic reference is sent even when the cell has no schematic, as an empty text.
const QString noSchematic = data(QString(), 9);

} // namespace

TEST_F(ComponentReader, KorvanesOwnDataIsTheWholeComponent)
{
    // The CDF text and both views are there to be ignored: a KorvaneData text that is not empty
    // replaces everything else, so one call is expected.
    cellData("inv", {{"cdfData", "cdf"}, {"KorvaneData", "mine"}});
    newView("inv", "layout", oacMaskLayout);
    newView("inv", "symbol", oacSchematicSymbol);
    EXPECT_EQ(load("inv"), QStringList{data(QStringLiteral("mine"), 0)});

    // An empty KorvaneData counts as absent, so the load goes on with the CDF text, the rule and
    // the schematic reference. The cell has no symbol view, hence no offset at the end.
    cellData("buf", {{"KorvaneData", ""}, {"cdfData", "cdf text"}});
    EXPECT_EQ(load("buf"), (QStringList{data(QStringLiteral("cdf text"), 1), ignoreRule, noSchematic}));
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(ComponentReader, TheCellsViewsGiveParametersRuleSheetsAndSchematic)
{
    // The evaluator draws nothing, as the test is about the default parameters and not the
    // generated shapes.
    oakit::registerPcellEvaluator("nand", [](const oaDesign&, const oaParamArray&, oaDesign&) {});
    oaBlock* layout = newView("nand2", "layout", oacMaskLayout);
    oaParamArray defaults;
    defaults.append(oaParam("w", 2));
    oakit::makePcell(layout->getDesign(), "nand", defaults);
    // The same property name is set on layout and symbol with different values, to show that both
    // are sent, under type 7 for the layout's X and type 3 for the symbol's N. The property
    // "other" is not sent.
    oaStringProp::create(layout->getDesign(), "instNamePrefix", "X");
    oaStringProp::create(layout->getDesign(), "other", "y");
    newView("nand2", "schematic");
    oaBlock* symbol = newView("nand2", "symbol2", oacSchematicSymbol);
    oaStringProp::create(symbol->getDesign(), "instNamePrefix", "N");
    oaStringProp::create(symbol->getDesign(), "modelName", "nmos4");
    oaStringProp::create(symbol->getDesign(), "portOrder", "D G S B");
    // Of the four files in this directory, the PDF alone is expected among the calls; the two
    // snapshots and layout.oa are passed over.
    write(QStringLiteral("lib/nand2/dataSheet/nand2.pdf"), "pdf");
    write(QStringLiteral("lib/nand2/dataSheet/snapshot.png"), "png");
    write(QStringLiteral("lib/nand2/dataSheet/old_snapshot.png"), "png");
    write(QStringLiteral("lib/nand2/dataSheet/layout.oa"));
    const QString sheets = QDir(path(QStringLiteral("lib/nand2/dataSheet"))).absolutePath();

    // The calls come from the layout first (types 8, 2 and 7), then the data sheet and the
    // schematic, then the symbol. Model name and port order are joined into one text of type 6.
    EXPECT_EQ(load("symbol2@nand2"),
              (QStringList{
                  data(QStringLiteral("<int w 2 >\n"), 8),
                  data(QStringLiteral("[oa]\n#condition\tlib\tcell\tview\n*\tlib\tnand2\tlayout\n"), 2),
                  data(QStringLiteral("X"), 7),
                  data(QStringLiteral("file:") + sheets + QStringLiteral("/nand2.pdf"), 11),
                  data(QStringLiteral("lib|nand2|schematic"), 9),
                  data(QStringLiteral("N"), 3),
                  data(QStringLiteral("nmos4-space#text-D G S B"), 6),
                  QStringLiteral("compOffset((4,0))"),
              }));
    EXPECT_TRUE(oakit::openDesigns().empty());
    EXPECT_EQ(oaLib::find(kitName("lib"))->getAccessLevel(), oacNoLibAccessLevel) << "the access taken is given back";

    // A holder's own access stays.
    oaLib::find(kitName("lib"))->getAccess(oacReadLibAccess);
    // The result is ignored; what counts is that the load does not release read access that it did
    // not take itself.
    load("symbol2@nand2");
    EXPECT_EQ(oaLib::find(kitName("lib"))->getAccessLevel(), oacReadLibAccessLevel);
}

TEST_F(ComponentReader, OnlyOneOfModelNameAndPortOrderSendsNoModel)
{
    oaStringProp::create(newView("inv", "symbol", oacSchematicSymbol)->getDesign(), "modelName", "nmos4");
    // The model text of type 6 is missing because portOrder is not set. The symbol has no figures,
    // which gives the offset (4,0).
    EXPECT_EQ(load("inv"), (QStringList{ignoreRule, noSchematic, QStringLiteral("compOffset((4,0))")}));
    // With no symbol view found, even the closing offset is left out.
    EXPECT_EQ(load("missing@inv"), (QStringList{ignoreRule, noSchematic})) << "a symbol view that does not exist";
}

TEST_F(ComponentReader, GlobalNetsOfTheLayoutBecomePortsOfTheSymbol)
{
    oaBlock* layout = newView("inv", "layout", oacMaskLayout);
    // The four nets cover the cases: gnd! is global without a terminal, vdd! has a terminal but is
    // not global, sub! has a matching name but no terminal, and out has a terminal but a name that
    // does not match.
    oaNet::create(layout, scalarName("gnd!"), oacGroundSigType, true);
    oaTerm::create(oaNet::create(layout, scalarName("vdd!")), scalarName("vdd!"));
    oaNet::create(layout, scalarName("sub!"));
    oaTerm::create(oaNet::create(layout, scalarName("out")), scalarName("out"));
    oaBlock* symbol = newView("inv", "symbol", oacSchematicSymbol);
    // The symbol already has a gnd! pin, so the layout's global net of that name must not add a
    // second port.
    oaNet* gnd = oaNet::create(symbol, scalarName("gnd!"), oacGroundSigType, true);
    oaRect::create(symbol, 229, 0, oaBox(0, 0, 10, 20))->addToPin(oaPin::create(oaTerm::create(gnd, scalarName("gnd!"))));
    // The layout is no pcell, so its parameter text is sent empty.
    const QStringList head{data(QStringLiteral(""), 8),
                           data(QStringLiteral("[oa]\n#condition\tlib\tcell\tview\n*\tlib\tinv\tlayout\n"), 2), noSchematic};
    // A pin rectangle is drawn as a closed outline, first corner repeated, and its port sits at
    // the centre: the box (0,0) to (10,20) gives (5,10).
    const QStringList gndPort{QStringLiteral("compPolygon([(0,0) (0,20) (10,20) (10,0) (0,0)], \"pinColor\")"),
                              QStringLiteral("compPort((5,10), \"gnd!\", \"ground\")"), QStringLiteral("compOffset((14,20))")};

    EXPECT_EQ(load("inv"), head + gndPort) << "without a pattern only global nets count";
    plugin.setGlobalNodes(QStringLiteral(".*!"));
    // A net with no figure in the symbol gets a port at a made-up place, followed by the global
    // mark.
    const QStringList vddPort{QStringLiteral("compPort((20,20), \"vdd!\", \"\")"), QStringLiteral("compSetGlobal(true)")};
    EXPECT_EQ(load("inv"), head + gndPort + vddPort) << "vdd! matches and has a terminal; sub! has none";
    // "vdd" occurs inside "vdd!" but does not cover the exclamation mark, so vdd! drops out again.
    plugin.setGlobalNodes(QStringLiteral("vdd"));
    EXPECT_EQ(load("inv"), head + gndPort) << "the pattern covers the whole name";
}

TEST_F(ComponentReader, SymbolFiguresBecomeTheComponentsDrawing)
{
    oaBlock* symbol = newView("inv", "symbol", oacSchematicSymbol);
    // The bit becomes the port name "A<0>". Its input terminal on a net of default signal type
    // gives "digitalIn".
    oaNet* a = oaBusNetBit::create(symbol, kitName("A"), 0);
    oaRect::create(symbol, 229, 0, oaBox(0, 0, 10, 20))
        ->addToPin(oaPin::create(oaBusTermBit::create(a, kitName("A"), 0, oacInputTermType)));
    oaNet* y = oaNet::create(symbol, scalarName("Y"), oacAnalogSigType);
    // The negative odd box tests rounding: the centre x is -1.5 and must come out as -2, while
    // truncation towards zero would give -1. The analog net with an output terminal gives
    // "analogOut".
    oaRect::create(symbol, 229, 0, oaBox(-3, -3, 0, 1))->addToPin(oaPin::create(oaTerm::create(y, scalarName("Y"), oacOutputTermType)));
    oaNet* z = oaNet::create(symbol, scalarName("Z"));
    oaPin* zPin = oaPin::create(oaTerm::create(z, scalarName("Z")));
    oaPolygon::create(symbol, 229, 0, pointArray({{20, 0}, {24, 0}, {22, 4}}))->addToPin(zPin);
    // K has a terminal but no pin figure, and vss! is global with no terminal. Both still become
    // ports, stacked after the drawing at (20,20) and (20,40).
    oaTerm::create(oaNet::create(symbol, scalarName("K")), scalarName("K"));
    oaNet::create(symbol, scalarName("vss!"), oacGroundSigType, true);
    // An odd size around a centre: half of 3 is cut to 1, so the box starts at 5 - 1 = 4 and ends
    // at 4 + 3 = 7.
    oaDot::create(symbol, 231, 0, oaPoint(5, 5), 3, 3);
    // With width 0 just the centre line is drawn. The next path has width 4 and also gets its
    // edges, 2 to either side of the line.
    oaPath::create(symbol, 231, 0, 0, pointArray({{0, 0}, {9, 0}}));
    oaPath::create(symbol, 231, 0, 4, pointArray({{0, 0}, {10, 0}}));
    // The "color" property overrides the layer's colour; the line after it has no such property
    // and shows what layer 500 gives by itself.
    oaStringProp::create(oaLine::create(symbol, 500, 0, pointArray({{0, 0}, {1, 1}})), "color", "#ff0000");
    oaLine::create(symbol, 500, 0, pointArray({{0, 1}, {1, 1}}));
    oaEllipse::create(symbol, 236, 0, oaBox(0, 0, 4, 2));
    oaPathSeg::create(symbol, 230, 0, oaPoint(0, 0), oaPoint(3, 3));
    // The anchor is the upper right corner but compText takes the lower left, so the text moves 28
    // left and its height of 10 down: (100,50) becomes (72,40).
    oaText::create(symbol, 230, 0, "abcd", oaPoint(100, 50), oacUpperRightTextAlign, oacR0, oacStickFont, 10);
    // The last argument makes the text invisible, so no call is expected for it; the same goes for
    // the hidden evaluated text further down.
    oaText::create(symbol, 230, 0, "hidden", oaPoint(0, 0), oacLowerLeftTextAlign, oacR0, oacStickFont, 10, false, false);
    oaEvalText::create(symbol, 236, 237, "cdsName()", oaPoint(0, 40), oacLowerLeftTextAlign, oacR0, oacStickFont, 10);
    // The percent sign stands for the parameter's value, so this turns into "w=$w". R90 is sent as
    // R270, and the colour is added as a last field that the plain label above lacks.
    oaStringProp::create(oaEvalText::create(symbol, 236, 237, "[@w:w=%]", oaPoint(0, 30), oacLowerLeftTextAlign, oacR90,
                                            oacStickFont, 8),
                         "color", "#ff0000");
    // The instance name becomes a placeholder, while the cell name is filled in at once as "inv".
    // This label has no position header; its origin is sent as an offset of (7,8) instead.
    oaEvalText::create(symbol, 236, 237, "[@instanceName]\n[@cellName]", oaPoint(7, 8), oacLowerLeftTextAlign, oacR0,
                       oacStickFont, 8);
    oaEvalText::create(symbol, 236, 237, "cdsName()", oaPoint(0, 0), oacLowerLeftTextAlign, oacR0, oacStickFont, 10,
                       nullptr, false, false);
    // The display shows an attribute of net Y, so its name is resolved to the text "Y".
    oaAttrDisplay::create(y, oacNameNetAttrType, 229, 237, oaPoint(1, 2), oacLowerLeftTextAlign, oacR0, oacStickFont, 5);

    const QStringList got = load("inv");
    // Pin figures and their ports come first, then the other shapes in the order of creation, then
    // the closing offset, and last the ports that have no figure.
    const QStringList expected{
        ignoreRule,
        noSchematic,
        QStringLiteral("compPolygon([(0,0) (0,20) (10,20) (10,0) (0,0)], \"pinColor\")"),
        QStringLiteral("compPort((5,10), \"A<0>\", \"digitalIn\")"),
        QStringLiteral("compPolygon([(-3,-3) (-3,1) (0,1) (0,-3) (-3,-3)], \"pinColor\")"),
        QStringLiteral("compPort((-2,-1), \"Y\", \"analogOut\")"),
        QStringLiteral("compPolygon([(20,0) (24,0) (22,4) (20,0)], \"pinColor\")"),
        QStringLiteral("compPort((22,2), \"Z\", \"digitalInOut\")"),
        QStringLiteral("compRect((4,4), (7,7), \"deviceColor\")"),
        QStringLiteral("compPolyline([(0,0) (9,0)], \"deviceColor\")"),
        QStringLiteral("compPolyline([(0,0) (10,0)], \"deviceColor\")"),
        QStringLiteral("compPolyline([(0,2) (10,2) (10,-2) (0,-2)], \"deviceColor\")"),
        QStringLiteral("compPolyline([(0,0) (1,1)], \"#ff0000\")"),
        QStringLiteral("compPolyline([(0,1) (1,1)], \"#309030\")"),
        QStringLiteral("compCircle((0,0), (4,2), \"instanceColor\")"),
        QStringLiteral("compPolyline([(0,0) (3,3)], \"textColor\")"),
        QStringLiteral("compText((72,40), \"textColor\", \"abcd\", 10)"),
        QStringLiteral("setDataString(\"rotation\", \"0\")"),
        data(QStringLiteral("@(0;40;10;;8)$devicename\n"), 4),
        data(QStringLiteral("@(0;30;8;R270;8;#ff0000)w=$w\n"), 4),
        data(QStringLiteral("$devicename\ninv\n"), 4),
        QStringLiteral("compOffset((7,8))"),
        QStringLiteral("compText((1,2), \"wireColor\", \"Y\", 5)"),
        QStringLiteral("setDataString(\"rotation\", \"0\")"),
        QStringLiteral("compOffset((14,20))"),
        QStringLiteral("compPort((20,20), \"K\", \"\")"),
        QStringLiteral("compSetGlobal(true)"),
        QStringLiteral("compPort((20,40), \"vss!\", \"\")"),
        QStringLiteral("compSetGlobal(true)"),
    };
    EXPECT_EQ(got, expected) << lines(got);
}

TEST_F(ComponentReader, FailuresEndTheLoadAndPrint)
{
    // Two checks in one: the inner one that nothing was sent, the outer one that the error was
    // printed.
    EXPECT_EQ(printed([&] { EXPECT_EQ(load("inv", "nolib"), QStringList{}); }), "ERROR (loadComponent): e \n");
    newView("inv", "layout", oacMaskLayout);
    newView("inv", "symbol", oacSchematicSymbol);
    closeSeeded();
    // Fails early, before the layout has given any text, so the list stays empty.
    oakit::failNext("oaDesign::exists", "disk error");
    QStringList got;
    EXPECT_EQ(printed([&] { got = load("inv"); }), "ERROR (loadComponent): disk error \n");
    EXPECT_TRUE(got.isEmpty());
    // Fails later than the case before: the parameter text and the rule of the layout are already
    // out, the schematic reference is not. That makes the two calls counted below.
    oakit::failNext("oaCellView::find", "lost");
    EXPECT_EQ(printed([&] { got = load("inv"); }), "ERROR (loadComponent): lost \n");
    EXPECT_EQ(got.size(), 2) << "the layout's texts sent before stay sent";
    // A load that ends in a failure must still close its designs and give back its library access.
    EXPECT_TRUE(oakit::openDesigns().empty());
    EXPECT_EQ(oaLib::find(kitName("lib"))->getAccessLevel(), oacNoLibAccessLevel);
}
