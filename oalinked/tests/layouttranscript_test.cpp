// Reading layout transcripts: the cell tree check, and the comparison of the
// linked and native transcripts of one view, one row per difference the two
// plug-ins are specified to make and per difference that is a failure.
#include "layouttranscript.h"

#include <gtest/gtest.h>

using namespace layouttranscript;

namespace {

// Cuts a transcript literal into signal lines. The literals end in a newline, so skipping empty
// parts keeps that last newline from adding an empty line which would then be parsed as a signal.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Two different 32-digit strings that the rows put after the tilde of a cell name. With them one
// cell can carry hashA natively and hashB through the kit, or two linked names can stand against a
// single native one.
const QString hashA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString hashB = QStringLiteral("fedcba9876543210fedcba9876543210");

} // namespace

TEST(LayoutTranscript, ParsesSignalLines)
{
    // Without the C++ escapes the line reads addText("a, \"b\"", (1,2), 3, ["x", "y"], ""). It has
    // eight commas, but four of them lie inside quotes, parentheses or brackets and must not
    // split, so five arguments come out.
    const Signal s = parse(QStringLiteral("addText(\"a, \\\"b\\\"\", (1,2), 3, [\"x\", \"y\"], \"\")"));
    EXPECT_EQ(s.name, QStringLiteral("addText"));
    // Arguments keep their quotes and backslashes as written and lose the space after the
    // separating comma. Taking the quotes off is a separate step, so a caller can still tell the
    // text "3" from the number 3.
    EXPECT_EQ(s.args, (QStringList{QStringLiteral("\"a, \\\"b\\\"\""), QStringLiteral("(1,2)"), QStringLiteral("3"),
                                   QStringLiteral("[\"x\", \"y\"]"), QStringLiteral("\"\"")}));
    EXPECT_EQ(unquoted(s.args[0]), QStringLiteral("a, \"b\""));
    // Empty parentheses mean no arguments, not one empty argument. The quoted empty text that ends
    // the line above does count as an argument.
    EXPECT_TRUE(parse(QStringLiteral("endCell()")).args.isEmpty());
}

