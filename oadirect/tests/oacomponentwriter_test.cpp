// The schematic and symbol writer: the records Korvane's save calls make.
#include "oacomponentwriter.h"
#include "oanativepluginmain.h"

#include "testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Opens a schematic view in a temporary library, since the writer collects nothing without an open
// view. The member order counts: libDir is built from scope, and writer from the sink of plugin.
// The constructor uses EXPECT because gtest's ASSERT returns from the function, which a
// constructor does not allow.
struct WriterFixture {
    ScopedHome scope;
    oaNativePlugInMain plugin;
    OaComponentWriter writer{plugin.sink()};
    QString libDir = scope.path(QStringLiteral("lib"));

    WriterFixture()
    {
        makeLibrary(libDir);
        QString error;
        EXPECT_TRUE(writer.beginSchematic(QStringLiteral("top"), QStringLiteral("schematic"), libDir, &error));
    }
    const QList<oa::WriteShapeRecord>& shapes() const { return writer.shapeRecords(); }
    const oa::WriteConnectivity& c() const { return writer.connectivityRecords(); }
    // "name=value@kind/index" of each property.
    QStringList props() const
    {
        // A red rectangle drawn first gives color=#ff0000:4@26/1, where 4 is the value type, 26
        // the owner kind of shapes and 1 the owner's number, counted from 1. Placements have kind
        // 18, and properties of the design itself -1/-1. A type other than string, double or
        // boolean is printed from intValue.
        QStringList list;
        for (const oa::WritePropRecord& p : c().props) {
            const QString value = p.valueType == oa::WritePropType::String ? p.stringValue
                                  : p.valueType == oa::WritePropType::Double ? QString::number(p.doubleValue)
                                  : p.valueType == oa::WritePropType::Boolean ? QString::number(p.boolValue)
                                                                               : QString::number(p.intValue);
            list << QStringLiteral("%1=%2:%3@%4/%5").arg(p.name, value).arg(p.valueType).arg(p.ownerKind).arg(p.ownerIndex);
        }
        return list;
    }
};

QPolygon poly(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

} // namespace

TEST(OaComponentWriter, OpensViewsInsideTheLibraryOnly)
{
    ScopedHome scope;
    oaNativePlugInMain plugin;
    OaComponentWriter writer(plugin.sink());
    const QString libDir = scope.path(QStringLiteral("lib"));
    makeLibrary(libDir);
    QString error;
    // Drawing before a view is open is ignored without an error, so a caller has to check the
    // result of the begin call.
    writer.addRect(0, 0, 1, 1, QString());
    EXPECT_TRUE(writer.shapeRecords().isEmpty()) << "nothing is collected before a view is open";
    ASSERT_TRUE(writer.beginSymbol(QStringLiteral("inv"), QStringLiteral("symbol"), libDir, &error));
    EXPECT_EQ(writer.targetFile(), libDir + QStringLiteral("/inv/symbol/symbol.oa"));
    // Beginning a second view needs no close of the first: the target simply moves from the symbol
    // to the schematic.
    ASSERT_TRUE(writer.beginSchematic(QStringLiteral("inv"), QStringLiteral("schematic"), libDir, &error));
    EXPECT_EQ(writer.targetFile(), libDir + QStringLiteral("/inv/schematic/schematic.oa"));
    // A parent directory, a path separator and an empty name would each lead away from a proper
    // cell directory. The schematic opened above is no longer open after the first refusal, so
    // later drawing calls cannot land in it by mistake.
    for (const char* cell : {"..", "a/b", ""}) {
        EXPECT_FALSE(writer.beginSchematic(QString::fromLatin1(cell), QStringLiteral("schematic"), libDir, &error)) << cell;
        EXPECT_FALSE(writer.isOpen());
        EXPECT_TRUE(error.startsWith(QLatin1String("invalid cell or view name"))) << error.toStdString();
    }
    // The refused begin calls left nothing open, so there is nothing to write and close reports
    // failure.
    EXPECT_FALSE(writer.close(&error));

    // A view file that is a link out of the library is never written through.
    const QString outside = scope.path(QStringLiteral("outside"));
    writeTextFile(outside + QStringLiteral("/target.oa"), QStringLiteral("not the library's"));
    // One link points at an existing file and the other at a file that is not there. The second
    // matters because a plain existence check follows the link and finds nothing, while writing
    // through it would create the file outside.
    const struct {
        const char* file;
        const char* target;
    } links[] = {{"inv/schematic/schematic.oa", "target.oa"}, {"inv/symbol/symbol.oa", "created.oa"}};
    for (const auto& l : links) {
        const QString link = libDir + QLatin1Char('/') + QString::fromLatin1(l.file);
        // A link needs its parent directory, so the view directories are made here and not left to
        // the writer.
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_TRUE(QFile::link(outside + QLatin1Char('/') + QString::fromLatin1(l.target), link));
    }
    EXPECT_FALSE(writer.beginSchematic(QStringLiteral("inv"), QStringLiteral("schematic"), libDir, &error));
    EXPECT_EQ(error, libDir + QStringLiteral("/inv/schematic/schematic.oa lies outside the library"));
    EXPECT_FALSE(writer.beginSymbol(QStringLiteral("inv"), QStringLiteral("symbol"), libDir, &error));
    EXPECT_EQ(error, libDir + QStringLiteral("/inv/symbol/symbol.oa lies outside the library"));
    // Both outcomes are checked on the far side of the links: the existing file keeps its content
    // and the absent one has not been created.
    EXPECT_EQ(readTextFile(outside + QStringLiteral("/target.oa")), QStringLiteral("not the library's"));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/created.oa")));
}

