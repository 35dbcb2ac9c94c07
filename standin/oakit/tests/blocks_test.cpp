// What a block holds: nets, terminals, pins, instance terminals, instances
// and figures, how they refer to each other and what destroying one leaves.
#include "kittest.h"

#include <QDir>

namespace {

// The view is named "schematic" whatever its type, so a symbol made here is also placed under that
// name. Use it once per cell in a test: a design that already has a top block refuses another.
oaDesign* newDesign(const char* cell = "top", oaReservedViewTypeEnum type = oacSchematic)
{
    oaDesign* design = oaDesign::open(name("lib"), name(cell), name("schematic"), oaViewType::get(type), 'w');
    oaBlock::create(design);
    return design;
}

// Names are written in the native name space, where bits and ranges use square brackets, as in
// d[3].
std::string nameText(const oaNet* net)
{
    oaString s;
    net->getName(oaNativeNS(), s);
    return text(s);
}

oaName scalar(const char* text)
{
    return oaName(name(text));
}

// Keeps the collection's order, so comparing the result with a list checks the order of the items
// as well as their names.
template <class T>
std::vector<std::string> names(const oaCollection<T>& items)
{
    std::vector<std::string> out;
    for (T* item : items.items()) {
        oaString s;
        item->getName(oaNativeNS(), s);
        out.push_back(text(s));
    }
    return out;
}

oaPointArray points(std::initializer_list<oaPoint> list)
{
    oaPointArray array;
    for (const oaPoint& p : list)
        array.append(p);
    return array;
}

} // namespace

// Googletest builds a new fixture object for each test, so every test starts with its own
// constructor call and the library "lib" open.
class BlockTest : public KitTest {
protected:
    BlockTest() { oaLib::open(name("lib"), makeLibrary(QStringLiteral("lib")).toUtf8().constData()); }
};

TEST_F(BlockTest, NetsOfEveryKindHaveTheirBitsAsMembers)
{
    oaBlock* block = newDesign()->getTopBlock();
    oaNet* clk = oaNet::create(block, scalar("clk"));
    // Made before the bundle, so that the bundle finds d[3] already there and has to take it as a
    // member instead of making another.
    oaBusNetBit* bit = oaBusNetBit::create(block, name("d"), 3);
    oaBundleName bundle;
    bundle.append(name("a"));
    bundle.append(oaVectorName(oaNativeNS(), "d", 2, 4));
    oaBundleNet* both = oaBundleNet::create(block, bundle);

    EXPECT_EQ(clk->getType(), oacScalarNetType);
    EXPECT_EQ(nameText(bit), "d[3]");
    EXPECT_EQ(nameText(both), "a,d[2:4]");
    EXPECT_EQ(both->getNumBits(), 4u);
    EXPECT_EQ(names(both->getSingleBitMembers()), (std::vector<std::string>{"a", "d[2]", "d[3]", "d[4]"}));
    // Members count from 0 in the order of the bundle's name: a is 0, d[2] is 1 and d[3] is 2.
    EXPECT_EQ(both->getBit(2), bit) << "an existing bit net is the member";
    EXPECT_EQ(names(block->getNets(oacNetIterAll | oacNetIterNotImplicit)), (std::vector<std::string>{"clk", "d[3]", "a,d[2:4]"}));
    // The three nets created by name, plus a, d[2] and d[4], which the bundle brought into being;
    // d[3] is not counted twice.
    EXPECT_EQ(block->getNets().getCount(), 6u) << "members made implicitly count without the flag";

    // The name is taken, but by an implicit net, so this succeeds and its signal type and global
    // flag apply. The explicit clk below is refused.
    oaNet* a = oaNet::create(block, scalar("a"), oacPowerSigType, true);
    EXPECT_FALSE(a->isImplicit()) << "creating an implicit net's name makes it explicit";
    EXPECT_EQ(a->getSigType(), oacPowerSigType);
    EXPECT_TRUE(a->isGlobal());
    EXPECT_THROW(oaNet::create(block, scalar("clk")), oaException);
    EXPECT_THROW(oaNet::create(block, scalar("")), oaException);
    EXPECT_EQ(oaBundleNet::find(block, bundle), both);
    EXPECT_EQ(oaNet::find(block, oaName(oaVectorBitName(oaNativeNS(), "d", 3))), bit);
    // The bundle's four bits are numbered 0 to 3, so 4 is the first index past the end.
    EXPECT_THROW(both->getBit(4), oaException);
}

