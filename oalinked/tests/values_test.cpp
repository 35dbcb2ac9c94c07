// Conversions between Korvane's values and the kit's, and the label width
// classes.
#include "korvanetexts.h"
#include "linkedtest.h"

#include <QFile>

#include <climits>

namespace {

// Checks the conversions in oaConvert and KorvaneText, mostly with tables of an input and its
// expected result, including malformed, out-of-range and overflowing input. The tests share no
// state and can run in any order. Several conversions are deliberately not symmetric, so the
// tables for the two directions must not be derived from each other. This helper writes a
// converted bundle name out again in the oaConvert::ns syntax, so that bus texts can be compared
// as plain strings.
std::string bundleText(const QString& text)
{
    oaString out;
    oaConvert::toBundleName(text).get(oaConvert::ns, out);
    return std::string(static_cast<const char*>(out), out.getLength());
}

} // namespace

// Turns add up and mirrors cancel in pairs, wherever the M stands: R90R90 is a half turn, MM is no
// change, and MR90 equals R90M. Only a total that is no multiple of 90 clears ok, and the result
// is then R0. Text that is not understood, such as r90 or Rx90, counts as no turn and still
// succeeds. Negative turns wrap: R-90M is -90 + 360 = 270, so it matches R270M.
TEST(Values, TransformTextsBecomeKitOrientations)
{
    struct Case {
        const char* text;
        oaOrientEnum orient;
        bool ok;
    };
    const Case cases[] = {
        {"", oacR0, true},          {"M", oacMX, true},           {"R180M", oacMY, true},       {"R90M", oacMYR90, true},
        {"MR90", oacMYR90, true},   {"R270M", oacMXR90, true},    {"MM", oacR0, true},          {"  R180 ", oacR180, true},
        {"R90R90", oacR180, true},  {"r90", oacR0, true},         {"R45", oacR0, false},
        {"R89.9999999", oacR0, false}, {"R90", oacR90, true},     {"R270", oacR270, true},
        {"Rx90", oacR0, true},      {"R9\u00e40", oacR0, false},
        // Turns count modulo a full turn: a negative angle is no R0.
        {"R-90", oacR270, true},    {"R-180", oacR180, true},     {"R-270", oacR90, true},      {"R-90M", oacMXR90, true},
        {"MR-270", oacMYR90, true}, {"R360", oacR0, true},        {"R450", oacR90, true},       {"R-45", oacR0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a conversion that never writes ok fails
        // the test.
        bool ok = !c.ok;
        EXPECT_EQ(oaOrientEnum(oaConvert::toOaOrient(QString::fromUtf8(c.text), &ok)), c.orient) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(oaOrientEnum(oaConvert::toOaOrient(QStringLiteral("R90"), nullptr)), oacR90) << "ok may be null";
}

// The ties are not even: 45 goes up to R90, while 135, 225 and 315 stay with the lower quarter.
// Angles are first taken modulo 360, negative ones too. INT_MIN leaves -128, which is 232 degrees
// and so R270; simply negating it would overflow.
TEST(Values, AnglesRoundToTheNearestQuarterTurn)
{
    const std::pair<int, oaOrientEnum> cases[] = {{44, oacR0},    {45, oacR90},   {135, oacR90}, {136, oacR180},
                                                  {225, oacR180}, {226, oacR270}, {315, oacR270}, {316, oacR0},
                                                  {-90, oacR270}, {450, oacR90},  {-360, oacR0}, {INT_MIN, oacR270}};
    for (const auto& [degrees, orient] : cases)
        EXPECT_EQ(oaOrientEnum(oaConvert::toOaOrient(degrees)), orient) << degrees;
}

// A kit quarter turn is written as the opposite turn, R90 as R270 and R270 as R90, whereas
// toOaOrient reads R90 as oacR90. A value outside the enum, here 8, gives an empty text.
TEST(Values, KitOrientationsBecomeTransformTexts)
{
    const std::pair<int, const char*> cases[] = {{oacR0, ""},   {oacR90, "R270"},    {oacR180, "R180"}, {oacR270, "R90"},
                                                 {oacMY, "R180M"}, {oacMYR90, "R270M"}, {oacMX, "M"},      {oacMXR90, "R90M"},
                                                 {8, ""}};
    for (const auto& [orient, trans] : cases)
        EXPECT_EQ(text(oaConvert::toTrans(oaOrient(oaOrientEnum(orient)))), trans) << orient;
    // Not inverses for the quarter turns.
    EXPECT_EQ(oaOrientEnum(oaConvert::toOaOrient(oaConvert::toTrans(oacMYR90))), oacMXR90);
}

// The kit counts down each column, while the code is the column plus four times the row.
// Center-right is align 7 in the kit, with column 2 and row 1, so its code is 2 + 4 = 6.
TEST(Values, TextAlignmentsAndPresentationCodes)
{
    const char* names[] = {"upper-left",   "center-left", "lower-left",   "upper-center", "center-center",
                           "lower-center", "upper-right", "center-right", "lower-right"};
    const int codes[] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    for (int align = 0; align < 9; ++align) {
        EXPECT_EQ(text(oaConvert::toTextAlign(oaTextAlignEnum(align))), names[align]);
        EXPECT_EQ(oaConvert::toTextPresentation(oaTextAlignEnum(align)), codes[align]);
        EXPECT_EQ(int(oaTextAlignEnum(oaConvert::toOaTextAlign(codes[align]))), align) << "code " << codes[align];
    }
    EXPECT_EQ(oaConvert::toTextAlign(oaTextAlignEnum(9)), QString());
    EXPECT_EQ(oaConvert::toTextPresentation(oaTextAlignEnum(-1)), -1);
    // Codes 3, 7 and 11 would be a fourth column, which does not exist; they and -1 fall back to
    // upper-left.
    for (int code : {3, 7, 11, -1})
        EXPECT_EQ(oaTextAlignEnum(oaConvert::toOaTextAlign(code)), oacUpperLeftTextAlign) << code;
}

// Bad input never fails, it yields zeros. A vector without a slash is 0/0, and a part that is no
// number becomes 0 by itself, so 3/x keeps its 3.
TEST(Values, VectorAndPointTexts)
{
    const std::tuple<const char*, int, int> vectors[] = {{"12", 0, 0}, {"3/x", 3, 0}, {"-4/5", -4, 5}, {"1/2/3", 1, 0}};
    for (const auto& [t, x, y] : vectors) {
        const oaVector v = oaConvert::toOaVector(QString::fromLatin1(t));
        EXPECT_EQ(std::make_pair(v.x(), v.y()), std::make_pair(x, y)) << t;
    }
    EXPECT_EQ(text(oaConvert::toString(oaVector(3, -4))), "3/-4");
    // A leading blank or a missing second number gives the origin. An x too large for an int
    // becomes 0 while y keeps its value.
    const std::tuple<const char*, int, int> points[] = {{" 5 6", 0, 0}, {"5 6", 5, 6}, {"5", 0, 0}, {"99999999999 1", 0, 1}};
    for (const auto& [t, x, y] : points)
        EXPECT_EQ(KorvaneText::stringToPoint(QString::fromLatin1(t)), QPoint(x, y)) << t;
    EXPECT_EQ(text(KorvaneText::pointString(QPoint(-1, 20))), "-1 20");
}

TEST(Values, PointArraysCarryTheirElementsOnly)
{
    // Room for eight points but only two used: a conversion that went by capacity would return six
    // points too many.
    oaPointArray points(8);
    points.append(oaPoint(1, 2));
    points.append(oaPoint(-3, 4));
    EXPECT_EQ(oaConvert::toPointArray(points), QPolygon({QPoint(1, 2), QPoint(-3, 4)}));
    const oaPointArray back = oaConvert::toOaPointArray(QPolygon({QPoint(7, 8)}));
    ASSERT_EQ(back.getNumElements(), 1u);
    EXPECT_EQ(back[0], oaPoint(7, 8));
}

TEST(Values, NamesAndPathsComeBackUnchanged)
{
    // The euro sign lies outside Latin-1, so a conversion through Latin-1 would lose it although
    // the micro sign would survive.
    for (const QString& name : {QStringLiteral("inv"), QStringLiteral("\u00b5lib"), QStringLiteral("Zelle\u20ac"), QString()})
        EXPECT_EQ(oaConvert::toString(oaConvert::toOaScalarName(name)), name);
    EXPECT_EQ(oaConvert::toString(oaConvert::toOaName(QStringLiteral("b\u00e4r"))), QStringLiteral("b\u00e4r"));
    const QString path = QStringLiteral("/tmp/\u00e9t\u00e9/lib");
    EXPECT_EQ(QByteArray(oaConvert::toOaPath(path)), QFile::encodeName(path)) << "the file the kit opens is the one Qt names";
}

// A range moves to the end of the name and changes brackets, so a<1:2>z becomes az[1:2]. A step of
// 0 is dropped and a negative one loses its sign. A single bit followed by more text, a bare <3>
// and an unclosed range stay as they are. Blanks around members and empty members disappear, and a
// bound that is no number reads as 0.
TEST(Values, BusTextsBecomeBundleNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2*a<0:7:2>", "2*a[0:7:2]"}, {"b<3>", "b[3]"},       {"<0:3>", "[0:3]"},       {"d", "d"},
        {"a<3>x", "a<3>x"},           {"a,,b", "a,b"},         {"a<0:3:0>", "a[0:3]"},   {"a<0:3:-2>", "a[0:3:2]"},
        {"0*a", "0*a"},               {" x , y ", "x,y"},      {"a<1:2>z", "az[1:2]"},   {"<3>", "<3>"},
        {"3*b<1>", "3*b[1]"},         {"a<x:2>", "a[0:2]"},    {"a<1:2", "a<1:2"},
    };
    for (const auto& [bus, bundle] : cases)
        EXPECT_EQ(bundleText(QString::fromLatin1(bus)), bundle) << bus;
    EXPECT_EQ(oaConvert::toBundleName(QStringLiteral("a,,b")).getNumMembers(), 2u);
}

// The offset moves the label from its anchor to its lower-left corner, and is then turned. A
// mirror is folded into the alignment: R180M swaps left for right, so upper-left becomes
// upper-right with the full width and height, -14 and -10. For R90M on a centered label of height
// 11, the halves are cut to 7 and 5, giving (-7, -5), and the turn by 90 makes that (5, -7).
TEST(Values, LabelOffsetsFoldMirrorsAndRotate)
{
    struct Case {
        const char* label;
        int height;
        oaTextAlignEnum align;
        const char* trans;
        QPoint offset;
        oaTextAlignEnum alignAfter;
        const char* transAfter;
    };
    const Case cases[] = {
        {"L", 20, oacLowerRightTextAlign, "", QPoint(-19, 0), oacLowerRightTextAlign, "0"},
        {"L", 20, oacUpperLeftTextAlign, "M", QPoint(0, 0), oacLowerLeftTextAlign, "0"},
        {"L", 20, oacLowerLeftTextAlign, "R90", QPoint(0, 0), oacLowerLeftTextAlign, "-90"},
        {"L", 20, oacLowerRightTextAlign, "R90", QPoint(0, 19), oacLowerRightTextAlign, "-90"},
        {"ab", 10, oacUpperLeftTextAlign, "R180M", QPoint(-14, -10), oacUpperRightTextAlign, "0"},
        {"ab", 11, oacCenterCenterTextAlign, "R90M", QPoint(5, -7), oacCenterCenterTextAlign, "90"},
        {"ab", 11, oacCenterLeftTextAlign, "", QPoint(0, -5), oacCenterLeftTextAlign, "0"},
    };
    for (const Case& c : cases) {
        // The alignment and the transform are both rewritten by the call, so each case works on
        // its own copies.
        oaTextAlign align = c.align;
        QString trans = QString::fromLatin1(c.trans);
        EXPECT_EQ(oaConvert::getOffset(QString::fromLatin1(c.label), c.height, align, &trans), c.offset) << c.label << c.trans;
        EXPECT_EQ(oaTextAlignEnum(align), c.alignAfter) << c.label << c.trans;
        EXPECT_EQ(text(trans), c.transAfter) << c.label << c.trans;
    }
    oaTextAlign align = oacLowerRightTextAlign;
    EXPECT_EQ(oaConvert::getOffset(QStringLiteral("L"), 20, align, nullptr), QPoint(-19, 0)) << "the transform may be null";
}

// The width estimate, seen through a lower-right label of height 7 (heights
// chosen so that no product lies on a whole number).
TEST(Values, LabelWidthCountsNarrowAndWideCharacters)
{
    // The letters m, w and W count as ordinary characters here, not as wide ones; the wide ones
    // include L, the dash and the underscore. Widths are cut to whole numbers: 13 for <> against 6
    // for a single dash fits a cut made after adding up.
    const std::pair<const char*, int> cases[] = {{"", 0},  {"iL", -8}, {"mw", -9}, {"W", -4},  {"I", -2}, {"l", -2},
                                                 {"'", -2}, {"|", -2},  {"_", -6},  {"-", -6}, {"~", -6}, {"<>", -13}};
    for (const auto& [label, x] : cases) {
        oaTextAlign align = oacLowerRightTextAlign;
        QString trans;
        EXPECT_EQ(oaConvert::getOffset(QString::fromLatin1(label), 7, align, &trans).x(), x) << label;
    }
    EXPECT_EQ(shortChars.size(), 11);
    EXPECT_EQ(longChars.size(), 6);
}