TEST(OaComponentWriter, DrawsFiguresWithTheirColours)
{
    WriterFixture f;
    // The prefix instanceLayer: moves the figure to layer 236, and the rest of the string is its
    // colour. With nothing after the colon the layer still applies but no colour property is made.
    // A string without the prefix leaves the figure on layer 231 and is taken as the colour
    // itself.
    f.writer.addRect(0, 0, 10, 20, QStringLiteral("instanceLayer:#ff0000"));
    f.writer.addRect(0, 0, 10, 20, QStringLiteral("instanceLayer:"));
    f.writer.addRect(10, 20, 0, 0, QStringLiteral("#ff0000")); // corners in any order
    f.writer.addPolygon(poly({{1, 1}}), QStringLiteral("red"));
    f.writer.addPolyline(poly({{1, 1}}), QStringLiteral("red"));
    f.writer.addPolygon(poly({{0, 0}, {9, 0}, {9, 9}}), QString());
    f.writer.addCircle(0, 0, 20, 10, QStringLiteral("blue"));
    f.writer.addPolyline(poly({{1, 1}, {5, 5}}), QString());
    ASSERT_EQ(f.shapes().size(), 6) << "figures of one point are dropped";
    const struct {
        quint8 kind;
        qint32 layer;
        oa::ObjBox box;
    } expected[] = {{oa::WriteShapeKind::Box, 236, {0, 0, 10, 20}}, {oa::WriteShapeKind::Box, 236, {0, 0, 10, 20}},
                    {oa::WriteShapeKind::Box, 231, {0, 0, 10, 20}},  {oa::WriteShapeKind::Polygon, 231, {}},
                    {oa::WriteShapeKind::Ellipse, 231, {0, 0, 20, 10}}, {oa::WriteShapeKind::Line, 231, {}}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.shapes()[i].kind, expected[i].kind) << i;
        EXPECT_EQ(f.shapes()[i].layer, expected[i].layer) << i;
        EXPECT_EQ(f.shapes()[i].purpose, -1) << i << ": on the drawing purpose, as real schematics draw";
        // For polygons and lines the table carries an empty box, so their boxes are not compared.
        if (expected[i].kind != oa::WriteShapeKind::Polygon && expected[i].kind != oa::WriteShapeKind::Line) {
            EXPECT_EQ(f.shapes()[i].bbox, expected[i].box) << i;
        }
    }
    EXPECT_EQ(f.shapes()[3].points.size(), 3) << "points are kept as given, not closed";
    // Owner numbers are one above the shape's index: the third rectangle has index 2 and owner 3,
    // the circle index 4 and owner 5. Dropped figures use up no number, which keeps the properties
    // on the right shapes.
    EXPECT_EQ(f.props(), (QStringList{QStringLiteral("color=#ff0000:4@26/1"), QStringLiteral("color=#ff0000:4@26/3"),
                                      QStringLiteral("color=blue:4@26/5")}));
}

