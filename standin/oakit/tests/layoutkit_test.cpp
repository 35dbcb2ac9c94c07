// What layouts need of the kit besides figures and connectivity: arrays and
// vector bits, standard via designs, technologies shared through
// attachment, units, place-and-route boundaries, cell view DM data.
#include "kittest.h"

namespace {

oaLib* openLib(const char* libName, const QString& dir)
{
    return oaLib::open(name(libName), dir.toUtf8().constData());
}

// Gives a shape as "layer:left,bottom,right,top", so that a test compares layer and box in one
// string.
std::string boxText(const oaShape* shape)
{
    oaBox box;
    shape->getBBox(box);
    return std::to_string(shape->getLayerNum()) + ':' + std::to_string(box.left()) + ',' + std::to_string(box.bottom())
           + ',' + std::to_string(box.right()) + ',' + std::to_string(box.top());
}

} // namespace

TEST_F(KitTest, ArraysAndVectorBitsArePlacedByName)
{
    openLib("lib", makeLibrary(QStringLiteral("lib")));
    oaBlock* block = oakit::seedDesign("lib", "top", "layout")->getTopBlock();
    const oaTransform at(oaPoint(10, 20), oacR90);
    oaArrayInst* array = oaArrayInst::create(block, name("lib"), name("inv"), name("layout"), name("A1"), at, 10, 20, 2, 3);
    oaArrayInst* unnamed = oaArrayInst::create(block, name("lib"), name("inv"), name("layout"), at, 1, 1, 1, 1);
    oaVectorInstBit* bit = oaVectorInstBit::create(block, name("lib"), name("inv"), name("layout"), name("b"), 2, at);
    // A1 is taken in this block, so the second create throws; the count of 3 at the end shows that
    // the refused array was not kept.
    EXPECT_THROW(oaArrayInst::create(block, name("lib"), name("inv"), name("layout"), name("A1"), at, 1, 1, 1, 1),
                 oaException);

    EXPECT_EQ(array->getType(), oacArrayInstType);
    EXPECT_EQ(array->getNumRows(), 2u);
    EXPECT_EQ(array->getNumCols(), 3u);
    oaString instName;
    unnamed->getName(oaNativeNS(), instName);
    // Searching backwards from position 0 can match only at the start, so 0 means the generated
    // name begins with I__; any other name gives npos.
    EXPECT_EQ(text(instName).rfind("I__", 0), 0u);
    bit->getName(oaNativeNS(), instName);
    EXPECT_EQ(text(instName), "b[2]");
    EXPECT_EQ(bit->getBitIndex(), 2u);
    EXPECT_EQ(block->getInsts().getCount(), 3u);
}

TEST_F(KitTest, AStandardViaDesignIsDrawnOncePerDefinitionAndParameters)
{
    oaLib* lib = openLib("lib", makeLibrary(QStringLiteral("lib")));
    oaTech* tech = oaTech::create(lib);
    const oaPhysicalLayer* m1 = oaPhysicalLayer::create(tech, "m1", 10);
    const oaPhysicalLayer* m2 = oaPhysicalLayer::create(tech, "m2", 12);
    // Two 4 by 4 cuts with a gap of 2 make a cut array 10 wide and 4 high, centred on the origin:
    // x from -5 to 5, y from -2 to 2. The first enclosure adds 1 on each side, which gives layer
    // 10 the box -6,-3,6,3.
    oaViaParam params;
    params.setCutWidth(4);
    params.setCutHeight(4);
    params.setCutLayer(11);
    params.setCutColumns(2);
    params.setCutSpacing(oaVector(2, 2));
    params.setLayer1Enc(oaVector(1, 1));
    // The y enclosure of -2 moves the edges at -2 and 2 both to 0, so the layer 12 box has no
    // height and is missing from the shapes expected below.
    params.setLayer2Enc(oaVector(0, -2)); // an enclosure that leaves no box
    oaStdViaDef* def = oaStdViaDef::create(tech, "V12", m1, m2, params);
    EXPECT_EQ(oaViaDef::find(tech, "V12"), def);
    EXPECT_THROW(oaStdViaDef::create(tech, "V12", m1, m2, params), oaException);

    oaDesign* via = oaDesign::open(def, params);
    ASSERT_TRUE(via);
    oaString lib_, cell, view;
    via->getLibName(oaNativeNS(), lib_);
    via->getCellName(oaNativeNS(), cell);
    via->getViewName(oaNativeNS(), view);
    EXPECT_EQ(text(lib_) + '/' + text(cell) + '/' + text(view), "lib/V12/layout");
    // Opening with equal parameters returns the design already drawn, while one column fewer,
    // below, gives another.
    EXPECT_EQ(oaDesign::open(def, params), via);
    std::vector<std::string> boxes;
    oaIter<oaShape> shapes(via->getTopBlock()->getShapes());
    while (oaShape* shape = shapes.getNext())
        boxes.push_back(boxText(shape));
    EXPECT_EQ(boxes, (std::vector<std::string>{"10:-6,-3,6,3", "11:-5,-2,-1,2", "11:1,-2,5,2"}));

    params.setCutColumns(1);
    EXPECT_NE(oaDesign::open(def, params), via);
    params.setCutWidth(0);
    EXPECT_EQ(oaDesign::open(def, params), nullptr) << "a via without cuts draws nothing";
    // The width is valid again, so the refusal comes from the counts alone: 100000 columns by
    // 100000 rows are 10^10 cuts, more than 32 bits can count.
    params.setCutWidth(4);
    params.setCutColumns(100000);
    params.setCutRows(100000);
    EXPECT_THROW(oaDesign::open(def, params), oaException) << "a damaged cut count is refused, not drawn";

    oaBlock* block = oakit::seedDesign("lib", "top", "layout")->getTopBlock();
    // params now holds 100000 columns, yet the placed via reports 2, which shows that the
    // definition kept its own values from its creation.
    oaStdVia* placed = oaStdVia::create(block, def, oaTransform(oaPoint(5, 5)));
    oaViaParam taken;
    placed->getViaParams(taken);
    EXPECT_EQ(taken.getCutColumns(), 2u) << "a via without parameters has the definition's";
    EXPECT_EQ(placed->getViaDef(), def);
    placed->destroy();
    EXPECT_EQ(block->getVias().getCount(), 0u);
}

