// The schematic side's texts and tables: label lines both ways, text and
// label offsets, bus bits, pin symbols and port types.
#include "korvanetexts.h"
#include "oaconvert.h"
#include "oaschematictexts.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace oaSchematicTexts;

namespace {

// A std::string compares directly with the tables' C strings, and gtest prints it as readable text
// when a check fails.
std::string s(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Checks how evalLabelLine rewrites a text, which type number it gives the line and when it gives
// none. The prefix is passed in as a bare "P", so the table shows where it is put without spelling
// out a position.
TEST(SchematicTexts, EvaluatedTextsBecomeLabelLines)
{
    const QString red = QStringLiteral("#ff0000");
    // The empty transform keeps its place between two semicolons, so the fields behind it do not
    // move up. A null colour drops the last field together with its semicolon.
    EXPECT_EQ(s(labelPrefix(QPoint(0, 40), 10, QString(), 8, nullptr)), "@(0;40;10;;8)");
    EXPECT_EQ(s(labelPrefix(QPoint(-5, 3), 7, QStringLiteral("R90"), -1, &red)), "@(-5;3;7;R90;-1;#ff0000)");

    const QString p = QStringLiteral("P");
    struct Case {
        const char* text;
        const char* line; // null: nothing is sent
        int type;
    };
    // In a bracket with a colon, "%" stands for the parameter: "[@w:w=%]" gives "w=$w", and
    // "[@w:%u and %]" fills both places. A bracket that is not closed stays as typed. Lines of
    // type 4 end in a newline, those of types 5 and 12 do not. The last case holds a newline
    // itself: it gets no prefix and keeps $Cell, which a single line replaces with the cell name.
    const Case cases[] = {
        {"cdsName()", "P$devicename\n", 4},
        {"cdsNameX", "P$devicename\n", 4},
        {"cdsParam(1)", "PcdsParam(1)", 5},
        {"cdsParam", nullptr, 0},
        {"cdsParam)(", nullptr, 0},
        {"cdsTerm(\"G\")", "PcdsTerm(\"G\")", 12},
        {"cdsTerm)", "PcdsTerm)", 12},
        {"cdsFoo", nullptr, 0},
        {"cds", nullptr, 0},
        {"cd", "Pcd\n", 4},
        {"", "P\n", 4},
        {"[@w:w=%]", "Pw=$w\n", 4},
        {"[@l]", "P$l\n", 4},
        {"x [@a] y [@b]", "Px $a y $b\n", 4},
        {"[@open", "P[@open\n", 4},
        {"[a]", "Pa\n", 4},
        {"[@w:%u and %]", "P$wu and $w\n", 4},
        {"[:%]", "P$%]\n", 4},
        {"R=[@r]", "PR=$r\n", 4},
        {"$cellName/$Cell", "Pnand2/nand2\n", 4},
        {"$instanceName", "P$devicename\n", 4},
        {"[@instanceName]", "P$devicename\n", 4},
        {"[@cellName]", "Pnand2\n", 4},
        {"[@instanceName]\n[@cellName] $Cell", "$devicename\nnand2 $Cell\n", 4},
    };
    for (const Case& c : cases) {
        const std::optional<LabelLine> line = evalLabelLine(QString::fromUtf8(c.text), p, QStringLiteral("nand2"));
        if (!c.line) {
            EXPECT_FALSE(line) << c.text;
            continue;
        }
        // An assertion, not an expectation, because the lines below dereference the optional.
        ASSERT_TRUE(line) << c.text;
        EXPECT_EQ(s(line->text), c.line) << c.text;
        EXPECT_EQ(line->type, c.type) << c.text;
        EXPECT_EQ(line->multiLine, QString::fromUtf8(c.text).contains(QLatin1Char('\n'))) << c.text;
    }
}

// Reads back the "@(...)" form that labelPrefix writes. The fourth field, the transform, may be
// present in a line, but its value is not checked here.
TEST(SchematicTexts, PlacedLabelsAreReadBack)
{
    struct Case {
        const char* line;
        QPoint position;
        int height, presentation;
        const char* colour; // null: none
        const char* text;
    };
    // A field that is absent and one that is empty differ: "@(0;0)" gives height 12, while the
    // empty third field of "@(a;-2;;;x)t" gives 0. Fields that are no number, such as a and x,
    // also count as 0. Without the closing bracket the position is still read, but the whole line
    // stays as the text.
    const Case cases[] = {
        {"@(10;20;8;R90;9)w=$w", {10, 20}, 8, 9, nullptr, "w=$w"},
        {"@(0;0)$devicename", {0, 0}, 12, 0, nullptr, "$devicename"},
        {"@(1;2;3;;4;#ff0000)x", {1, 2}, 3, 4, "#ff0000", "x"},
        {"@(a;-2;;;x)t", {0, -2}, 0, 0, nullptr, "t"},
        {"@(5;6", {5, 6}, 12, 0, nullptr, "@(5;6"},
        {"@()", {0, 0}, 12, 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        const std::optional<PlacedLabel> label = parsePlacedLabel(QString::fromUtf8(c.line));
        ASSERT_TRUE(label) << c.line;
        EXPECT_EQ(label->position, c.position) << c.line;
        EXPECT_EQ(label->height, c.height) << c.line;
        EXPECT_EQ(label->presentation, c.presentation) << c.line;
        EXPECT_EQ(label->hasColour, c.colour != nullptr) << c.line;
        if (c.colour) {
            EXPECT_EQ(s(label->colour), c.colour) << c.line;
        }
        EXPECT_EQ(s(label->text), c.text) << c.line;
    }
    // A line counts as placed when "@(" is its very start; one leading space is enough to refuse
    // it.
    EXPECT_FALSE(parsePlacedLabel(QStringLiteral("vdd")));
    EXPECT_FALSE(parsePlacedLabel(QStringLiteral(" @(1;2)x")));
}

TEST(SchematicTexts, LabelTextsTakeTheirLayerAndForm)
{
    // w is listed twice on purpose: "w=$w" must become cdsParam(2), so the first match counts and
    // counting starts at one. The second w would have given 3.
    const QStringList params{QStringLiteral("l"), QStringLiteral("w"), QStringLiteral("w")};
    struct Case {
        const char* text;
        bool reference;
        const char* written;
        unsigned layer, purpose;
    };
    // The reference flag matters for "w=$w", which turns into a numbered cdsParam when set and
    // into "[@w]" when not. x is not among the parameters, so it keeps the bracket form even with
    // the flag. Where the name and the value differ, as in "w=$l", or more follows, as in
    // "a=$a=$a", the text is left alone.
    const Case cases[] = {
        {"$devicename", false, "[@instanceName]", 236, 237},
        {"$devicename", true, "[@instanceName]", 236, 237},
        {"inv", true, "[@cellName]", 231, 237},
        {"w=$w", false, "[@w]", 230, oavPurposeNumberDrawing},
        {"w=$w", true, "cdsParam(2)", 230, oavPurposeNumberDrawing},
        {"x=$x", true, "[@x]", 230, oavPurposeNumberDrawing},
        {"w=$l", true, "w=$l", 230, oavPurposeNumberDrawing},
        {"=$", true, "=$", 230, oavPurposeNumberDrawing},
        {"a=$a=$a", false, "a=$a=$a", 230, oavPurposeNumberDrawing},
        {"x $devicename", false, "x $devicename", 230, oavPurposeNumberDrawing},
    };
    for (const Case& c : cases) {
        const LabelTarget target = placedLabelTarget(QString::fromUtf8(c.text), QStringLiteral("inv"), params, c.reference);
        EXPECT_EQ(s(target.text), c.written) << c.text;
        EXPECT_EQ(target.layer, c.layer) << c.text;
        EXPECT_EQ(target.purpose, c.purpose) << c.text;
    }
    // The cell name is replaced when it is the whole line, so "invert" stays, whereas $devicename
    // is replaced wherever it occurs. placedLabelTarget is stricter and leaves "x $devicename" as
    // it is.
    EXPECT_EQ(s(plainLabelLine(QStringLiteral("inv"), QStringLiteral("inv"))), "[@cellName]");
    EXPECT_EQ(s(plainLabelLine(QStringLiteral("I=$devicename $devicename"), QStringLiteral("inv"))),
              "I=[@instanceName] [@instanceName]");
    EXPECT_EQ(s(plainLabelLine(QStringLiteral("invert"), QStringLiteral("inv"))), "invert");
}

// Alignments run in threes: 0 to 2 do not shift x, 3 to 5 shift it by half the text's width and 6
// to 8 by the full width. Within a group y moves by the height, by half of it and not at all. Net
// labels differ at 0 and 1, where they stay put, and numbers outside 0 to 8 give no offset.
TEST(SchematicTexts, AlignmentsGiveTextAndNetLabelOffsets)
{
    struct Case {
        int alignment;
        QPoint text, net;
    };
    // Height 10, four characters: 4 x -0.35 x 10 = -14, 4 x -0.7 x 10 = -28.
    const Case cases[] = {
        {0, {0, -10}, {0, 0}},    {1, {0, -5}, {0, 0}},       {2, {0, 0}, {0, 0}},
        {3, {-14, -10}, {-14, -10}}, {4, {-14, -5}, {-14, -5}}, {5, {-14, 0}, {-14, 0}},
        {6, {-28, -10}, {-28, -10}}, {7, {-28, -5}, {-28, -5}}, {8, {-28, 0}, {-28, 0}},
        {9, {0, 0}, {0, 0}},      {-1, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textAlignOffset(c.alignment, 10, 4), c.text) << c.alignment;
        EXPECT_EQ(netLabelOffset(c.alignment, 10, 4), c.net) << c.alignment;
    }
    // The product is cut towards zero and not rounded, so a value a hair above -21 ends as -20.
    // Rounding would shift such labels by one unit.
    EXPECT_EQ(textAlignOffset(7, 10, 3).x(), -20) << "3 x -0.7 x 10 lies just above -21";
    EXPECT_EQ(textAlignOffset(1, 9, 1).y(), -4) << "half the height, truncated";
}

// placeText first adapts the alignment to a mirrored transform, then turns the resulting offset
// about the origin and adds it. For R90 at alignment 0 the offset (0,-10) becomes (-10,0), so
// (100,50) moves to (90,50). R180M comes out with rotation 0, because the change of alignment
// already accounts for the half turn.
TEST(SchematicTexts, TextsAreMovedByAlignmentAndTurnedByOrientation)
{
    struct Case {
        const char* transform;
        int alignment;
        QPoint position;
        int rotation;
    };
    const QPoint origin(100, 50);
    const Case cases[] = {
        {"", 6, {72, 40}, 0},        // upper-right: (-28, -10)
        {"M", 6, {72, 50}, 0},       // becomes lower-right
        {"R180M", 6, {100, 40}, 0},  // becomes upper-left
        {"M", 4, {86, 45}, 0},       // the centre row stays
        {"R90", 0, {90, 50}, -90},   // (0, -10) turned by -90 degrees
        {"R270", 0, {110, 50}, -270},
        {"R180", 8, {128, 50}, -180},
        {"R90M", 2, {100, 50}, -90},
    };
    for (const Case& c : cases) {
        // Four characters at height 10 give the same offsets as the table of the alignment test,
        // such as (-28,-10) for alignment 6.
        const PlacedText placed = placeText(QStringLiteral("abcd"), origin, 10, c.alignment, QString::fromLatin1(c.transform));
        EXPECT_EQ(placed.position, c.position) << c.transform << ' ' << c.alignment;
        EXPECT_EQ(placed.rotation, c.rotation) << c.transform << ' ' << c.alignment;
    }
}

TEST(SchematicTexts, NetLabelAlignmentFollowsWhereKorvanePutTheText)
{
    const QString ten = QStringLiteral("0123456789"); // width 70: quarters at -17 and -52
    struct Case {
        QPoint offset;
        oaTextAlignEnum alignment;
    };
    // Ten characters at height 10 are 10 x 0.7 x 10 = 70 wide. An x above -17 means left, from -17
    // down to -51 centre, and from -52 right. The y turns from lower to upper at half the height:
    // -4 is still lower, -5 is upper.
    const Case cases[] = {
        {{0, 0}, oacLowerLeftTextAlign},     {{-16, -4}, oacLowerLeftTextAlign}, {{-17, 0}, oacLowerCenterTextAlign},
        {{-20, 0}, oacLowerCenterTextAlign}, {{-51, -5}, oacUpperCenterTextAlign}, {{-52, 0}, oacLowerRightTextAlign},
        {{-60, -6}, oacUpperRightTextAlign}, {{0, -5}, oacUpperLeftTextAlign},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wireLabelAlignment(ten, 10, c.offset), c.alignment) << c.offset.x() << ',' << c.offset.y();
}

// A name is a bus bit when a "<" is followed later by a ">". What stands behind the bracket is
// joined to the base, so "d<3>x" belongs to the bus dx.
TEST(SchematicTexts, BusBitNamesNameABitOfABus)
{
    struct Case {
        const char* name;
        const char* bus; // null: a scalar name
        int index;
    };
    // An index that does not read as an int becomes 0 instead of making the name scalar: this
    // covers x, the range 1:2 and 99999999999, which is too large for 32 bits. A negative index is
    // kept.
    const Case cases[] = {
        {"d<3>", "d", 3},    {"d<3>x", "dx", 3}, {"a<x>", "a", 0},       {"a>3<", nullptr, 0},
        {"clk", nullptr, 0}, {"<7>", "", 7},     {"a<1:2>", "a", 0},     {"b<99999999999>", "b", 0},
        {"c<2", nullptr, 0}, {"e<-1>", "e", -1},
    };
    for (const Case& c : cases) {
        const std::optional<BusBit> bit = parseBusBit(QString::fromLatin1(c.name));
        ASSERT_EQ(bit.has_value(), c.bus != nullptr) << c.name;
        if (bit) {
            EXPECT_EQ(s(bit->busName), c.bus) << c.name;
            EXPECT_EQ(bit->index, c.index) << c.name;
        }
    }
    EXPECT_EQ(s(toKorvaneBusName(QStringLiteral("d[7:0],x[1]"))), "d<7:0>,x<1>");
}

// Runs the port types through portKind and pinCell, then turns the known ones back with
// KorvaneText::portType. A name that is not known, even by its capital letter as in "Analog",
// falls back to a plain signal, both directions and the cell pin.
TEST(SchematicTexts, PortTypesMapToSignalAndTerminalTypes)
{
    struct Case {
        const char* type;
        oaSigTypeEnum sig;
        oaTermTypeEnum term;
        const char* cell;
    };
    const Case cases[] = {
        {"analogIn", oacAnalogSigType, oacInputTermType, "ipin"},
        {"analogOut", oacAnalogSigType, oacOutputTermType, "opin"},
        {"analog", oacAnalogSigType, oacInputOutputTermType, "iopin"},
        {"power", oacPowerSigType, oacInputOutputTermType, "iopin"},
        {"ground", oacGroundSigType, oacInputOutputTermType, "iopin"},
        {"digitalIn", oacSignalSigType, oacInputTermType, "ipin"},
        {"digitalOut", oacSignalSigType, oacOutputTermType, "opin"},
        {"digitalInOut", oacSignalSigType, oacInputOutputTermType, "iopin"},
        {"Analog", oacSignalSigType, oacInputOutputTermType, "pin"},
        {"", oacSignalSigType, oacInputOutputTermType, "pin"},
    };
    for (const Case& c : cases) {
        const PortKind kind = portKind(QString::fromLatin1(c.type));
        EXPECT_EQ(kind.sigType, c.sig) << c.type;
        EXPECT_EQ(kind.termType, c.term) << c.type;
        EXPECT_EQ(s(pinCell(QString::fromLatin1(c.type))), c.cell) << c.type;
        // The two fallback names are left out because they share their pair of types with
        // digitalInOut and so could not come back as themselves.
        if (*c.type && QString::fromLatin1(c.type) != QLatin1String("Analog")) {
            EXPECT_EQ(s(KorvaneText::portType(unsigned(kind.sigType), unsigned(kind.termType))), c.type) << "read back";
        }
    }
}

// Compares two functions on the same pairs of types. Power and ground ignore the direction, and a
// tristate signal counts as running both ways. The clock rows show where the two part: an input
// has the port type digitalIn but no net type at all.
TEST(SchematicTexts, SymbolTerminalsAndNetsGetPortTypes)
{
    struct Case {
        oaSigTypeEnum sig;
        oaTermTypeEnum term;
        const char* port;
        const char* net; // null: no net type
    };
    const Case cases[] = {
        {oacSignalSigType, oacInputTermType, "digitalIn", "digitalIn"},
        {oacSignalSigType, oacOutputTermType, "digitalOut", "digitalOut"},
        {oacSignalSigType, oacTristateTermType, "digitalInOut", "digitalInOut"},
        {oacPowerSigType, oacOutputTermType, "power", "power"},
        {oacGroundSigType, oacInputTermType, "ground", "ground"},
        {oacAnalogSigType, oacInputOutputTermType, "analog", "analog"},
        {oacAnalogSigType, oacInputTermType, "analogIn", "analogIn"},
        {oacClockSigType, oacInputTermType, "digitalIn", nullptr},
        {oacClockSigType, oacOutputTermType, "digitalOut", nullptr},
        {oacClockSigType, oacInputOutputTermType, "", nullptr},
        {oacResetSigType, oacJumperTermType, "", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(KorvaneText::portType(unsigned(c.sig), unsigned(c.term))), c.port) << c.sig << ' ' << c.term;
        const std::optional<QString> net = netTypeName(c.sig, c.term);
        // An empty port type is an empty string, but a missing net type is an empty optional, so
        // presence is settled before the value is read.
        ASSERT_EQ(net.has_value(), c.net != nullptr) << c.sig << ' ' << c.term;
        if (net) {
            EXPECT_EQ(s(*net), c.net);
        }
    }
}

// The turn depends on the cell as well as on the side: pinLeftOut is turned by R180 while
// pinLeftIn is not turned. The label depends on the symbol alone. In pinTopRight the top decides
// over the right, and "pintop" in lower case names no side.
TEST(SchematicTexts, PinSymbolsTurnAndLabelByTheirSides)
{
    struct Case {
        const char* symbol;
        const char* cell;
        const char* orientation;
        oaTextAlignEnum label;
    };
    const Case cases[] = {
        {"pinTopOut", "opin", "R270", oacCenterCenterTextAlign},
        {"pinLeftOut", "opin", "R180", oacCenterRightTextAlign},
        {"pinRightOut", "opin", "", oacCenterLeftTextAlign},
        {"pinLeftIn", "ipin", "", oacCenterRightTextAlign},
        {"pinRightIn", "ipin", "R180", oacCenterLeftTextAlign},
        {"pinBottom", "iopin", "R90", oacUpperCenterTextAlign},
        {"pinTopRight", "iopin", "R270", oacCenterCenterTextAlign},
        {"pin", "pin", "", oacUpperLeftTextAlign},
        {"pintop", "pin", "", oacUpperLeftTextAlign},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(pinOrientation(QString::fromLatin1(c.symbol), QString::fromLatin1(c.cell))), c.orientation) << c.symbol;
        EXPECT_EQ(pinLabelAlignment(QString::fromLatin1(c.symbol)), c.label) << c.symbol;
    }
    // The name is "bus" and the MD5 digest in hex, 3 + 32 = 35 characters, so its length does not
    // grow with the bus name and it holds no angle brackets.
    EXPECT_EQ(s(busPinName(QStringLiteral("d<0:3>"))), "bus" + QCryptographicHash::hash("d<0:3>", QCryptographicHash::Md5).toHex().toStdString());
    EXPECT_EQ(busPinName(QStringLiteral("d<0:3>")).size(), 35);
}

TEST(SchematicTexts, LayersGiveSymbolColours)
{
    // Layers without a colour of their own share one fallback. It is tried next to the named
    // layers, at 232 and 235, and far outside them, at 0 and 500.
    const std::pair<unsigned, const char*> cases[] = {
        {229, "pinColor"}, {230, "textColor"}, {231, "deviceColor"}, {232, "#309030"}, {235, "#309030"},
        {236, "instanceColor"}, {0, "#309030"}, {500, "#309030"},
    };
    for (const auto& [layer, colour] : cases)
        EXPECT_EQ(s(layerColour(layer)), colour) << layer;
}

// Writes the eight orientations as transform texts and reads them back, so a change to one of the
// two conversions has to be matched in the other.
TEST(SchematicTexts, PlacementTransformsAreTheReadersExactInverse)
{
    const oaOrientEnum all[] = {oacR0, oacR90, oacR180, oacR270, oacMY, oacMYR90, oacMX, oacMXR90};
    for (oaOrientEnum orient : all) {
        // Starts as false so that the reader has to set it; the flag below starts as true for the
        // opposite reason.
        bool ok = false;
        EXPECT_EQ(oaConvert::toPlacementOrient(oaConvert::toTrans(orient), &ok), orient) << s(oaConvert::toTrans(orient));
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    // A text that is not understood gives oacR0, the same value as no turn, so the flag is what
    // tells the two apart.
    EXPECT_EQ(oaConvert::toPlacementOrient(QStringLiteral("R45"), &ok), oacR0);
    EXPECT_FALSE(ok);
    // Called without the flag, which callers may leave out.
    EXPECT_EQ(oaConvert::toPlacementOrient(QStringLiteral("MR90")), oacMXR90);
}