TEST(OaComponentWriter, PlacesTextsByHeightAndAngle)
{
    // The orientation counts quarter turns after the angle is brought into one full turn: 630 is
    // 270 and gives 3, as -90 does, while 450 is 90 and gives 1. An angle of 45 falls back to 0.
    // Heights of 0 or below become 12, and any positive height, even 1, is kept.
    const struct {
        int angle, height;
        quint8 orientation;
        int storedHeight;
    } cases[] = {{0, 0, 0, 12}, {-90, -5, 3, 12}, {630, 10, 3, 10}, {450, 10, 1, 10}, {45, 8, 0, 8}, {180, 1, 2, 1}};
    for (const auto& c : cases) {
        WriterFixture f;
        f.writer.addText(QStringLiteral("abc"), QPoint(5, 7), QString(), c.angle, c.height);
        ASSERT_EQ(f.shapes().size(), 1);
        const oa::WriteShapeRecord& t = f.shapes().first();
        EXPECT_EQ(t.kind, oa::WriteShapeKind::Text);
        EXPECT_EQ(t.orientation, c.orientation) << c.angle;
        EXPECT_EQ(t.height, c.storedHeight) << c.height;
        EXPECT_EQ(t.alignment, 2);
        // The box is estimated from the text, one height in width for each character. At height 10
        // the three letters give 5,7 to 35,17. The box is not turned with the text.
        EXPECT_EQ(t.bbox, (oa::ObjBox{5, 7, 5 + 3 * c.storedHeight, 7 + c.storedHeight}));
    }
    WriterFixture f;
    // No height is passed here, so the default of 12 applies: from 1,2 the box reaches 13,14.
    f.writer.addEvalText(QStringLiteral("x"), QPoint(1, 2));
    ASSERT_EQ(f.shapes().size(), 1);
    EXPECT_EQ(f.shapes()[0].kind, oa::WriteShapeKind::EvalText);
    EXPECT_EQ(f.shapes()[0].layer, 230);
    EXPECT_EQ(f.shapes()[0].bbox, (oa::ObjBox{1, 2, 13, 14})) << "one character counts as one";
}

TEST(OaComponentWriter, KeepsPropertiesOfPlacementsAndDesign)
{
    WriterFixture f;
    // There is no placement yet for this property to belong to, so it is dropped; it must not turn
    // up on R1 later. The design property on the next line needs no placement and is kept.
    f.writer.addStringProp(QStringLiteral("early"), QStringLiteral("x"));
    f.writer.addDesignPropString(QStringLiteral("d"), QStringLiteral("v"));
    f.writer.addPlacement(QStringLiteral("lib"), QStringLiteral("res"), QStringLiteral("symbol"), QStringLiteral("R1"),
                          QPoint(1, 2), QStringLiteral("R90"));
    f.writer.addStringProp(QStringLiteral("s"), QStringLiteral("t"));
    f.writer.addIntProp(QStringLiteral("i"), 3);
    f.writer.addDoubleProp(QStringLiteral("f"), 0.5);
    f.writer.addBoolProp(QStringLiteral("b"), true);
    f.writer.addPointProp(QStringLiteral("offset"), QPoint(12, -7));
    // Set while R1 is the current placement, yet it belongs to the design, as its owner -1/-1
    // shows.
    f.writer.addDesignPropInt(QStringLiteral("n"), 4);
    // The list follows the order of the calls. A point has no value type of its own and is stored
    // as the string "12 -7".
    EXPECT_EQ(f.props(), (QStringList{QStringLiteral("d=v:4@-1/-1"), QStringLiteral("s=t:4@18/1"), QStringLiteral("i=3:0@18/1"),
                                      QStringLiteral("f=0.5:6@18/1"), QStringLiteral("b=1:8@18/1"),
                                      QStringLiteral("offset=12 -7:4@18/1"), QStringLiteral("n=4:0@-1/-1")}));
    ASSERT_EQ(f.writer.instanceRecords().size(), 1);
    // A placement's R90 is stored as 3, whereas a text at 90 degrees, given as 450 in the text
    // test, is stored as 1. One conversion cannot serve both.
    EXPECT_EQ(f.writer.instanceRecords()[0].orientation, 3) << "R90";
}