// Bus nets and bus bits of one base name share a definition that covers
// their indexes; a bundle member or a scalar of that name is none of it; the
// definition is listed while any of its nets is left.
TEST_F(BlockTest, BusesOfABaseNameShareADefinition)
{
    oaBlock* block = newDesign()->getTopBlock();
    oaNet* scalarD = oaNet::create(block, scalar("d"));
    oaNet* bus = oaNet::create(block, oaName(oaVectorName(oaNativeNS(), "d", 7, 4)));
    oaBusNetBit* high = oaBusNetBit::create(block, name("d"), 9);
    oaBundleName bundle;
    bundle.append(name("e"));
    // Were these bundle bits part of the definition, its lowest index would be 0 and not the 4
    // expected below.
    bundle.append(oaVectorName(oaNativeNS(), "d", 0, 1));
    oaBundleNet::create(block, bundle);
    oaNet::create(block, oaName(oaVectorName(oaNativeNS(), "q", 0, 1)));
    // The terminal has the name of its net, yet belongs to a terminal definition with a range of
    // its own: 4 to 7, untouched by the net bit d[9].
    oaTerm::create(bus, oaName(oaVectorName(oaNativeNS(), "d", 7, 4)), oacInputTermType);

    EXPECT_EQ(names(block->getBusNetDefs()), (std::vector<std::string>{"d", "q"}));
    oaBusNetDef* d = oaBusNetDef::find(block, name("d"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getType(), oacBusNetDefType);
    EXPECT_EQ(names(d->getBusNets()), std::vector<std::string>{"d[7:4]"});
    EXPECT_EQ(names(d->getBusNetBits()), std::vector<std::string>{"d[9]"});
    // The bit count is the span from lowest to highest index, 9 - 4 + 1 = 6. It includes index 8,
    // for which there is no net.
    EXPECT_EQ(std::vector<unsigned>({d->getMinIndex(), d->getMaxIndex(), d->getNumBits()}), std::vector<unsigned>({4, 9, 6}));
    EXPECT_EQ(oaBusNetDef::find(block, name("e")), nullptr);

    oaBusTermDef* termDef = oaBusTermDef::find(block, name("d"));
    ASSERT_TRUE(termDef);
    EXPECT_EQ(names(block->getBusTermDefs()), std::vector<std::string>{"d"});
    EXPECT_EQ(names(termDef->getBusTerms()), std::vector<std::string>{"d[7:4]"});
    EXPECT_EQ(termDef->getBusTermBits().getCount(), 0u);
    EXPECT_EQ(std::vector<unsigned>({termDef->getMinIndex(), termDef->getMaxIndex()}), std::vector<unsigned>({4, 7}));

    // The definition's range follows the nets that are left, so the maximum drops from 9 back to
    // the bus's 7 while the pointer d stays usable.
    high->destroy();
    EXPECT_EQ(d->getMaxIndex(), 7u);
    // Takes away the last bus net of the name, and with it both definitions; d must not be used
    // after this.
    bus->destroy();
    EXPECT_EQ(oaBusNetDef::find(block, name("d")), nullptr) << "its nets are gone; the scalar d is none of it";
    EXPECT_EQ(oaBusTermDef::find(block, name("d")), nullptr) << "the terminal went with its net";
    EXPECT_EQ(names(block->getBusNetDefs()), std::vector<std::string>{"q"});
    EXPECT_EQ(oaNet::find(block, scalar("d")), scalarD);
}

TEST_F(BlockTest, TerminalsPinsAndFiguresGoWithTheirNet)
{
    oaBlock* block = newDesign()->getTopBlock();
    oaNet* out = oaNet::create(block, scalar("out"));
    oaTerm* term = oaTerm::create(out, scalar("out"), oacOutputTermType);
    oaPin* pin = oaPin::create(term);
    oaPin* named = oaPin::create(term, "p1");
    oaRect* rect = oaRect::create(block, 229, oavPurposeNumberAnnotation, oaBox(0, 0, 10, 10));
    // The rectangle is tied to the net directly and to the pin separately, so destroying the net
    // has to undo two links.
    rect->addToNet(out);
    rect->addToPin(pin);
    oaAttrDisplay* display = oaAttrDisplay::create(term, oacNameTermAttrType, 229, 237, oaPoint(1, 2), oacLowerLeftTextAlign,
                                                   oacR0, oacStickFont, 5);
    oaString shown;
    // The display was given no text of its own; it shows the attribute it was created for, here
    // the terminal's name.
    display->getText(oaNativeNS(), shown);
    EXPECT_EQ(text(shown), "out");
    EXPECT_EQ(term->getType(), oacScalarTermType);
    EXPECT_EQ(oaPin::find(term, "p1"), named);
    EXPECT_THROW(oaPin::create(term, "p1"), oaException);
    EXPECT_THROW(oaTerm::create(out, scalar("out")), oaException);
    // The bundle net has two bits, b[0] and b[1], while the scalar name stands for one, so the
    // terminal is refused.
    EXPECT_THROW(oaTerm::create(oaBundleNet::create(block, [] {
                                    oaBundleName b;
                                    b.append(oaVectorName(oaNativeNS(), "b", 0, 1));
                                    return b;
                                }()),
                                scalar("b")),
                 oaException)
        << "a terminal has its net's bits";
    // Also shows that the refused second terminal "out" left nothing behind on the net.
    ASSERT_EQ(out->getTerms().getCount(), 1u);
    EXPECT_EQ(rect->getNet(), out);

    // The terminal goes with the net and both pins go with the terminal. The rectangle belongs to
    // the block and merely loses its links, so term, pin, named and display are dangling after
    // this line while rect is not.
    out->destroy();
    EXPECT_EQ(block->getTerms().getCount(), 0u);
    EXPECT_EQ(block->getPins().getCount(), 0u);
    EXPECT_FALSE(rect->hasNet());
    EXPECT_EQ(rect->getPin(), nullptr);
    EXPECT_EQ(block->getShapes().getCount(), 1u) << "the terminal's name display went with it, the rectangle stayed";
}

TEST_F(BlockTest, InstancesAreNamedPlacedAndConnected)
{
    oaDesign* master = newDesign("inv", oacSchematicSymbol);
    oaBlock* block = newDesign()->getTopBlock();
    const oaTransform place(oaPoint(10, 20), oacR90);
    oaScalarInst* named = oaScalarInst::create(block, name("lib"), name("inv"), name("schematic"), name("I1"), place);
    // Neither a name nor an existing master is needed: the instance is named I__0 by the kit, and
    // getMaster gives null.
    oaScalarInst* unnamed = oaScalarInst::create(block, name("basic"), name("ipin"), name("symbol"), place);
    // Bits 3 down to 0, so four bits under one instance named V[3:0].
    oaVectorInst* vector = oaVectorInst::create(block, name("lib"), name("inv"), name("schematic"), name("V"), 3, 0, place);
    EXPECT_THROW(oaScalarInst::create(block, name("lib"), name("inv"), name("schematic"), name("I1"), place), oaException);

    EXPECT_EQ(names(block->getInsts()), (std::vector<std::string>{"I1", "I__0", "V[3:0]"}));
    oaString cdbaName;
    // The same name in the CDBA name space uses angle brackets; only the spelling changes with the
    // name space.
    vector->getName(oaCdbaNS(), cdbaName);
    EXPECT_EQ(text(cdbaName), "V<3:0>");
    EXPECT_EQ(vector->getNumBits(), 4u);
    oaVectorInstDef* def = oaVectorInstDef::find(block, name("V"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->getVectorInsts().items(), std::vector<oaVectorInst*>{vector});
    EXPECT_EQ(named->getMaster(), master);
    EXPECT_EQ(unnamed->getMaster(), nullptr);
    EXPECT_EQ(named->getOrient(), oacR90);

    oaNet* net = oaNet::create(block, scalar("n"));
    oaInstTerm* it = oaInstTerm::create(net, named, scalar("A"));
    // A null net is allowed and makes an unconnected instance terminal, which is why the net lists
    // one below and not two.
    oaInstTerm::create(nullptr, named, scalar("B"));
    EXPECT_THROW(oaInstTerm::create(net, named, scalar("A")), oaException);
    EXPECT_EQ(it->getNet(), net);
    EXPECT_EQ(net->getInstTerms().getCount(), 1u);
    // Destroying an instance destroys its terminals, so the net no longer lists A; the pointer it
    // is dangling from here on.
    named->destroy();
    EXPECT_EQ(net->getInstTerms().getCount(), 0u);
    vector->destroy();
    // A vector definition exists as long as an instance of its base name does, like the bus
    // definitions above.
    EXPECT_EQ(oaVectorInstDef::find(block, name("V")), nullptr);
    EXPECT_EQ(names(block->getInsts()), std::vector<std::string>{"I__0"});
}

// Boxes are compared as text so that a failure prints the coordinates, in the order oaBox takes
// them: left, bottom, right, top.
std::string boxText(const oaBox& box)
{
    return "(" + std::to_string(box.left()) + "," + std::to_string(box.bottom()) + ") (" + std::to_string(box.right()) + ","
           + std::to_string(box.top()) + ")";
}

// An instance covers its master's box placed by its transform (turned
// counter-clockwise, MY mirroring x, MX mirroring y, then moved); one whose
// master cannot be opened is its origin; the block covers them all.
TEST_F(BlockTest, InstancesCoverTheirMastersBoxesPlaced)
{
    // The master is 10 wide and 20 high, unequal on purpose of the check: a quarter turn must swap
    // the sides, and a missed one shows.
    oaRect::create(newDesign("cell")->getTopBlock(), 1, 0, oaBox(0, 0, 10, 20));
    oaBlock* block = newDesign()->getTopBlock();
    struct Case {
        const char* what;
        const char* lib;
        oaOrientEnum orient;
        oaPoint origin;
        oaBox expected;
    };
    // Worked for the mirrored quarter turn MYR90: mirroring takes (x,y) to (-x,y) and turning
    // gives (-y,-x), so x runs from -20 to 0 and y from -10 to 0. For MY the mirrored x range of
    // -10 to 0 is then moved by 5 to give -5 to 5.
    const Case cases[] = {
        {"moved", "lib", oacR0, {100, 50}, {100, 50, 110, 70}},
        {"turned a quarter", "lib", oacR90, {0, 0}, {-20, 0, 0, 10}},
        {"turned a half", "lib", oacR180, {0, 0}, {-10, -20, 0, 0}},
        {"turned three quarters", "lib", oacR270, {0, 0}, {0, -10, 20, 0}},
        {"mirrored in x", "lib", oacMY, {5, 5}, {-5, 5, 5, 25}},
        {"mirrored in y", "lib", oacMX, {0, 0}, {0, -20, 10, 0}},
        {"mirrored in x, turned a quarter", "lib", oacMYR90, {0, 0}, {-20, -10, 0, 0}},
        {"mirrored in y, turned a quarter", "lib", oacMXR90, {0, 0}, {0, 0, 20, 10}},
        {"master in no library", "nolib", oacR90, {-300, 8}, {-300, 8, -300, 8}},
    };
    for (const Case& c : cases) {
        oaBox box;
        // The instances stay in the block and pile up from case to case; the union at the end
        // depends on that.
        oaScalarInst::create(block, name(c.lib), name("cell"), name("schematic"), oaTransform(c.origin, c.orient))->getBBox(box);
        EXPECT_EQ(boxText(box), boxText(c.expected)) << c.what;
    }
    oaBox all;
    block->getBBox(all);
    // The left edge comes from the instance without a master, a single point at -300, the bottom
    // from the half turn and MX, and the right and top from the moved one.
    EXPECT_EQ(boxText(all), boxText(oaBox(-300, -20, 110, 70)));
}

// A design placed inside itself, directly or through another, many times
// over: each placement met again while its design is measured counts by its
// origin, and measuring ends.
TEST_F(BlockTest, ADesignPlacedInsideItselfHasABox)
{
    oaBlock* loop = newDesign("loop")->getTopBlock();
    oaBlock* other = newDesign("other")->getTopBlock();
    oaRect::create(loop, 1, 0, oaBox(0, 0, 10, 10));
    oaRect::create(other, 1, 0, oaBox(0, 0, 5, 5));
    // Forty placements of each kind, spaced by 100, so the last sits at 3900 or -3900. The first
    // of each kind lies at the origin.
    for (int i = 0; i < 40; ++i) {
        oaScalarInst::create(loop, name("lib"), name("loop"), name("schematic"), oaTransform(oaPoint(100 * i, 0), oacR0));
        oaScalarInst::create(loop, name("lib"), name("other"), name("schematic"), oaTransform(oaPoint(0, 100 * i), oacR0));
        oaScalarInst::create(other, name("lib"), name("loop"), name("schematic"), oaTransform(oaPoint(-100 * i, 0), oacR0));
    }
    oaBox box;
    loop->getBBox(box);
    // The other design's placements of the loop count by their origins, down
    // to -3900; it covers 5 above the loop's last placement of it.
    EXPECT_EQ(boxText(box), boxText(oaBox(-3900, 0, 3900, 3905)));
    oaBox placed;
    // Unnamed instances are numbered per block, so I__0 is the first placement of loop inside
    // other. It lies at the origin unturned, and its box must therefore equal the loop's own.
    oaInst::find(other, oaSimpleName(oaNativeNS(), "I__0"))->getBBox(placed);
    EXPECT_EQ(boxText(placed), boxText(oaBox(-3900, 0, 3900, 3905)));
}

TEST_F(BlockTest, AViewOpenedForWritingIsNewOrKeepsItsType)
{
    oaDesign* fresh = oaDesign::open(name("lib"), name("c"), name("Symbol"), oaViewType::get(oacSchematicSymbol), 'w');
    // Opening for writing makes the design without a top block; oaBlock::create adds it, and may
    // do so once.
    EXPECT_EQ(fresh->getTopBlock(), nullptr);
    oaBlock* block = oaBlock::create(fresh);
    EXPECT_EQ(fresh->getTopBlock(), block);
    EXPECT_THROW(oaBlock::create(fresh), oaException);
    oaString type;
    fresh->getViewType()->getName(type);
    EXPECT_EQ(text(type), "schematicSymbol");
    // The view exists as soon as it was opened for writing; nothing has been saved here.
    EXPECT_TRUE(oaDesign::exists(name("lib"), name("c"), name("Symbol")));
    // Opening the same view again gives the same design, and the view type passed is ignored in
    // favour of the one it already has.
    EXPECT_EQ(oaDesign::open(name("lib"), name("c"), name("Symbol"), oaViewType::get(oacSchematic), 'w'), fresh);
    EXPECT_EQ(fresh->getViewType(), oaViewType::get(oacSchematicSymbol));
    // A new view needs a type, as there is no existing one to keep.
    EXPECT_THROW(oaDesign::open(name("lib"), name("d"), name("v"), nullptr, 'w'), oaException);
}

TEST_F(BlockTest, ShapesGiveTheirGeometry)
{
    oaBlock* block = newDesign()->getTopBlock();
    oaPath* path = oaPath::create(block, 1, 0, 4, points({{0, 0}, {10, 0}, {10, 10}}));
    oaPointArray outline;
    path->convertToPolygon()->getPoints(outline);
    // The path is 4 wide, so the outline runs 2 to either side of the centre line. At the bend
    // (10,0) the inner corner is (8,2) and the outer one (12,-2); the ends are cut flush at x = 0
    // and y = 10.
    const std::vector<oaPoint> expected{{0, 2}, {8, 2}, {8, 10}, {12, 10}, {12, -2}, {0, -2}};
    ASSERT_EQ(outline.getNumElements(), expected.size());
    for (unsigned i = 0; i < outline.getNumElements(); ++i)
        EXPECT_EQ(outline[i], expected[i]) << i;
    EXPECT_EQ(block->getShapes().getCount(), 1u) << "the outline is not a shape of the block";

    // The box gives a circle of radius 10, and the angles are in radians: from 0 to pi is the
    // upper half, from (10,0) to (-10,0).
    oaArc* arc = oaArc::create(block, 1, 0, oaBox(-10, -10, 10, 10), 0, 3.14159265358979323846);
    oaPointArray arcPoints;
    arc->getPoints(arcPoints, 3);
    // The 3 asked for counts segments, which need four points.
    ASSERT_EQ(arcPoints.getNumElements(), 4u);
    EXPECT_EQ(arcPoints[0], oaPoint(10, 0));
    EXPECT_EQ(arcPoints[3], oaPoint(-10, 0));

    oaPointArray ring;
    oaDonut::create(block, 1, 0, oaPoint(0, 0), 10, 5)->convertToPolygon(20)->getPoints(ring);
    EXPECT_EQ(ring.getNumElements(), 20u);
    // A hole as large as the donut leaves no ring and is refused; a line likewise needs more than
    // a single point.
    EXPECT_THROW(oaDonut::create(block, 1, 0, oaPoint(0, 0), 5, 5), oaException);
    EXPECT_THROW(oaLine::create(block, 1, 0, points({{0, 0}})), oaException);

    oaTextAttributes attrs;
    attrs.height = 7;
    oaTextDisplay* display = oakit::addTextDisplay(block, oacTextOverrideType, "w=2u", 230, 0, attrs);
    oaString shown;
    display->getText(shown);
    EXPECT_EQ(text(shown), "w=2u");
    EXPECT_EQ(display->getType(), oacTextOverrideType);
    display->destroy();
    // Path, arc and donut. The refused donut and line left no shape, and the destroyed display is
    // gone.
    EXPECT_EQ(block->getShapes().getCount(), 3u);
}

TEST_F(BlockTest, FileViewsListTheirFilesAndLibrariesTheirData)
{
    // Written after the fixture opened the library, so the cell and view are found from
    // directories that appeared later.
    write(QStringLiteral("lib/nand2/dataSheet/nand2.pdf"), "pdf");
    write(QStringLiteral("lib/nand2/dataSheet/snapshot.png"), "png");
    oaLib* lib = oaLib::find(name("lib"));
    oaCellView* sheets = oaCellView::find(lib, name("nand2"), name("dataSheet"));
    ASSERT_TRUE(sheets);
    std::vector<std::string> files;
    const oaCollection<oaDMFile> held = sheets->getDMFiles();
    for (oaDMFile* file : held.items()) {
        oaString p;
        file->getPath(p);
        files.push_back(text(p));
    }
    const std::string dir = QDir(path(QStringLiteral("lib/nand2/dataSheet"))).absolutePath().toStdString();
    // The file order is part of the expectation: nand2.pdf comes before snapshot.png.
    EXPECT_EQ(files, (std::vector<std::string>{dir + "/nand2.pdf", dir + "/snapshot.png"}));
    // A view that holds plain files can be found as a cell view, but does not count as a design.
    EXPECT_FALSE(oaDesign::exists(name("lib"), name("nand2"), name("dataSheet")));
    EXPECT_EQ(oaCellView::find(lib, name("nand2"), name("layout")), nullptr);

    EXPECT_FALSE(oaLibDMData::exists(name("lib")));
    // Reading does not create the library's data, whereas mode 'a' on the next line does.
    EXPECT_THROW(oaLibDMData::open(name("lib"), 'r'), oaException);
    oaLibDMData* data = oaLibDMData::open(name("lib"), 'a');
    oaStringProp::create(data, "techLibName", "tech");
    data->close();
    EXPECT_TRUE(oaLibDMData::exists(name("lib")));
    // The property was added before close and is still there when the data is opened again.
    EXPECT_EQ(oaLibDMData::open(name("lib"), 'r')->getProps().getCount(), 1u);
}
