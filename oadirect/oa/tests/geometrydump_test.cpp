// The dump's instance, via and shape sections: one line per record, each part of
// a line written only where the record holds it.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <gtest/gtest.h>

namespace {

using oa::InstRecord;
using oa::ShapeRecord;

// Puts one record into an otherwise empty database and returns the line its section writes for it.
// The member pointer picks the list, so instances and shapes share this helper. It cuts out only
// the third line of the output (fields count from 0), so it does not fit a record that takes two
// lines.
template <typename List, typename Record>
QString section(void (*write)(oa::DumpContext&), List oa::OaDatabasePrivate::*list, const Record& record)
{
    oa::OaDatabasePrivate db;
    (db.*list).append(record);
    QString text;
    QTextStream out(&text);
    const oa::DumpOptions options;
    oa::DumpContext ctx{db, out, options};
    write(ctx);
    out.flush();
    return text.section(QLatin1Char('\n'), 2, 2); // after the separator and the title
}

// Sets only what every instance line shows. Array, vector and bit fields keep the record's
// defaults, so a test sees those parts only after setting them.
InstRecord inst(const char* name, quint8 orientation, quint8 subType)
{
    InstRecord i;
    i.name = QString::fromLatin1(name);
    i.origin = {10, -20};
    i.orientation = orientation;
    i.subType = subType;
    i.libName = QStringLiteral("lib");
    i.cellName = QStringLiteral("inv");
    i.viewName = QStringLiteral("layout");
    return i;
}

TEST(GeometryDump, InstanceLines)
{
    // An empty view name drops the whole "to lib/cell/view" part, although the library and cell
    // are still set.
    InstRecord noView = inst("I1", 3, 1);
    noView.viewName.clear();
    InstRecord array = inst("A0", 6, 0);
    array.isArray = true;
    array.cols = 3;
    array.rows = 2;
    array.dx = -5;
    array.dy = 7;
    // The line says "vector" twice: once for sub type 2, once to open the vector definition. The
    // start of 0 counts as a value and is printed, while the stop, left at its default, shows as
    // "?".
    InstRecord vector = inst("V0", 0, 2);
    vector.vectorDefIndex = 12;
    vector.vectorStart = 0;
    InstRecord bit = inst("B0", 0, 3);
    bit.vectorBit = 3;
    // Orientation 9 prints empty brackets, just as 0 does. Without a definition index, the line
    // ends after the sub type.
    InstRecord unset = inst("U0", 9, 2);

    const QList<std::pair<InstRecord, QString>> cases = {
        {inst("I0", 0, 1), "inst I0 at 10,-20 () to lib/inv/layout scalar"},
        {noView, "inst I1 at 10,-20 (R90) scalar"},
        {array, "inst A0 at 10,-20 (M) to lib/inv/layout array cols=3 rows=2 dx=-5 dy=7"},
        {vector, "inst V0 at 10,-20 () to lib/inv/layout vector vector defIndex=12 [0:?]"},
        {bit, "inst B0 at 10,-20 () to lib/inv/layout vectorBit bit=3"},
        {unset, "inst U0 at 10,-20 () to lib/inv/layout vector"},
    };
    for (const auto& [record, line] : cases)
        EXPECT_EQ(section(oa::dumpInstanceSection, &oa::OaDatabasePrivate::instances, record).toStdString(), line.toStdString());
}

TEST(GeometryDump, ViaLines)
{
    oa::ViaRecord standard;
    standard.name = QStringLiteral("V__0");
    standard.origin = {5, 6};
    standard.orientation = 3;
    standard.subType = 0;
    standard.headerIndex = 2;
    standard.viaDefName = QStringLiteral("M2_M1");
    oa::ViaRecord withParams = standard;
    // The same via without this flag prints no parameters part.
    withParams.hasParams = true;
    withParams.paramIndex = 8;
    oa::ViaRecord custom = standard;
    custom.subType = 1;
    custom.viaDefName.clear();
    custom.libName = QStringLiteral("lib");
    custom.cellName = QStringLiteral("via");
    custom.viewName = QStringLiteral("layout");
    // A via with a decode error keeps its name, header and default place, but gets neither
    // "standard" nor "custom". The error follows on a line of its own.
    oa::ViaRecord failed;
    failed.name = QStringLiteral("V__9");
    failed.headerIndex = 7;
    failed.decodeError = QStringLiteral("via names deleted header 7");

    const QList<std::pair<oa::ViaRecord, QString>> cases = {
        {standard, "via V__0 at 5,6 (R90) header 2 standard M2_M1"},
        {withParams, "via V__0 at 5,6 (R90) header 2 standard M2_M1 parameters 8"},
        {custom, "via V__0 at 5,6 (R90) header 2 custom lib/via/layout"},
        {failed, "via V__9 at 0,0 () header 7\nERROR  : via \"V__9\": via names deleted header 7"},
    };
    // The failed via takes two lines, so this loop reads the output itself instead of calling
    // section().
    for (const auto& [record, lines] : cases) {
        oa::OaDatabasePrivate db;
        db.vias.append(record);
        QString text;
        QTextStream out(&text);
        const oa::DumpOptions options;
        oa::DumpContext ctx{db, out, options};
        oa::dumpViaSection(ctx);
        out.flush();
        EXPECT_EQ(text.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Via : 1 vias"));
        // The output ends in a newline, so field -1 is empty and -2 is the last written line. For
        // the failed via, fields 2 to 3 are compared.
        EXPECT_EQ(text.section(QLatin1Char('\n'), 2, -2).toStdString(), lines.toStdString());
    }
}

TEST(GeometryDump, ShapeLines)
{
    ShapeRecord rect;
    // Indexes count from 0 and the dump from 1: 0 prints as #1, and 6 below as #7.
    rect.index = 0;
    rect.subType = 8;
    rect.bbox = {0, 0, 10, 5};
    rect.hasLpp = true;
    rect.layer = 16;
    rect.purpose = 251;
    ShapeRecord reserved = rect;
    // A reserved purpose prints as -1, whatever number is stored beside it.
    reserved.reservedPurpose = true;
    reserved.purpose = 0;
    ShapeRecord polygon = rect;
    polygon.index = 6;
    polygon.subType = 7;
    polygon.points = {{0, 0}, {5, 0}, {5, 5}};
    // No points and no layer pair: both parts vanish, but the bounding box stays.
    ShapeRecord bare = polygon;
    bare.points.clear();
    bare.hasLpp = false;
    ShapeRecord text = rect;
    text.subType = 9;
    text.text = QStringLiteral("VDD");
    text.height = 10;
    text.origin = {3, 4};
    text.alignment = 4;
    text.font.clear();
    text.overbar = true;
    ShapeRecord evalText = text;
    evalText.subType = 10;
    // Alignment 12 has no name and prints as "unknown". This line ends there, although the overbar
    // copied from the text is still set.
    evalText.alignment = 12;

    const QList<std::pair<ShapeRecord, QString>> cases = {
        {rect, "shape #1 Rect ((0,0) (10,5)) on 16/251"},
        {reserved, "shape #1 Rect ((0,0) (10,5)) on 16/-1"},
        {polygon, "shape #7 Polygon ((0,0) (10,5)) on 16/251, pointArray( (0,0) (5,0) (5,5) )"},
        {bare, "shape #7 Polygon ((0,0) (10,5))"},
        {text, "shape #1 Text ((0,0) (10,5)) on 16/251, value: \"VDD\", height 10, position (3,4), alignment "
               "center-center font '' overbar visible drafting"},
        {evalText, "shape #1 EvalText ((0,0) (10,5)) on 16/251, value: \"VDD\", height 10, position (3,4), "
                   "alignment unknown"},
    };
    for (const auto& [record, line] : cases)
        EXPECT_EQ(section(oa::dumpShapeSection, &oa::OaDatabasePrivate::shapes, record).toStdString(), line.toStdString());
}

TEST(GeometryDump, SectionTitlesAndEmptyLists)
{
    oa::OaDatabasePrivate db;
    db.shapes.append(ShapeRecord());
    db.shapes.append(ShapeRecord());
    QString text;
    QTextStream out(&text);
    const oa::DumpOptions options;
    oa::DumpContext ctx{db, out, options};
    oa::dumpInstanceSection(ctx); // no instances: nothing at all
    oa::dumpShapeSection(ctx);
    out.flush();
    EXPECT_EQ(text.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Shape : 2 shapes (DBU)"));
    // Separator, title and two shapes make four lines. Any line from the empty instance section
    // would raise the count.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 4);
}

} // namespace