TEST(OaComponentWriter, MakesNetsTerminalsAndPins)
{
    WriterFixture f;
    // The last argument decides whether a net gets a terminal and a pin: 1 for out makes both, 0
    // makes the net alone. Names with unpaired or misplaced angle brackets go through the same
    // call and come out unchanged.
    f.writer.addNet(5, QStringLiteral("data<0:7>"), 0);
    f.writer.addNet(6, QStringLiteral("out"), 1);
    f.writer.addNet(7, QStringLiteral("a<1>b"), 0);
    f.writer.addNet(8, QStringLiteral("x>y<z"), 0);
    // Using id 5 again adds a fifth net and does not rename the first. From here on id 5 means
    // index 4, which the wires below rely on.
    f.writer.addNet(5, QStringLiteral("again"), 0);
    QStringList nets;
    for (const oa::WriteNetRecord& n : f.c().nets)
        nets << n.name;
    // Bus nets and bits keep their whole names: cut to d, d<0>, d<1> and
    // d<0:1> would all be one net.
    EXPECT_EQ(nets, (QStringList{QStringLiteral("data<0:7>"), QStringLiteral("out"), QStringLiteral("a<1>b"),
                                 QStringLiteral("x>y<z"), QStringLiteral("again")}));
    ASSERT_EQ(f.c().terms.size(), 1);
    EXPECT_EQ(f.c().terms[0].name, QStringLiteral("out"));
    EXPECT_EQ(f.c().terms[0].termType, 2);
    EXPECT_EQ(f.c().terms[0].netIndex, 1);
    ASSERT_EQ(f.c().pins.size(), 1);
    EXPECT_EQ(f.c().pins[0].termIndex, 0);

    f.writer.addWire(poly({{0, 0}, {1, 0}}), 5);
    f.writer.addWire(poly({{0, 0}, {1, 0}}), 99);
    f.writer.addWire(poly({{0, 0}}), 5);
    // Buses are tied to nets by name, not by id. No net is called bus, so one is made at index 5.
    // The name data does not match data<0:7> and gets index 6. An empty name binds to no net at
    // all.
    f.writer.addBus(poly({{0, 0}, {0, 5}}), QStringLiteral("bus"));
    f.writer.addBus(poly({{0, 0}, {0, 5}}), QStringLiteral("data"));
    f.writer.addBus(poly({{0, 0}, {0, 5}}), QString());
    f.writer.addWireDot(QPoint(3, 3), 5);
    f.writer.addWireDot(QPoint(3, 3), -1);
    f.writer.addGround(6, QPoint(4, 4));
    f.writer.addWireLabel(QStringLiteral("lbl"), QPoint(10, 20), QPoint(0, -15), 6, 8);
    // One entry for each shape that is kept; the wire of a single point leaves none. The unknown
    // ids 99 and -1 still draw their shape but give net -1. The ground and the label use id 6,
    // which is net 1.
    const QList<qint32> netRefs = {4, -1, 5, 6, -1, 4, -1, 1, 1};
    ASSERT_EQ(f.shapes().size(), netRefs.size());
    for (qsizetype i = 0; i < netRefs.size(); ++i) {
        EXPECT_EQ(f.shapes()[i].netIndex, netRefs[i]) << "shape " << i << ": the later net of an id, a bus by its name";
        EXPECT_EQ(f.shapes()[i].layer, i == 7 ? 229 : 228) << i;
    }
    EXPECT_EQ(f.shapes()[6].bbox, (oa::ObjBox{3, 3, 3, 3}));
    EXPECT_EQ(f.shapes()[8].kind, oa::WriteShapeKind::Text);
    // Three letters at height 8 make 24 in width, from 10 to 34. Unlike the box of a plain text,
    // this one is centred on the y of the point, 20 minus 8 to 20 plus 8. The offset 0,-15 does
    // not move it and is kept as a property.
    EXPECT_EQ(f.shapes()[8].bbox, (oa::ObjBox{10, 12, 34, 28}));
    EXPECT_EQ(f.props(), (QStringList{QStringLiteral("bus=true:4@26/5"), QStringLiteral("labelOffset=0 -15:4@26/9")}));

    // Another schematic style binds no dot to its net.
    f.writer.setSchematicStyle(1);
    // The same call was bound to net 4 above, so the difference comes from the style alone. The
    // dot itself is still drawn.
    f.writer.addWireDot(QPoint(3, 3), 5);
    EXPECT_EQ(f.shapes().last().netIndex, -1);
}

