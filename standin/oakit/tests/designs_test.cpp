// Designs in memory and from files, pcell variants, technologies and DM data.
#include "kittest.h"

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oawritedesign.h"
#include "testimages.h"

#include <QFile>

namespace {

// Opening the library under a name is what lets the tests find its designs by that name. The
// handle is returned for tests that go on to use the library itself, such as the one on
// technologies.
oaLib* openLib(const char* libName, const QString& dir)
{
    return oaLib::open(name(libName), dir.toUtf8().constData());
}

// The value is passed as an integer, which is how the evaluator in the variant test reads it back
// with getIntVal. Parameters with fractions are built by hand there.
oaParamArray params(int w)
{
    oaParamArray array;
    array.append(oaParam("w", w));
    return array;
}

// A layout file the reader takes for a Ciranova pcell.
QByteArray pcellImage()
{
    oatest::OaImageBuilder b;
    b.addStrings({QStringLiteral("inv"), QStringLiteral("cnPcellProxy")});
    QByteArray records;
    for (const QByteArray& t : {QByteArray("pkg:mylib.cells"), QByteArray("mylib.cells.Inverter"), QByteArray("tech45")}) {
        records += b.u4(quint32(t.size())) + t;
        // Pads each record with zeros to a multiple of four bytes. The first is 4 + 15 = 19 bytes
        // and gets one, the second adds 24 and gets none, the last brings the total to 54 and gets
        // two. The outer remainder turns a padding of 4 into 0.
        records.append(QByteArray((4 - records.size() % 4) % 4, '\0'));
    }
    b.addSection(8, QByteArray(8, '\0') + records);
    return b.build();
}

} // namespace

TEST_F(KitTest, ADesignIsOpenUntilItsLastCloseAndStaysInMemory)
{
    openLib("lib", makeLibrary(QStringLiteral("lib")));
    // Seeding puts the design in memory without opening it, which is why isOpen is false before
    // the first open below.
    oaDesign* seeded = oakit::seedDesign("lib", "inv", "layout");
    oakit::addInstance(seeded, "I1", "lib", "nand", "layout", oaPoint(5, 6), oacR90);
    EXPECT_FALSE(seeded->isOpen());

    // Both opens hand back the seeded object, and each one counts: the first close leaves it open,
    // the second closes it, and a third has no open to match and throws.
    oaDesign* first = oaDesign::open(name("lib"), name("inv"), name("layout"), 'r');
    oaDesign* second = oaDesign::open(name("lib"), name("inv"), name("layout"), 'r');
    EXPECT_EQ(first, seeded);
    EXPECT_EQ(second, seeded);
    EXPECT_EQ(oakit::openDesigns(), std::vector<oaDesign*>{seeded});
    first->close();
    EXPECT_TRUE(seeded->isOpen());
    second->close();
    EXPECT_TRUE(oakit::openDesigns().empty());
    EXPECT_THROW(seeded->close(), oaException);

    // The design has been closed for good by now, yet its block and instance can still be reached
    // through the old pointer.
    oaInst* inst = oaInst::find(seeded->getTopBlock(), oaSimpleName(oaNativeNS(), "I1"));
    ASSERT_TRUE(inst);
    oaPoint origin;
    inst->getOrigin(origin);
    EXPECT_EQ(origin, oaPoint(5, 6));
    // Instance names are told apart by case, so i1 does not find I1.
    EXPECT_FALSE(oaInst::find(seeded->getTopBlock(), oaSimpleName(oaNativeNS(), "i1")));

    // The two kinds of absence are reported differently: a view that is not there gives null, a
    // library that is not open under that name throws. Callers have to handle both.
    EXPECT_EQ(oaDesign::open(name("lib"), name("inv"), name("schematic"), 'r'), nullptr);
    EXPECT_THROW(oaDesign::open(name("nolib"), name("inv"), name("layout"), 'r'), oaException);
}

