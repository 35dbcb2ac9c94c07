/*
 * Checks the conversions between design data and Korvane's texts and outlines, working on values
 * in memory with no design file or plugin involved. Tables pair inputs with expected results,
 * including malformed and out-of-range input, which gives a fixed fallback such as 0, an empty
 * text or an empty outline. The functions build on one another: parameter lines use the escaping
 * and quote stripping tested before them, and names of parametric cells end in the parameter hash.
 * The names and texts are stored or compared elsewhere, so even a small change in spelling or
 * order matters.
 */
#include "korvanetexts.h"
#include "oareadercommon.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace KorvaneText;
using namespace OaReaderCommon;

namespace {

// Null and empty strings both become "", so the tables can write "" for either.
std::string text(const QString& s)
{
    return s.toStdString();
}

// Writes an outline as "(x,y)(x,y)". The comparison therefore also fixes the starting corner and
// the direction, not just the shape.
std::string points(const QPolygon& polygon)
{
    std::string out;
    for (const QPoint& p : polygon)
        out += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
    return out;
}

} // namespace

TEST(OaValueTexts, EscapesParameterValues)
{
    // An empty value becomes "&nbsp;", so that its field in a space-separated line does not
    // vanish. An ampersand is left alone, which keeps already escaped text from being escaped
    // twice but also means that "<" and "&lt;" give the same output and cannot be told apart
    // later.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "&nbsp;"},          {"a b", "a&sp;b"},         {"x<y>", "x&lt;y&gt;"}, {"it's", "it&rsquo;s"},
        {"say \"hi\"", "say&sp;&quote;hi&quote;"}, {"a\nb", "a&newline;b"}, {"&amp;", "&amp;"}, {"&lt;", "&lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(putString(QString::fromUtf8(c.in))), c.out) << c.in;
    // Quotes go only as a pair around the text: a single quote character is too short to be a pair
    // and stays, while two quotes leave an empty text.
    EXPECT_EQ(text(stripParamQuotes(QStringLiteral("\"x\""))), "x");
    EXPECT_EQ(text(stripParamQuotes(QStringLiteral("\""))), "\"");
    EXPECT_EQ(text(stripParamQuotes(QStringLiteral("\"\""))), "");
    EXPECT_EQ(text(stripParamQuotes(QStringLiteral("\"x"))), "\"x");
}

TEST(OaValueTexts, WritesParameterLines)
{
    // The code chooses the form of the line. Code 0 writes an int, where 2147483648 is one too
    // many for 32 bits and gives 0, just like garbage. Codes 1 and 4 both write a double with 12
    // significant digits, so 1234567890123 becomes 1.23456789012e+12. Code 3 escapes the part
    // before the first colon and leaves the rest, spaces included, as it is. Code 5 writes both
    // truth values with the current one first. Codes 6 and 9 give no line at all.
    const struct {
        const char* what;
        const char* name;
        unsigned char code;
        const char* value;
        const char* line;
    } cases[] = {
        {"int", "n", 0, "42", "<int n 42 >\n"},
        {"int overflow", "n", 0, "2147483648", "<int n 0 >\n"},
        {"int garbage", "n", 0, "4x", "<int n 0 >\n"},
        {"double", "w", 4, "0.1", "<double w 0.1 >\n"},
        {"float", "w", 1, "0.5", "<double w 0.5 >\n"},
        {"large double", "w", 4, "1234567890123", "<double w 1.23456789012e+12 >\n"},
        {"small double", "w", 4, "0.0000001", "<double w 1e-07 >\n"},
        {"unparsable double", "w", 4, "wide", "<double w 0 >\n"},
        {"string", "s", 2, "\"a b\"", "<string s a&sp;b >\n"},
        {"lone quote", "s", 2, "\"", "<string s &quote; >\n"},
        {"two quotes", "s", 2, "\"\"", "<string s &nbsp; >\n"},
        {"escaped name", "my name", 2, "v", "<string my&sp;name v >\n"},
        {"app with colon", "a", 3, "a b:c d", "<string a a&sp;b:c d >\n"},
        {"app starting with colon", "a", 3, ":x", "<string a :x >\n"},
        {"app without colon", "a", 3, "p q", "<string a p&sp;q >\n"},
        {"bool 1", "b", 5, "1", "<list b true false >\n"},
        {"bool 10", "b", 5, "10", "<list b true false >\n"},
        {"bool TRUE", "b", 5, "TRUE", "<list b true false >\n"},
        {"bool True", "b", 5, "True", "<list b true false >\n"},
        {"bool 0", "b", 5, "0", "<list b false true >\n"},
        {"bool yes", "b", 5, "yes", "<list b false true >\n"},
        {"bool empty", "b", 5, "", "<list b false true >\n"},
        {"time", "t", 6, "123", ""},
        {"unknown", "u", 9, "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(parameterLine(QString::fromUtf8(c.name), c.code, QString::fromUtf8(c.value))), c.line) << c.what;
}

TEST(OaValueTexts, SplitsAndJoinsDeviceNames)
{
    // The symbol view is the default and is left out of the name; any other view goes in front,
    // before an "@".
    EXPECT_EQ(text(toDeviceName(QStringLiteral("res"), QStringLiteral("symbol"))), "res");
    EXPECT_EQ(text(toDeviceName(QStringLiteral("res"), QStringLiteral("spice"))), "spice@res");
    // The split is at the first "@", so "a@b@c" is view a of cell b@c. The default view applies
    // when there is no "@" at all; "@res" has one, so its view is empty and not symbol.
    const struct {
        const char* device;
        const char* cell;
        const char* view;
    } cases[] = {{"res", "res", "symbol"}, {"spice@res", "res", "spice"}, {"lay@", "", "lay"}, {"@res", "res", ""}, {"a@b@c", "b@c", "a"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(toCellName(QString::fromLatin1(c.device))), c.cell) << c.device;
        EXPECT_EQ(text(toViewName(QString::fromLatin1(c.device))), c.view) << c.device;
    }
}

TEST(OaValueTexts, ConvertsSmallTexts)
{
    EXPECT_EQ(text(formatNetName(QStringLiteral("d[3]"))), "d<3>");
    EXPECT_EQ(text(formatNetName(QStringLiteral("bus[0:7]"))), "bus<0:7>");

    // A text that is not two numbers with one space between gives (0,0) as a whole, and a leading
    // space is enough for that. When there are two parts, each is read by itself: "a 5" keeps the
    // 5, and 99999999999 does not fit in an int and becomes 0 while the 3 stays.
    const struct {
        const char* in;
        QPoint point;
    } pointCases[] = {{"12 -5", {12, -5}}, {"12", {0, 0}}, {" 12 5", {0, 0}}, {"", {0, 0}}, {"a 5", {0, 5}}, {"3 99999999999", {3, 0}}};
    for (const auto& c : pointCases)
        EXPECT_EQ(stringToPoint(QString::fromLatin1(c.in)), c.point) << c.in;

    // Signals 1 and 2 give power and ground. Otherwise the terminal number gives the direction: 0
    // in, 1 out, 2 both. Signal 7 makes the port analog. Signals 0 and 3 are digital alike, except
    // that signal 3 with direction 2 has no type.
    const struct {
        unsigned char signal, term;
        const char* type;
    } portCases[] = {{1, 0, "power"},     {2, 2, "ground"},     {7, 1, "analogOut"}, {3, 1, "digitalOut"},
                     {7, 0, "analogIn"},  {3, 0, "digitalIn"},  {0, 2, "digitalInOut"}, {7, 2, "analog"},
                     {3, 2, ""},          {0, 0, "digitalIn"}};
    for (const auto& c : portCases)
        EXPECT_EQ(text(portType(c.signal, c.term)), c.type) << int(c.signal) << "/" << int(c.term);

    EXPECT_EQ(text(schematicLayerColor(229)), "pinColor");
    EXPECT_EQ(text(schematicLayerColor(236)), "instanceColor");
    EXPECT_EQ(text(schematicLayerColor(232)), "#309030");
    // A layer without a colour of its own falls back to this green.
    EXPECT_EQ(text(schematicLayerColor(0)), "#309030");
    EXPECT_EQ(text(viewTypeFromViewName(QStringLiteral("layout"))), "maskLayout");
    EXPECT_EQ(text(viewTypeFromViewName(QStringLiteral("symbol"))), "schematicSymbol");
    // The match is case-sensitive, and an unknown view name is returned unchanged as its own type.
    EXPECT_EQ(text(viewTypeFromViewName(QStringLiteral("Layout"))), "Layout");
    // Compared exactly, without a tolerance, so the function has to return these very constants.
    // An unknown code such as 99 counts as code 0, a micrometre.
    EXPECT_EQ(userUnitMeters(0), 1e-6);
    EXPECT_EQ(userUnitMeters(4), 0.0000254);
    EXPECT_EQ(userUnitMeters(6), 1e-9);
    EXPECT_EQ(userUnitMeters(99), 1e-6);
    EXPECT_EQ(text(oaMaterialName(9)), "metal");
    EXPECT_EQ(text(oaMaterialName(12)), "recognition");
    EXPECT_EQ(text(oaMaterialName(13)), "other");
    EXPECT_EQ(text(oaPrefRoutingDirName(3)), "vertical");
    EXPECT_EQ(text(oaPrefRoutingDirName(6)), "none");
}

TEST(OaTextPlacement, MapsAlignmentsAndPresentations)
{
    // An alignment counts down the columns: a / 3 is left, centre or right, and a % 3 is upper,
    // centre or lower. A presentation keeps the column in its lowest two bits and the row in the
    // next two. For a = 5 the row is 2 and the column 1, which gives 2 * 4 + 1 = 9.
    const int expected[9] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    for (unsigned char a = 0; a < 9; ++a) {
        // The cast makes the message show a number; an unsigned char would be printed as a
        // character.
        EXPECT_EQ(textPresentation(a), expected[a]) << int(a);
        EXPECT_EQ(textAlignment(textPresentation(a)), a) << int(a);
    }
    EXPECT_EQ(textPresentation(9), 0);
    // Values that no alignment produces fall back to 0. In 3, 7 and 11 the lowest two bits are 3,
    // and there is no fourth column.
    EXPECT_EQ(textAlignment(3), 0);
    EXPECT_EQ(textAlignment(7), 0);
    EXPECT_EQ(textAlignment(-1), 0);
    EXPECT_EQ(textAlignment(11), 0);
}

TEST(OaTextPlacement, NamesOrientations)
{
    // Code 0 is unrotated and is written as an empty text, not as "R0". Code 8 is past the last
    // orientation and gives the same empty text.
    const char* const names[] = {"", "R270", "R180", "R90", "R180M", "R270M", "M", "R90M", ""};
    for (unsigned char o = 0; o < 9; ++o)
        EXPECT_EQ(text(orientToTrans(o)), names[o]) << int(o);
}

// Korvane's transformation texts as the writers store them: turns are taken
// modulo a full turn, so a negative angle is not saved unrotated.
TEST(OaTextPlacement, ReadsTransformationTexts)
{
    // The parts of a text add up: "R90R90" is a half turn, and a second M cancels the first. A
    // turn of -90 is the same as 270, and 450 the same as 90. Angles that are not a multiple of
    // 90, "nan", "inf" and a lower-case "r" leave the text unrotated, while spaces around it do no
    // harm.
    const struct {
        const char* transform;
        int orientation; // 1 R270, 2 R180, 3 R90, 4 R180M, 5 R270M, 6 M, 7 R90M
    } cases[] = {
        {"", 0},       {"R0", 0},      {"R90", 3},      {"R180", 2},   {"R270", 1},  {"M", 6},
        {"R90M", 7},   {"R180M", 4},   {"R270M", 5},    {"MR90", 7},   {"MM", 0},    {"R90R90", 2},
        {"R-90", 1},   {"R-180", 2},   {"R-270", 3},    {"R-90M", 5},  {"MR-90", 5}, {"R450", 3},
        {"R360", 0},   {"R-360M", 6},  {" R180 ", 2},   {"R45", 0},    {"R-45", 0},  {"R90.5", 0},
        {"Rnan", 0},   {"Rinf", 0},    {"r90", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(transToOrient(QString::fromLatin1(c.transform))), c.orientation) << c.transform;
}

TEST(OaTextPlacement, OffsetsLabelsFromTheirAnchor)
{
    // The offset depends on the estimated width and the height. "MW" is 19 wide, so lower right
    // moves it by -19 in x and not in y. Half of an odd height is cut off: 7 gives -3. Mirroring
    // swaps sides first, so an upper label under M needs no shift, and a left one under R180M
    // moves by its full width of 14. A quarter turn carries the height over from y to x.
    const struct {
        const char* what;
        const char* text;
        int height;
        unsigned char alignment;
        const char* trans;
        QPoint offset;
        const char* transAfter;
    } cases[] = {
        {"narrow, centred", "iii", 10, 4, "", {-4, -5}, "0"},
        {"wide, lower right", "MW", 10, 8, "", {-19, 0}, "0"},
        {"empty text, upper centre", "", 10, 3, "", {0, -10}, "0"},
        {"odd height, centre left", "x", 7, 1, "", {0, -3}, "0"},
        {"mirror folds upper into lower", "abc", 10, 0, "M", {0, 0}, "0"},
        {"R180M folds left into right", "ab", 10, 1, "R180M", {-14, -5}, "0"},
        {"rotated 90", "x", 10, 0, "R90", {-10, 0}, "-90"},
        {"rotated 270", "x", 10, 0, "R270", {10, 0}, "-270"},
        {"rotated 180", "x", 10, 2, "R180", {0, 0}, "-180"},
        {"mirrored and rotated keeps its angle", "x", 10, 0, "R90M", {10, 0}, "90"},
        {"alignment out of range", "abc", 10, 9, "R90", {0, 0}, "-90"},
    };
    for (const auto& c : cases) {
        // A new string for each case, because the call replaces its content with an angle. Plain
        // turns come back negated and a mirrored one keeps its sign. An alignment out of range
        // gives no offset, but the angle is still written.
        QString trans = QString::fromLatin1(c.trans);
        EXPECT_EQ(getTextOffset(QString::fromLatin1(c.text), c.height, c.alignment, &trans), c.offset) << c.what;
        EXPECT_EQ(text(trans), c.transAfter) << c.what;
    }
}

TEST(OaTextPlacement, OutlinesPaths)
{
    // The outline runs along one side and returns along the other, half the width from the centre
    // line. At the right angle the sides are extended until they meet, at (110,-10) outside and
    // (90,10) inside. A width of 5 puts the sides at 2.5, which rounds to 3 and -3. Without two
    // different points or without a width there is no outline. In the last case 2147483647 + 500
    // would overflow and is held at the limit, while the other side becomes 2147483147.
    const struct {
        const char* what;
        QPolygon centre;
        int width;
        const char* outline;
    } cases[] = {
        {"straight", QPolygon({{0, 0}, {100, 0}}), 20, "(0,-10)(100,-10)(100,10)(0,10)"},
        {"right angle", QPolygon({{0, 0}, {100, 0}, {100, 100}}), 20, "(0,-10)(110,-10)(110,100)(90,100)(90,10)(0,10)"},
        {"repeated points dropped", QPolygon({{0, 0}, {0, 0}, {100, 0}, {100, 0}}), 20, "(0,-10)(100,-10)(100,10)(0,10)"},
        {"collinear inner point", QPolygon({{0, 0}, {50, 0}, {100, 0}}), 20, "(0,-10)(50,-10)(100,-10)(100,10)(50,10)(0,10)"},
        {"odd width rounds halves away from zero", QPolygon({{0, 0}, {0, 10}}), 5, "(3,0)(3,10)(-3,10)(-3,0)"},
        {"all points equal", QPolygon({{5, 5}, {5, 5}}), 20, ""},
        {"zero width", QPolygon({{0, 0}, {100, 0}}), 0, ""},
        {"empty", QPolygon(), 20, ""},
        {"clamped to 32 bits", QPolygon({{2147483647, 0}, {2147483647, 10}}), 1000,
         "(2147483647,0)(2147483647,10)(2147483147,10)(2147483147,0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(points(pathToPolygon(c.centre, c.width)), c.outline) << c.what;
}

TEST(OaTextPlacement, OutlinesShapesIntoOneReusedBlock)
{
    // One after the other into the same block, as a layout read sends them:
    // longer and shorter outlines, and boxes without points of their own.
    const struct {
        const char* what;
        QList<oa::ObjPoint> points;
        oa::ObjBox box;
        const char* outline;
    } cases[] = {
        {"five points", {{0, 0}, {10, 0}, {10, 5}, {5, 8}, {0, 5}}, {0, 0, 10, 8}, "(0,0)(10,0)(10,5)(5,8)(0,5)"},
        {"fewer points than before", {{1, 2}, {3, 4}}, {1, 2, 3, 4}, "(1,2)(3,4)"},
        {"no points: the box's corners", {}, {-5, -6, 7, 8}, "(-5,-6)(7,-6)(7,8)(-5,8)"},
        {"more points again", {{9, 9}, {8, 8}, {7, 7}, {6, 6}, {5, 5}, {4, 4}}, {4, 4, 9, 9},
         "(9,9)(8,8)(7,7)(6,6)(5,5)(4,4)"},
    };
    // Filled completely before the loop, so that outlines are made from stored list entries rather
    // than from the records built here.
    oa::ShapeList shapes;
    for (const auto& c : cases) {
        oa::ShapeRecord record;
        record.subType = 7;
        record.bbox = c.box;
        record.points = c.points;
        shapes.append(record);
    }
    // Still holds the previous outline when the next shape arrives, so going from five points to
    // two must also shorten it.
    QPolygon block;
    QPolygon kept; // what a receiver holds on to stays as it was sent
    std::string keptOutline;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const QPolygon& outline = shapeOutline(shapes[i], block);
        // The same address proves that the result is the caller's block and not a copy.
        EXPECT_EQ(&outline, &block) << cases[i].what;
        EXPECT_EQ(points(outline), cases[i].outline) << cases[i].what;
        // The form without a block must give the same outline, and it must not disturb the block.
        EXPECT_EQ(points(shapeOutline(shapes[i])), cases[i].outline) << cases[i].what;
        // kept shares its storage with block after the assignment below, as Qt containers do.
        // Writing the next outline has to leave that shared storage alone, so the check comes
        // after the block is refilled and before kept is replaced. On the first round both sides
        // are empty.
        EXPECT_EQ(points(kept), keptOutline) << cases[i].what;
        kept = outline;
        keptOutline = cases[i].outline;
    }
}

TEST(OaTextPlacement, EstimatesTextBoxes)
{
    // The box is one height wide per character: 10 + 3 * 5 = 25. It reaches one height up, and one
    // down as well if asked, which gives 15 to 25 around y = 20. An empty text counts as one
    // character and a height of 0 as 1, so the box is never flat. Sums beyond 32 bits stop at the
    // limits. The lowest int is written as a subtraction because 2147483648 itself does not fit in
    // an int.
    const struct {
        const char* what;
        QPoint origin;
        int height;
        const char* text;
        bool below;
        oa::ObjBox box;
    } cases[] = {
        {"one height per character, above and below", {10, 20}, 5, "abc", true, {10, 15, 25, 25}},
        {"above only", {10, 20}, 5, "abc", false, {10, 20, 25, 25}},
        {"empty text and no height count as one", {0, 0}, 0, "", true, {0, -1, 1, 1}},
        {"clamped to 32 bits", {2147483000, -2147483000}, 1000000000, "abc", true,
         {2147483000, -2147483647 - 1, 2147483647, -1147483000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(estimatedTextBox(c.origin, c.height, QString::fromLatin1(c.text), c.below), c.box) << c.what;
}

TEST(OaPcellNames, NamesVariantsByTheirParameters)
{
    // Spells out the hashed text by hand: name, "=", value, ";" for each parameter in the given
    // order. Since the hash is part of cell names, another form would give every variant a new
    // name.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("w=1u;l=0.18u;", QCryptographicHash::Md5).toHex());
    const QStringList names = {QStringLiteral("w"), QStringLiteral("l")};
    const QStringList values = {QStringLiteral("1u"), QStringLiteral("0.18u")};
    EXPECT_EQ(text(toParameterHash(names, values)), text(md5));
    // This is the MD5 of no input at all.
    EXPECT_EQ(text(toParameterHash({}, {})), "d41d8cd98f00b204e9800998ecf8427e");
    // A name without a value is left out of the hash, so callers that want it counted have to
    // supply an empty value.
    EXPECT_EQ(text(toParameterHash(names, {QStringLiteral("1u")})),
              text(QString::fromLatin1(QCryptographicHash::hash("w=1u;", QCryptographicHash::Md5).toHex())));
    // The hash does not sort, so callers must bring the parameters into a fixed order first, as
    // externalPcellVariant does with the design's own order.
    EXPECT_NE(toParameterHash(names, values), toParameterHash({QStringLiteral("l"), QStringLiteral("w")}, {values[1], values[0]}));

    // The parts are added in a fixed order: "_view" unless the view is layout or empty, "~library"
    // unless it is the top library or empty, and the hash last. Without parameters there is no
    // hash, not even that of an empty list, so a plain cell keeps its plain name.
    const struct {
        const char* what;
        const char* cell;
        const char* view;
        const char* lib;
        const char* topLib;
        bool withParameters;
        QString name;
    } cases[] = {
        {"layout in the top library", "nmos", "layout", "top", "top", true, QStringLiteral("nmos~") + md5},
        {"other view", "nmos", "abstract", "top", "top", false, QStringLiteral("nmos_abstract")},
        {"other library", "nmos", "layout", "pdk", "top", false, QStringLiteral("nmos~pdk")},
        {"all of them", "nmos", "symbol", "pdk", "top", true, QStringLiteral("nmos_symbol~pdk~") + md5},
        {"no view, no library", "nmos", "", "", "top", false, QStringLiteral("nmos")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(toParametricCellName(QString::fromLatin1(c.cell), QString::fromLatin1(c.view), QString::fromLatin1(c.lib),
                                            QString::fromLatin1(c.topLib), c.withParameters ? names : QStringList(),
                                            c.withParameters ? values : QStringList())),
                  text(c.name))
            << c.what;
}

TEST(OaPcellNames, ClassifiesEvaluatorsAndParameterValues)
{
    EXPECT_TRUE(isExternalPcellEvaluator(QStringLiteral("cnPyCell")));
    EXPECT_TRUE(isExternalPcellEvaluator(QStringLiteral("cdsSkillPcell")));
    // Names are matched exactly, upper and lower case included.
    EXPECT_FALSE(isExternalPcellEvaluator(QStringLiteral("CnPyCell")));
    EXPECT_FALSE(isExternalPcellEvaluator(QString()));
    // Indexed by the code. Codes without a type of their own count as strings, code 6 among them,
    // although parameterLine writes no line for it. Code 1 is a float here, while parameter lines
    // call it a double.
    const char* const types[] = {"int", "float", "string", "string", "double", "bool", "string", "string"};
    for (unsigned char code = 0; code < 8; ++code)
        EXPECT_EQ(text(paramTypeName(code)), types[code]) << int(code);
    // Quotes come off before a boolean is read, so a quoted "1" is true, and booleans are always
    // passed as the words true or false. Nothing is escaped here: "a b" keeps its space, unlike in
    // a parameter line.
    const struct {
        unsigned char code;
        const char* in;
        const char* out;
    } values[] = {{5, "\"1\"", "true"}, {5, "TRUE", "true"}, {5, "no", "false"}, {2, "\"a b\"", "a b"}, {0, "3", "3"}, {2, "\"", "\""}};
    for (const auto& v : values)
        EXPECT_EQ(text(paramValueForPlugin(v.code, QString::fromLatin1(v.in))), v.out) << v.in;
}