TEST(OaComponentWriter, MakesPinsAndPorts)
{
    WriterFixture f;
    f.writer.addNet(1, QStringLiteral("A"), 0);
    // The name A now stands for two nets, and the lookup by name gives the later one, index 1. The
    // port is a square reaching 6 to each side of its point.
    f.writer.addPort(QStringLiteral("A"), QPoint(10, 10), QStringLiteral("analogOut"));
    EXPECT_EQ(f.c().nets.size(), 2) << "a symbol pin has a net of its own";
    EXPECT_EQ(f.writer.netIndexForName(QStringLiteral("A")), 1);
    ASSERT_EQ(f.c().terms.size(), 1);
    EXPECT_EQ(f.c().terms[0].termType, 1);
    EXPECT_EQ(f.shapes()[0].bbox, (oa::ObjBox{4, 4, 16, 16}));
    EXPECT_EQ(f.shapes()[0].pinIndex, 0);
    f.writer.addPortPolygon(poly({{0, 0}}), QStringLiteral("B"), QString());
    EXPECT_EQ(f.c().nets.size(), 2) << "a pin polygon of one point makes nothing";
    // The corners come in reversed in y and are put in order for the box. The type digitalIn sets
    // terminal type 0, where analogOut gave 1.
    f.writer.addPortRect(0, 8, 4, 0, QStringLiteral("C"), QStringLiteral("digitalIn"));
    EXPECT_EQ(f.shapes()[1].bbox, (oa::ObjBox{0, 0, 4, 8}));
    EXPECT_EQ(f.c().terms[1].termType, 0);
    // A global port given by name alone adds a net but neither terminal nor shape, which is why
    // the terminal count stays at 2 and the next shape is number 3.
    f.writer.addGlobalPort(QStringLiteral("vdd!"));
    EXPECT_EQ(f.c().nets.last().name, QStringLiteral("vdd!"));
    EXPECT_EQ(f.c().terms.size(), 2);

    // Four nets exist by now, A twice, C and vdd!, so out becomes index 4 and plain index 5. The
    // terminal of out is the third, index 2.
    f.writer.addNet(6, QStringLiteral("out"), 1);
    f.writer.addNet(7, QStringLiteral("plain"), 0);
    // A port placed by net id uses the terminal made by addNet and changes its type, where a port
    // given by name makes a net and terminal of its own. Its square reaches 8 to each side and not
    // 6.
    f.writer.addPort(6, QPoint(0, 0), false, QStringLiteral("digitalIn"), QStringLiteral("pinLeftIn"));
    EXPECT_EQ(f.c().terms[2].termType, 0) << "the port's type replaces the net's";
    EXPECT_EQ(f.shapes().last().pinIndex, 2);
    EXPECT_EQ(f.shapes().last().bbox, (oa::ObjBox{-8, -8, 8, 8}));
    f.writer.addPort(7, QPoint(0, 0), false, QStringLiteral("digitalIn"), QString());
    EXPECT_EQ(f.shapes().last().pinIndex, -1) << "a net without terminal gives a port without pin";
    f.writer.addPort(7, QPoint(0, 0), true, QString(), QString());
    EXPECT_EQ(f.shapes().last().netIndex, 5) << "a global port lies on its net";
    // A bus port makes its own terminal and pin, and the range stays part of the terminal's name.
    f.writer.addBusport(QStringLiteral("d<0:3>"), QPoint(0, 0), false, QStringLiteral("analogIn"), QString());
    EXPECT_EQ(f.c().terms.last().name, QStringLiteral("d<0:3>"));
    EXPECT_EQ(f.shapes().last().pinIndex, f.c().pins.size() - 1);
    // An empty type or symbol makes no property, so the global port, shape 5, does not appear in
    // the list.
    EXPECT_EQ(f.props(), (QStringList{QStringLiteral("type=analogOut:4@26/1"), QStringLiteral("type=digitalIn:4@26/2"),
                                      QStringLiteral("type=digitalIn:4@26/3"), QStringLiteral("symbol=pinLeftIn:4@26/3"),
                                      QStringLiteral("type=digitalIn:4@26/4"), QStringLiteral("type=analogIn:4@26/6")}));
}