TEST(LayoutTranscript, ChecksTheCellTree)
{
    // The problems are compared as a whole list, so a row fails on an extra message or a changed
    // wording as well as on a missing one.
    struct Case {
        const char* name;
        const char* transcript;
        QStringList problems;
    };
    // The first three rows are legal and expect no problem. In the first, m is sent in full while
    // top is still open, so cells nest and endCell ends the innermost one. In the third, p~1 has
    // no addCell at all and pcellPluginMissing is enough to make it placeable. The remaining rows
    // break one rule each and expect exactly one message.
    const Case cases[] = {
        {"balanced, master before use", "addCell(\"top\")\nexistCell(\"m\")\naddCell(\"m\")\naddBox(0, 0, 1, 1, 1, 0)\nendCell()\n"
                                        "addCellRef(\"m\", (0,0), \"\", \"I1\")\nendCell()\n", {}},
        {"a cell placed inside itself", "addCell(\"top\")\naddCellRef(\"top\", (0,0), \"\", \"I1\")\nendCell()\n", {}},
        {"a pcell Korvane evaluates", "addCell(\"top\")\npcellPluginMissing(\"p~1\", \"p\", \"e\", \"l\", \"layout\", \"/d\", [], [], [])\n"
                                      "addCellRef(\"p~1\", (0,0), \"\", \"I1\")\nendCell()\n", {}},
        {"placed before sent", "addCell(\"top\")\naddCellRef(\"m\", (0,0), \"\", \"I1\")\nendCell()\n",
         {QStringLiteral("m placed before it was sent")}},
        {"not ended", "addCell(\"top\")\naddBox(0, 0, 1, 1, 1, 0)\n", {QStringLiteral("cells not ended: top")}},
        {"sent twice", "addCell(\"a\")\nendCell()\naddCell(\"a\")\nendCell()\n", {QStringLiteral("cell a sent twice")}},
        {"shape outside a cell", "addBox(0, 0, 1, 1, 1, 0)\n", {QStringLiteral("addBox outside a cell")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkCellTree(split(c.transcript)).problems, c.problems) << c.name;
    const CellTree tree = checkCellTree(split("addCell(\"t\")\naddBox(0, 0, 1, 1, 1, 0)\nreportError(\"cell not found\", 1, \"I\")\n"
                                              "reportError(\"cell not found\", 1, \"J\")\nendCell()\n"));
    EXPECT_EQ(tree.shapes, 1);
    EXPECT_EQ(tree.reports.value(QStringLiteral("cell not found")), 2);
}

// Each row: what the native plug-in sends, what the linked one sends for the
// same view, and whether what is left after the specified differences is a
// failure.
TEST(LayoutTranscript, TakesOutTheSpecifiedDifferencesAndNothingElse)
{
    // The rows give the native transcript first and the linked one second; differs is true where a
    // difference must remain after the specified ones are taken out.
    struct Case {
        const char* name;
        QString native;
        QString linked;
        bool differs;
    };
    // The lines a cell named top starts with. The rows put setUnits after them on the native side
    // and before them on the linked side, which is itself a specified difference.
    const QString top = QStringLiteral("addCell(\"top\")\naddCellNumData(1, \"lib\")\naddCellNumData(3, \"top\")\naddCellNumData(4, \"layout\")\n");
    // Rows that must fail stay close to ones that pass, to show how far each tolerance goes.
    // Moving setUnits passes, but 0.002 against 0.001 does not. A native pin b[0] that the linked
    // side lacks passes, but a linked pin x that the native side lacks does not. Renaming hashA to
    // hashB throughout passes for the via cell, but native hashA standing for hashA and then hashB
    // does not, because names must pair one to one.
    const Case cases[] = {
        {"units per cell natively, once before the top cell through the kit",
         top + "setUnits(0.001, 1e-09)\nexistCell(\"m\")\naddCell(\"m\")\naddCellNumData(1, \"lib\")\naddCellNumData(3, \"m\")\n"
               "addCellNumData(4, \"layout\")\nsetUnits(0.001, 1e-09)\nendCell()\naddCellRef(\"m\", (0,0), \"\", \"I\")\nendCell()\n",
         "setUnits(0.001, 1e-09)\n" + top + "existCell(\"m\")\naddCell(\"m\")\naddCellNumData(1, \"lib\")\naddCellNumData(3, \"m\")\n"
               "addCellNumData(4, \"layout\")\nendCell()\naddCellRef(\"m\", (0,0), \"\", \"I\")\nendCell()\n",
         false},
        {"other units", top + "setUnits(0.001, 1e-09)\nendCell()\n", "setUnits(0.002, 1e-09)\n" + top + "endCell()\n", true},
        {"pins as a set after the shapes, terminal labels through the kit",
         top + "setUnits(1, 1)\naddBox(0, 0, 2, 2, 1, 0)\naddPin(\"a\")\naddPin(\"b[0]\")\nendCell()\n",
         "setUnits(1, 1)\n" + top + "addBox(0, 0, 2, 2, 1, 0)\naddPin(\"a\")\naddText(\"a\", (1,1), 0, 1, 0, 0, \"\")\nendCell()\n", false},
        {"a pin the native plug-in does not send", top + "setUnits(1, 1)\naddBox(0, 0, 2, 2, 1, 0)\nendCell()\n",
         "setUnits(1, 1)\n" + top + "addBox(0, 0, 2, 2, 1, 0)\naddPin(\"x\")\nendCell()\n", true},
        {"block properties, quoted string properties, texts without alignment, variable-end paths",
         top + "setUnits(1, 1)\naddText(\"t\", (0,0), 5, 1, 0, -1, \"\")\naddProperty(\"s\", \"\\\"v\\\"\")\n"
               "addPath([(0,0) (0,5)], 1, 0, 2, 4, 1, 2)\naddCellData(\"prop\", \"1\")\nendCell()\n",
         "setUnits(1, 1)\n" + top + "addText(\"t\", (0,0), 5, 1, 0, 0, \"\")\naddProperty(\"s\", \"v\")\n"
               "addPath([(0,0) (0,5)], 1, 0, 2, 0, 1, 2)\nendCell()\n",
         false},
        {"a shape that differs", top + "setUnits(1, 1)\naddBox(0, 0, 2, 2, 1, 0)\nendCell()\n",
         "setUnits(1, 1)\n" + top + "addBox(0, 0, 2, 3, 1, 0)\nendCell()\n", true},
        {"via cells named and described each plug-in's way",
         top + "setUnits(1, 1)\nexistCell(\"V~lib~" + hashA + "\")\naddCell(\"V~lib~" + hashA + "\")\naddCellNumData(3, \"V\")\n"
               "addCellNumData(4, \"layout\")\naddBox(-1, -1, 2, 2, 5, 0)\nendCell()\naddCellRef(\"V~lib~" + hashA + "\", (0,0), \"\", \"V__0\")\n"
               "existCell(\"V~lib~" + hashA + "\")\naddCellRef(\"V~lib~" + hashA + "\", (5,0), \"\", \"V__1\")\nendCell()\n",
         "setUnits(1, 1)\n" + top + "existCell(\"V~" + hashB + "\")\naddCell(\"V~" + hashB + "\")\naddCellNumData(1, \"lib\")\n"
               "addCellNumData(3, \"V\")\naddCellNumData(4, \"layout\")\naddCellData(\"oaType\", \"oaStdVia\")\naddBox(-1, -1, 2, 2, 5, 0)\n"
               "endCell()\naddCellRef(\"V~" + hashB + "\", (0,0), \"\", \"V\")\nexistCell(\"V~" + hashB + "\")\n"
               "addCellRef(\"V~" + hashB + "\", (5,0), \"\", \"V\")\nendCell()\n",
         false},
        {"one native name for two linked names",
         top + "setUnits(1, 1)\nexistCell(\"p~" + hashA + "\")\naddCellRef(\"p~" + hashA + "\", (0,0), \"\", \"I\")\n"
               "existCell(\"p~" + hashA + "\")\naddCellRef(\"p~" + hashA + "\", (0,0), \"\", \"J\")\nendCell()\n",
         "setUnits(1, 1)\n" + top + "existCell(\"p~" + hashA + "\")\naddCellRef(\"p~" + hashA + "\", (0,0), \"\", \"I\")\n"
               "existCell(\"p~" + hashB + "\")\naddCellRef(\"p~" + hashB + "\", (0,0), \"\", \"J\")\nendCell()\n",
         true},
        {"pcells left to Korvane, and standard via reports",
         top + "setUnits(1, 1)\nexistCell(\"p~" + hashA + "\")\npcellPluginMissing(\"p~" + hashA + "\", \"p\", \"cdsSkillPcell\", \"lib\", "
               "\"layout\", \"/d\", [\"_oadirect\"], [\"1\"], [\"string\"])\naddCellRef(\"p~" + hashA + "\", (0,0), \"\", \"I\")\n"
               "reportError(\"tech.db required for standard via M1\", 1, \"V__1\")\nendCell()\n",
         "setUnits(1, 1)\n" + top + "pcellPluginMissing(\"p\", \"p\", \"cdsSkillPcell\", \"lib\", \"layout\", \"/d\", [], [], [])\n"
               "existCell(\"p\")\naddCellRef(\"p\", (0,0), \"\", \"I\")\nreportError(\"std via definition not found\", 1, \"M1\")\nendCell()\n",
         false},
        {"the note on a missing technology, a string property with a character printed escaped",
         "reportError(\"No tech.db, map layer by number.\", 2, \"lib \u2192 tech (not in lib.defs)\")\n" + top
             + "setUnits(1, 1)\naddBox(0, 0, 2, 2, 1, 0)\naddProperty(\"s\", \"\\\"(\\\"a\\\")\\x00\\\"\")\nendCell()\n",
         "reportError(\"No tech.db, map layer by number.\", 2, \"lib (/lib/tech.db)\")\nsetUnits(1, 1)\n" + top
             + "addBox(0, 0, 2, 2, 1, 0)\naddProperty(\"s\", \"(\\\"a\\\")\\x00\")\nendCell()\n",
         false},
        {"a view that is a pcell Korvane evaluates: no layer map natively",
         "pcellPluginMissing(\"p~" + hashA + "\", \"p\", \"cdsSkillPcell\", \"lib\", \"layout\", \"/d\", [], [], [])\nexistCell(\"p~"
             + hashA + "\")\nsetCurrentCell(\"p~" + hashA + "\")\n",
         "reportError(\"No tech.db, map layer by number.\", 2, \"lib (/lib/tech.db)\")\npcellPluginMissing(\"p~" + hashA
             + "\", \"p\", \"cdsSkillPcell\", \"lib\", \"layout\", \"/d\", [], [], [])\nexistCell(\"p~" + hashA + "\")\nsetCurrentCell(\"p~"
             + hashA + "\")\n",
         false},
        {"a report the native plug-in does not send", top + "setUnits(1, 1)\nendCell()\n",
         "setUnits(1, 1)\n" + top + "reportError(\"cell not found\", 1, \"I\")\nendCell()\n", true},
    };
    for (const Case& c : cases) {
        // The linked transcript goes first here, the reverse of the order in the rows. Swapping
        // the two would change the results, since an extra pin is a failure on the linked side and
        // not on the native side.
        const QString difference = unexpectedDifference(c.linked.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                                                        c.native.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        // Only the presence of a difference is checked, not its wording. The text is printed with
        // the row's name so that a failing row shows which line did not match.
        EXPECT_EQ(!difference.isEmpty(), c.differs) << c.name << ": " << difference.toStdString();
    }
}