TEST_F(KitTest, DesignFilesAreReadThroughTheNativeReader)
{
    const QString dir = makeLibrary(QStringLiteral("lib"));
    write(QStringLiteral("lib/inv/layout/layout.oa"), oatest::sampleDesign().build());
    write(QStringLiteral("lib/pinv/layout/layout.oa"), pcellImage());
    write(QStringLiteral("lib/bad/layout/layout.oa"), "not a database");
    openLib("lib", dir);

    oaDesign* plain = oaDesign::open(name("lib"), name("inv"), name("layout"), 'r');
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isSuperMaster());
    EXPECT_TRUE(plain->getTopBlock());

    oaDesign* pcell = oaDesign::open(name("lib"), name("pinv"), name("layout"), 'r');
    ASSERT_TRUE(pcell);
    EXPECT_TRUE(pcell->isSuperMaster());
    oaString evaluator;
    pcell->getPcellEvaluatorName(evaluator);
    EXPECT_EQ(text(evaluator), "cnPcellProxy");

    // A file that exists but cannot be decoded throws, where a missing view would give null. FAIL
    // returns from the test, so the handler sees only what the open itself throws.
    try {
        oaDesign::open(name("lib"), name("bad"), name("layout"), 'r');
        FAIL() << "a file the reader refuses opens no design";
    } catch (const oaException& e) {
        EXPECT_NE(text(e.getMsg()).find("cannot read"), std::string::npos) << text(e.getMsg());
    }
}

TEST_F(KitTest, ArcsFromFilesRunFromTheirStoredStartToTheirStop)
{
    oa::WriteShapeRecord quarter;
    quarter.kind = oa::WriteShapeKind::Arc;
    quarter.layer = 1;
    // The box is that of a full circle of radius 100 about the origin, and the angles, in radians,
    // pick the quarter from the positive x axis to the positive y axis.
    quarter.bbox = {-100, -100, 100, 100};
    quarter.startAngle = 0;
    quarter.stopAngle = 3.14159265358979323846 / 2;
    const QString dir = makeLibrary(QStringLiteral("lib"));
    write(QStringLiteral("lib/arc/layout/layout.oa"), oa::buildShapesDesignImage(QStringLiteral("arc"), {quarter}, 0, false));
    openLib("lib", dir);

    oaDesign* design = oaDesign::open(name("lib"), name("arc"), name("layout"), 'r');
    ASSERT_TRUE(design);
    oaIter<oaShape> shapes(design->getTopBlock()->getShapes());
    oaShape* shape = shapes.getNext();
    // The type is checked before the static_cast below, which does no check of its own.
    ASSERT_TRUE(shape && shape->getType() == oacArcType);
    oaPointArray points;
    static_cast<oaArc*>(shape)->getPoints(points, 3);
    // Three segments need four points, here at 0, 30, 60 and 90 degrees. Only the ends are
    // compared, since they fall on whole coordinates: (100, 0) at the start and (0, 100) at the
    // stop. Swapped angles would fail at the first point.
    ASSERT_EQ(points.getNumElements(), 4u);
    EXPECT_EQ(points[0], oaPoint(100, 0));
    EXPECT_EQ(points[3], oaPoint(0, 100));
    design->close();
}