TEST_F(KitTest, AnAttachedLibraryUsesAnotherLibrarysTechnologyAndUnits)
{
    oaLib* owner = openLib("tech", makeLibrary(QStringLiteral("tech")));
    oaLib* user = openLib("user", makeLibrary(QStringLiteral("user")));
    oaTech* tech = oaTech::create(owner);
    EXPECT_FALSE(oaTech::exists(user));
    oaTech::attach(user, name("tech"));
    EXPECT_TRUE(oaTech::exists(user));
    // Opening through the attached library yields the owner's own object, not a copy, which the
    // pointer comparison shows.
    EXPECT_EQ(oaTech::open(user, 'r'), tech);
    oaScalarName attached;
    oaTech::getAttachment(user, attached);
    EXPECT_EQ(text(attached), "tech");
    EXPECT_THROW(oaTech::attach(owner, name("tech")), oaException);

    oaBlock* block = oakit::seedDesign("user", "top", "layout")->getTopBlock();
    EXPECT_EQ(block->getDesign()->getTech(), tech);
    EXPECT_EQ(block->getDBUPerUU(), 1000u) << "no units in the technology: 1000 per micron";
    EXPECT_EQ(block->getUserUnits(), oacMicron);
}

TEST_F(KitTest, ABlockHasOnePlaceAndRouteBoundary)
{
    openLib("lib", makeLibrary(QStringLiteral("lib")));
    oaBlock* block = oakit::seedDesign("lib", "top", "layout")->getTopBlock();
    oaPointArray points;
    // The boundary reaches x = 10, so a right edge of 0 for the block's box can only mean that the
    // boundary was left out.
    for (const oaPoint& p : {oaPoint(0, 0), oaPoint(10, 0), oaPoint(10, 5)})
        points.append(p);
    EXPECT_FALSE(oaPRBoundary::find(block));
    oaPRBoundary* boundary = oaPRBoundary::create(block, points);
    EXPECT_EQ(oaPRBoundary::find(block), boundary);
    EXPECT_THROW(oaPRBoundary::create(block, points), oaException);
    EXPECT_EQ(text(boundary->getType().getName()), "PRBoundary");
    oaBox box;
    block->getBBox(box);
    EXPECT_EQ(box.right(), 0) << "a boundary is no figure of the block's box";
    boundary->destroy();
    EXPECT_EQ(block->getBoundaries().getCount(), 0u);
}

TEST_F(KitTest, CellViewsHaveDmDataWithHierarchicalProperties)
{
    openLib("lib", makeLibrary(QStringLiteral("lib"), {QStringLiteral("inv/layout/layout.oa")}));
    // The view's layout file alone does not count as DM data; mode 'r' refuses to open what is
    // absent, and mode 'a' below creates it.
    EXPECT_FALSE(oaCellViewDMData::exists(name("lib"), name("inv"), name("layout")));
    EXPECT_THROW(oaCellViewDMData::open(name("lib"), name("inv"), name("layout"), 'r'), oaException);
    EXPECT_FALSE(oaCellViewDMData::exists(name("lib"), name("inv"), name("layout"))) << "a failed open leaves nothing";
    oaCellViewDMData* data = oaCellViewDMData::open(name("lib"), name("inv"), name("layout"), 'a');
    oaHierProp* group = oaHierProp::create(data, "group");
    oaFloatProp::create(group, "x", 0.5f);
    // 86400 seconds are one day after the start of 1970 in UTC, hence 2 January at midnight; the
    // day is padded to two columns, which puts two spaces before the 2.
    oaTimeProp::create(group, "when", 86400);
    data->close();
    EXPECT_TRUE(oaCellViewDMData::exists(name("lib"), name("inv"), name("layout")));

    std::vector<std::string> values;
    // group is read after its data was closed, so closing must leave the property objects alive.
    // The values are compared in creation order.
    oaIter<oaProp> props(group->getProps());
    while (oaProp* prop = props.getNext()) {
        oaString value;
        prop->getValue(value);
        values.push_back(text(prop->getType().getName()) + '=' + text(value));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"FloatProp=0.5", "TimeProp=Fri Jan  2 00:00:00 1970"}));
}