TEST(OaComponentWriter, PlacesVectorsAndConnectsPlacements)
{
    WriterFixture f;
    f.writer.addNet(1, QStringLiteral("n"), 0);
    // Without a placement there is nothing to connect to, so both calls are dropped and are not
    // held back for the placement that follows.
    f.writer.addPlacementConnection(1, QStringLiteral("A"));
    f.writer.addVectorPlacementConnection(QStringLiteral("A"), QStringLiteral("n"));
    EXPECT_TRUE(f.c().instTerms.isEmpty()) << "connections before the first placement";
    // Equal ends make a single bit and different ends a vector, whose ends stay in the order
    // given: 5 to 2 is not turned into 2 to 5. A single negative index is still placed, as bit 0,
    // unlike a range with a negative end.
    const struct {
        int first, last;
        quint8 kind;
        int from, to, bit;
    } cases[] = {{3, 3, oa::WriteInstKind::VectorBit, 0, 0, 3},
                 {5, 2, oa::WriteInstKind::Vector, 5, 2, 0},
                 {2, 5, oa::WriteInstKind::Vector, 2, 5, 0},
                 {-4, -4, oa::WriteInstKind::VectorBit, 0, 0, 0}};
    for (const auto& c : cases) {
        f.writer.addVectorPlacement(QStringLiteral("lib"), QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("I1"),
                                    QPoint(), QStringLiteral("nonsense"), c.first, c.last);
        const oa::WriteInstRecord& inst = f.writer.instanceRecords().last();
        EXPECT_EQ(inst.kind, c.kind) << c.first << ' ' << c.last;
        EXPECT_EQ(inst.bitFrom, c.from);
        EXPECT_EQ(inst.bitTo, c.to);
        EXPECT_EQ(inst.bit, c.bit);
        EXPECT_EQ(inst.baseName, QStringLiteral("I1"));
        EXPECT_EQ(inst.orientation, 0) << "an unknown transform";
    }
    f.writer.addPlacementConnection(1, QStringLiteral("A"));
    // No net has id 9, so this call must leave no record. The next one differs: it gives the net
    // by name, and the missing net m is created at index 1.
    f.writer.addPlacementConnection(9, QStringLiteral("A"));
    f.writer.addVectorPlacementConnection(QStringLiteral("B"), QStringLiteral("m"));
    // A range with a negative end is no bus: nothing is placed, and what
    // follows does not go to the placement before.
    EXPECT_FALSE(f.writer.addVectorPlacement(QStringLiteral("lib"), QStringLiteral("inv"), QStringLiteral("symbol"),
                                             QStringLiteral("I2"), QPoint(), QString(), -1, 3));
    EXPECT_EQ(f.writer.instanceRecords().size(), 4);
    // Id 1 is valid, so a connection here would show up as a third record. The refused placement
    // has cleared the current one, and the call is dropped instead of reaching the fourth
    // placement.
    f.writer.addPlacementConnection(1, QStringLiteral("A"));
    ASSERT_EQ(f.c().instTerms.size(), 2) << "an unknown net id connects nothing";
    // Connections go to the latest placement: four were made, so the index is 3.
    EXPECT_EQ(f.c().instTerms[0].instIndex, 3);
    EXPECT_EQ(f.c().instTerms[0].netIndex, 0);
    EXPECT_EQ(f.c().instTerms[1].netIndex, 1) << "a net named by a connection is made";
    EXPECT_EQ(f.c().instTerms[1].termIndex, -1) << "the master is unknown";
}