// An instance terminal of a bus terminal has the terminal's bits, whether
// its instance header names the terminal or only its position does.
TEST_F(KitTest, InstanceTerminalsOfBusTerminalsHaveTheirBits)
{
    const QString dir = makeLibrary(QStringLiteral("lib"));
    constexpr quint8 bus = 1; // the kind of net or terminal
    oa::WriteConnectivity master;
    master.nets = {oa::WriteNetRecord{QStringLiteral("B<3:0>"), bus}};
    master.terms = {oa::WriteTermRecord{QStringLiteral("B<3:0>"), bus, 2, 0}};
    QString error;
    // The master is written as a real design with the bus terminal B<3:0>, because the case that
    // goes by position has no other place to get the terminal's name and width from.
    ASSERT_TRUE(oa::writeDesignFileGeneral(dir + QStringLiteral("/sub/layout/layout.oa"), QStringLiteral("sub"), {}, {}, master,
                                           error, false, 0))
        << error.toStdString();
    for (const QString& headerName : {QStringLiteral("B<3:0>"), QString()}) {
        oa::WriteInstRecord inst;
        inst.name = QStringLiteral("I1");
        inst.library = QStringLiteral("lib");
        inst.cell = QStringLiteral("sub");
        inst.view = QStringLiteral("layout");
        oa::WriteConnectivity top;
        top.nets = {oa::WriteNetRecord{QStringLiteral("n<3:0>"), bus}};
        // The two top designs differ only in this last field, so any difference in the results
        // below comes from how the terminal is named.
        top.instTerms = {oa::WriteInstTermRecord{0, 0, 0, 0, false, headerName}};
        const QString cell = headerName.isEmpty() ? QStringLiteral("bypos") : QStringLiteral("byname");
        ASSERT_TRUE(oa::writeDesignFileGeneral(dir + QStringLiteral("/%1/layout/layout.oa").arg(cell), cell, {}, {inst}, top,
                                               error, false, 0))
            << error.toStdString();
    }
    openLib("lib", dir);

    for (const char* cell : {"byname", "bypos"}) {
        oaDesign* design = oaDesign::open(name("lib"), name(cell), name("layout"), 'r');
        ASSERT_TRUE(design) << cell;
        oaIter<oaInst> insts(design->getTopBlock()->getInsts());
        oaInst* inst = insts.getNext();
        ASSERT_TRUE(inst) << cell;
        oaIter<oaInstTerm> instTerms(inst->getInstTerms());
        const oaInstTerm* instTerm = instTerms.getNext();
        ASSERT_TRUE(instTerm) << cell;
        oaString termName;
        instTerm->getTermName(oaNativeNS(), termName);
        // The files hold the name with angle brackets, while the native name space writes a bus
        // range with square ones. Both cells must give the same name and the four bits 3, 2, 1 and
        // 0.
        EXPECT_EQ(text(termName), "B[3:0]") << cell;
        EXPECT_EQ(instTerm->getNumBits(), 4u) << cell;
        design->close();
    }
}

// Reserved purposes are stored as codes counting down from 20 for drawing;
// the kit numbers them from -1 down, as unsigned purpose numbers.
TEST_F(KitTest, ReservedPurposesKeepTheirOwnNumbers)
{
    // The rows all follow one rule, stored value less 21 in unsigned arithmetic: 20 gives -1, or
    // 0xFFFFFFFF, 1 gives -20, or 0xFFFFFFEC, and 22 gives 1.
    const struct {
        const char* what;
        quint32 stored; // the pair's purpose reference: a code 1-20, else the purpose + 21
        unsigned purpose;
    } cases[] = {
        {"drawing", 20, 0xFFFFFFFFu},
        {"fill", 19, 0xFFFFFFFEu},
        {"annotation", 15, 0xFFFFFFFAu},
        {"the last reserved purpose", 1, 0xFFFFFFECu},
        {"an ordinary purpose", 22, 1},
    };
    oatest::LayoutFixture f;
    f.lpps.clear();
    for (const auto& c : cases) {
        f.lpps.append({3, c.stored});
        // The pair is appended first, so lpps.size() is its number counted from 1, which is how
        // rows refer to pairs; this also needs the list to be cleared beforehand. The box widths
        // run 10, 20, 30 and so on, so no two shapes are alike.
        f.rows.append({8, {0, 0, 10 * qint32(f.rows.size() + 1), 10}, quint32(f.lpps.size())});
    }
    const QString dir = makeLibrary(QStringLiteral("lib"));
    write(QStringLiteral("lib/inv/layout/layout.oa"), f.build());
    openLib("lib", dir);
    oaDesign* design = oaDesign::open(name("lib"), name("inv"), name("layout"), 'r');
    ASSERT_TRUE(design);
    oaIter<oaShape> shapes(design->getTopBlock()->getShapes());
    // Shapes are matched to cases by position, so the check relies on the kit listing them in the
    // order of the file's rows.
    for (const auto& c : cases) {
        const oaShape* shape = shapes.getNext();
        ASSERT_TRUE(shape) << c.what;
        EXPECT_EQ(shape->getPurposeNum(), c.purpose) << c.what;
        // The layer is stored one higher than its number, so the 3 put into each pair comes back
        // as 2.
        EXPECT_EQ(shape->getLayerNum(), 2u) << c.what;
    }
}

// A via the reader could not tie to a definition or master is left out: a
// via made from it would stand for a master that does not exist.
TEST_F(KitTest, ViasTheReaderCouldNotDecodeAreLeftOut)
{
    oatest::DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.viaHeaders = {oatest::DesignFixture::ViaHeader::custom("vialib", "via", "layout"), {"", 0}};
    // The last number of each via refers to a via header counted from 1. The first and fourth use
    // the custom header, the second has 0 and so no header, and the third uses the header that
    // names nothing.
    f.vias = {{0x0004, {10, -10}, 1}, {0x0004, {0, 0}, 0}, {0x0004, {0, 0}, 2}, {0x0004, {20, 20}, 1}};
    const QByteArray image = f.build();
    // The image is first read directly to show that the reader keeps all four vias and marks two
    // with an error. The count of two further down is then the kit's own choice to drop them.
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    ASSERT_EQ(db.vias().size(), 4);
    EXPECT_FALSE(db.vias()[1].decodeError.isEmpty()) << "a via without a header";
    EXPECT_FALSE(db.vias()[2].decodeError.isEmpty()) << "a via whose header names nothing";

    const QString dir = makeLibrary(QStringLiteral("lib"));
    write(QStringLiteral("lib/inv/layout/layout.oa"), image);
    openLib("lib", dir);
    oaDesign* design = oaDesign::open(name("lib"), name("inv"), name("layout"), 'r');
    ASSERT_TRUE(design);
    oaIter<oaVia> vias(design->getTopBlock()->getVias());
    int kept = 0;
    while (const oaVia* via = vias.getNext()) {
        ++kept;
        const auto* custom = dynamic_cast<const oaCustomVia*>(via);
        ASSERT_TRUE(custom);
        oaScalarName lib;
        custom->getHeader()->getLibName(lib);
        EXPECT_EQ(text(lib), "vialib");
    }
    EXPECT_EQ(kept, 2);
}

TEST_F(KitTest, PcellVariantsComeFromTheRegisteredEvaluator)
{
    openLib("lib", makeLibrary(QStringLiteral("lib")));
    oakit::makePcell(oakit::seedDesign("lib", "res", "layout"), "myEval", params(1));
    int evaluations = 0;
    // The evaluator holds a reference to the local counter, so it may run only while this test
    // does. It names the instance after the width, which lets a variant show the parameters it was
    // made from: 3 gives w3.
    oakit::registerPcellEvaluator("myEval", [&](const oaDesign&, const oaParamArray& p, oaDesign& variant) {
        ++evaluations;
        // The throw comes after the count and before any instance is added, so a failed evaluation
        // still counts and leaves the variant empty.
        if (p[0].getIntVal() < 0)
            throw oaException("negative width");
        oakit::addInstance(&variant, "w" + std::to_string(p[0].getIntVal()), "lib", "unit", "layout");
    });
    ASSERT_TRUE(oaPcellLink::find("myEval"));
    EXPECT_FALSE(oaPcellLink::find("otherEval"));

    oaDesign* three = oaDesign::open(name("lib"), name("res"), name("layout"), params(3));
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->isSubMaster());
    EXPECT_TRUE(oaInst::find(three->getTopBlock(), oaSimpleName(oaNativeNS(), "w3")));
    EXPECT_EQ(oaDesign::open(name("lib"), name("res"), name("layout"), params(3)), three) << "evaluated once per parameters";
    EXPECT_NE(oaDesign::open(name("lib"), name("res"), name("layout"), params(4)), three);
    // Three opens have been made, with widths 3, 3 and 4, and the repeated 3 was answered by the
    // variant already held.
    EXPECT_EQ(evaluations, 2);
    oaParamArray narrow, wide;
    // Values this small expose a lossy comparison: written with six decimals both widths read
    // 0.000001, and a lookup by such text would return one variant for the two.
    narrow.append(oaParam("w", 1e-6));
    wide.append(oaParam("w", 1.4e-6));
    EXPECT_NE(oaDesign::open(name("lib"), name("res"), name("layout"), narrow),
              oaDesign::open(name("lib"), name("res"), name("layout"), wide))
        << "widths a fraction of a micron apart are two variants";

    oaDesign* failed = oaDesign::open(name("lib"), name("res"), name("layout"), params(-1));
    ASSERT_TRUE(failed) << "a failed evaluation still gives the (empty) variant";
    // The variant must have a block of its own that leads back to it, so callers can walk it like
    // any other design after the evaluator has thrown.
    EXPECT_EQ(failed->getTopBlock()->getDesign(), failed);
}

TEST_F(KitTest, TechnologiesHoldLayersAndFoundryRules)
{
    oaLib* lib = openLib("lib", makeLibrary(QStringLiteral("lib")));
    // A library without a technology gives null on open and does not throw, so a caller has to
    // test the pointer or ask exists first.
    EXPECT_FALSE(oaTech::exists(lib));
    EXPECT_EQ(oaTech::open(lib, 'r'), nullptr);
    oaTech* tech = oaTech::create(lib);
    oaPhysicalLayer* metal = oaPhysicalLayer::create(tech, "metal1", 10, oacMetalMaterial, 3);
    metal->setPrefRoutingDir(oacHorzPrefRoutingDir);
    oakit::addDerivedLayer(tech, "derived", 50);
    oakit::setLayerConstraint(tech, 10, oacMinWidth, 120);
    // A layer number can be used once in a technology: 10 is taken by metal1, and a different name
    // does not help. The count of two layers below also shows that the refused call left nothing
    // behind.
    EXPECT_THROW(oaPhysicalLayer::create(tech, "again", 10), oaException);

    EXPECT_TRUE(oaTech::exists(lib));
    EXPECT_EQ(oaTech::open(lib, 'r'), tech);
    EXPECT_EQ(oaPhysicalLayer::find(tech, 10), metal);
    EXPECT_FALSE(oaPhysicalLayer::find(tech, 50)) << "a derived layer is not physical";
    EXPECT_EQ(tech->getLayers().getCount(), 2u);
    EXPECT_EQ(text(metal->getMaterial().getName()), "metal");
    EXPECT_EQ(text(metal->getPrefRoutingDir().getName()), "horizontal");
    const oaConstraintGroup* foundry = oaConstraintGroup::find(oaConstraintGroupDef::get(oacFoundryConstraintGroupType), tech);
    ASSERT_TRUE(foundry);
    // A rule is reached in steps, from the technology to its foundry group and from there by layer
    // number and constraint definition. A rule that was not set, such as the spacing below, is
    // found as null.
    const oaLayerConstraint* width = oaLayerConstraint::find(foundry, 10, oaLayerConstraintDef::get(oacMinWidth));
    ASSERT_TRUE(width);
    // The cast relies on the minimum width being held as an integer value, as it was set above
    // with 120.
    EXPECT_EQ(static_cast<const oaIntValue*>(width->getValue())->get(), 120);
    EXPECT_FALSE(oaLayerConstraint::find(foundry, 10, oaLayerConstraintDef::get(oacMinSpacing)));
}

TEST_F(KitTest, CellDmDataKeepsItsPropertiesInMemory)
{
    openLib("lib", makeLibrary(QStringLiteral("lib"), {QStringLiteral("inv/layout/layout.oa")}));
    EXPECT_FALSE(oaCellDMData::exists(name("lib"), name("inv")));
    EXPECT_THROW(oaCellDMData::open(name("lib"), name("inv"), 'r'), oaException);

    // Mode 'a' creates the data that mode 'r' has just refused to open, so this open must come
    // before the properties can be added.
    oaCellDMData* data = oaCellDMData::open(name("lib"), name("inv"), 'a');
    // The zero in the middle checks that the value is carried by length and not as a C string. The
    // length 3 is therefore given explicitly here and in the comparison below, where a plain
    // literal would end after the a.
    const unsigned char bytes[] = {'a', 0, 'b'};
    oaAppProp::create(data, "KorvaneData", "Korvane", oaByteArray(bytes, 3));
    oaStringProp::create(data, "note", "kept");
    data->save();
    data->close();

    ASSERT_TRUE(oaCellDMData::exists(name("lib"), name("inv")));
    oaCellDMData* again = oaCellDMData::open(name("lib"), name("inv"), 'r');
    // The same object comes back after save and close, so the properties checked next are those
    // held in memory.
    EXPECT_EQ(again, data);
    oaIter<oaProp> props(again->getProps());
    // Takes the first property to be the first one created, the one with the bytes. Destroying it
    // must remove it from its owner, leaving only the note.
    oaProp* app = props.getNext();
    ASSERT_TRUE(app);
    oaString value;
    app->getValue(value);
    EXPECT_EQ(text(value), std::string("a\0b", 3));
    app->destroy();
    EXPECT_EQ(again->getProps().getCount(), 1u);
}
