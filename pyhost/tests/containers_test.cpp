// The script-creatable containers (doubleList, intList, stringList,
// pointArray, strans): what each member hands to Korvane, and which calls a
// script cannot make.
#include "pythontest.h"

using pytest::ScriptTest;

namespace {

// One row of the tables below. The expected calls name objects by class and creation number, such
// as intList#2.
struct CallCase {
    const char* name;
    const char* setup;     // run before the calls are recorded
    const char* statement; // the statement under test
    QStringList calls;     // what Korvane receives; empty when nothing
    const char* error;     // the Python exception, or ""
};

// Fixture for tests that run a table of independent statements against the container classes.
class ScriptContainers : public ScriptTest {
protected:
    void check(const std::vector<CallCase>& cases)
    {
        for (const CallCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Gives each row a fresh start, so numbering begins at 1 again and a row does not
            // depend on those before it.
            renew();
            // A setup that raises ends the whole table, since the rows' expectations would mean
            // nothing without its objects.
            ASSERT_EQ(exec(QString::fromUtf8(c.setup)), QString());
            // Forgets the constructor calls made by the setup, leaving those of the statement
            // under test.
            clearCalls();
            // exec returns the name of the exception, or an empty string when the statement
            // succeeded; that is what the error column is compared with.
            EXPECT_EQ(exec(QString::fromUtf8(c.statement)), QString::fromUtf8(c.error));
            EXPECT_EQ(calls(), c.calls);
        }
    }
};

// The number counts objects across classes: dl is doubleList#1 and il is intList#2.
const char* const kLists = "dl = T.doubleList(); il = T.intList()";
const char* const kStrings = "sl = T.stringList(); sl2 = T.stringList()";
// b is a plain QPoint while a, c and d are T.point objects, so the rows can show that both are
// accepted as points. The arrays come first and are therefore numbers 1 and 2.
const char* const kPoints = "pa = T.pointArray(); pa2 = T.pointArray(); a = T.point(1, 2); b = T.QPoint(3, 4); c = T.point(5, 6); d = T.point(7, 8)";

} // namespace

TEST_F(ScriptContainers, NumberListsPassValuesUnchangedAndRefuseWhatDoesNotConvert)
{
    // Conversion goes one way: the int 2 becomes double 2, but 2.0 is refused for an int even
    // though it is whole. 2147483648 is one more than a 32-bit int can hold, while -2147483648
    // just fits. Negative positions are passed on as they are, without Python's counting from the
    // end. Length, item access and iteration are not offered, and a method called through the
    // class refuses None or another list class as self.
    check({
        {"doubleList()", "", "dl = T.doubleList()", {"slot 343 ()"}, ""},
        {"intList()", "", "il = T.intList()", {"slot 832 ()"}, ""},
        {"constructor with an argument", "", "T.doubleList(1)", {}, "TypeError"},
        {"int appended to doubleList", kLists, "dl.append(2)", {"slot 345 (ptr doubleList#1, double 2)"}, ""},
        {"float appended to intList", kLists, "il.append(2.0)", {}, "TypeError"},
        {"int beyond 32 bits", kLists, "il.append(2147483648)", {}, "TypeError"},
        {"smallest int", kLists, "il.append(-2147483648)", {"slot 834 (ptr intList#2, int -2147483648)"}, ""},
        {"indexOf default", kLists, "dl.indexOf(1.5)", {"slot 350 (ptr doubleList#1, double 1.5, int 0)"}, ""},
        {"indexOf keywords", kLists, "dl.indexOf(i=1.5, index=3)", {"slot 350 (ptr doubleList#1, double 1.5, int 3)"}, ""},
        {"keyword on append", kLists, "dl.append(value=1.5)", {}, "TypeError"},
        {"negative position", kLists, "il.insert(-1, 7)", {"slot 838 (ptr intList#2, int -1, int 7)"}, ""},
        {"negative index", kLists, "il.at(-1)", {"slot 835 (ptr intList#2, int -1)"}, ""},
        {"swap keeps the order", kLists, "il.swap(4, 1)", {"slot 845 (ptr intList#2, int 4, int 1)"}, ""},
        {"no len", kLists, "len(dl)", {}, "TypeError"},
        {"no item access", kLists, "dl[0]", {}, "TypeError"},
        {"no iteration", kLists, "iter(il)", {}, "TypeError"},
        {"None as self", kLists, "T.doubleList.size(None)", {}, "TypeError"},
        {"intList as self of doubleList", kLists, "T.doubleList.size(il)", {}, "TypeError"},
    });
}

TEST_F(ScriptContainers, StringListPassesTextsAndOtherListsAndRefusesWhatDoesNotConvert)
{
    // Texts may be str or bytes; both arrive as the same QString. Comparison is answered by slots
    // 1611 and 1612 and takes another stringList, so == with a text or None raises TypeError where
    // Python would usually give False. The class has no hash, and that is also why the set and
    // dictionary rows fail. __assign__ must return the very object it was called on, which the
    // assert inside the statement tests; a failed assert would appear as an unexpected exception
    // name.
    check({
        {"stringList()", "", "sl = T.stringList()", {"slot 1594 ()"}, ""},
        {"constructor with an argument", "", "T.stringList([])", {}, "TypeError"},
        {"append text", kStrings, "sl.append('abc')", {"slot 1596 (ptr stringList#1, QString \"abc\")"}, ""},
        {"append bytes", kStrings, "sl.append(b'abc')", {"slot 1596 (ptr stringList#1, QString \"abc\")"}, ""},
        {"append number", kStrings, "sl.append(5)", {}, "TypeError"},
        {"append None", kStrings, "sl.append(None)", {}, "TypeError"},
        {"indexOf default", kStrings, "sl.indexOf('a')", {"slot 1601 (ptr stringList#1, QString \"a\", int 0)"}, ""},
        {"indexOf keywords", kStrings, "sl.indexOf(i='a', index=2)", {"slot 1601 (ptr stringList#1, QString \"a\", int 2)"}, ""},
        {"sortList default", kStrings, "sl.sortList()", {"slot 1609 (ptr stringList#1, int 0)"}, ""},
        {"sortList positional", kStrings, "sl.sortList(3)", {"slot 1609 (ptr stringList#1, int 3)"}, ""},
        {"sortList keyword", kStrings, "sl.sortList(style=3)", {"slot 1609 (ptr stringList#1, int 3)"}, ""},
        {"keyword on join", kStrings, "sl.join(text=',')", {}, "TypeError"},
        {"insert at -1", kStrings, "sl.insert(-1, 'x')", {"slot 1600 (ptr stringList#1, int -1, QString \"x\")"}, ""},
        {"swap", kStrings, "sl.swap(4, 1)", {"slot 1608 (ptr stringList#1, int 4, int 1)"}, ""},
        {"equal", kStrings, "r = sl == sl2", {"slot 1611 (ptr stringList#1, ptr stringList#2)"}, ""},
        {"not equal", kStrings, "r = sl != sl2", {"slot 1612 (ptr stringList#1, ptr stringList#2)"}, ""},
        {"equal to text", kStrings, "sl == 'abc'", {}, "TypeError"},
        {"equal to None", kStrings, "sl == None", {}, "TypeError"},
        {"hash", kStrings, "hash(sl)", {}, "TypeError"},
        {"set member", kStrings, "{sl}", {}, "TypeError"},
        {"dictionary key", kStrings, "{sl: 1}", {}, "TypeError"},
        {"assign", kStrings, "assert sl.__assign__(sl2) is sl", {"slot 1613 (ptr stringList#1, ptr stringList#2)"}, ""},
        {"assign to itself", kStrings, "sl.__assign__(sl)", {"slot 1613 (ptr stringList#1, ptr stringList#1)"}, ""},
        {"assign None", kStrings, "sl.__assign__(None)", {}, "TypeError"},
    });
}

TEST_F(ScriptContainers, PointArrayPassesPointsDefaultsAndUnsignedIndex)
{
    // The position of insert is unsigned: -1 is refused and 4294967295, the largest 32-bit value,
    // passes. point and resize take a signed int, so -1 reaches Korvane there. An omitted depth is
    // sent as -2 by bezier2, an omitted angleInt as 0 by chamfer. bezier3 hands over start, end
    // and then the two control points, as its keywords show with a, b, c and d. The curve
    // generators are static and pass no array, even when called through pa.
    check({
        {"pointArray()", "", "pa = T.pointArray()", {"slot 1082 ()"}, ""},
        {"pointArray(5)", "", "pa = T.pointArray(5)", {"slot 1083 (int 5)"}, ""},
        {"pointArray(2.5)", "", "T.pointArray(2.5)", {}, "TypeError"},
        {"pointArray(text)", "", "T.pointArray('5')", {}, "TypeError"},
        {"chamfer default", kPoints, "pa.chamfer(1.5, 2)", {"slot 1095 (ptr pointArray#1, double 1.5, int 2, int 0)"}, ""},
        {"chamfer keywords", kPoints, "pa.chamfer(value=1.5, type=2, angleInt=3)",
         {"slot 1095 (ptr pointArray#1, double 1.5, int 2, int 3)"}, ""},
        {"addCornerArea", kPoints, "pa.addCornerArea(1, 2)", {"slot 1085 (ptr pointArray#1, double 1, double 2, int 0)"}, ""},
        {"attach by keyword", kPoints, "pa.attach(a=1, b=2)", {}, "TypeError"},
        {"append a QPoint", kPoints, "pa.append(b)", {"slot 1088 (ptr pointArray#1, QPoint (3,4))"}, ""},
        {"append a tuple", kPoints, "pa.append((1, 2))", {}, "TypeError"},
        {"append None", kPoints, "pa.append(None)", {}, "TypeError"},
        {"bezier2 depth", kPoints, "r = T.pointArray.bezier2(a, b, c)",
         {"slot 1111 (QPoint (1,2), QPoint (3,4), QPoint (5,6), int -2)"}, ""},
        {"bezier3 keywords", kPoints, "r = T.pointArray.bezier3(pstart=a, pend=b, pbezierstart=c, pbezierend=d, maxDepth=4)",
         {"slot 1112 (QPoint (1,2), QPoint (3,4), QPoint (5,6), QPoint (7,8), int 4)"}, ""},
        {"generator on an instance", kPoints, "r = pa.circle(a, 100, 0.5)", {"slot 1109 (QPoint (1,2), int 100, double 0.5)"}, ""},
        {"equal", kPoints, "r = pa == pa2", {"slot 1113 (ptr pointArray#1, ptr pointArray#2)"}, ""},
        {"not equal", kPoints, "r = pa != pa2", {"slot 1114 (ptr pointArray#1, ptr pointArray#2)"}, ""},
        {"equal to a number", kPoints, "pa == 3", {}, "TypeError"},
        {"equal to None", kPoints, "pa == None", {}, "TypeError"},
        {"insert at -1", kPoints, "pa.insert(-1, a)", {}, "TypeError"},
        {"insert at 0", kPoints, "pa.insert(0, a)", {"slot 1099 (ptr pointArray#1, unsigned 0, QPoint (1,2))"}, ""},
        {"insert at 2**32-1", kPoints, "pa.insert(4294967295, a)", {"slot 1099 (ptr pointArray#1, unsigned 4294967295, QPoint (1,2))"}, ""},
        {"point at -1", kPoints, "p = pa.point(-1)", {"slot 1101 (ptr pointArray#1, int -1)"}, ""},
        {"resize to -1", kPoints, "pa.resize(-1)", {"slot 1102 (ptr pointArray#1, int -1)"}, ""},
    });
}

TEST_F(ScriptContainers, StransPassesAnglesAndTexts)
{
    // New objects are assigned to t because an unreferenced strans would be freed at once and its
    // deleter, slot 1584, would join the recorded calls. Unlike stringList and pointArray, strans
    // compares and hashes by identity: the last row succeeds without a slot being called.
    check({
        {"strans()", "", "t = T.strans()", {"slot 1582 ()"}, ""},
        {"strans(text)", "", "t = T.strans('r90 m')", {"slot 1583 (QString \"r90 m\")"}, ""},
        {"strans(number)", "", "T.strans(5)", {}, "TypeError"},
        {"rotate by an int", "t = T.strans()", "t.rotate(90)", {"slot 1590 (ptr strans#1, double 90)"}, ""},
        {"scale by text", "t = T.strans()", "t.scale('2')", {}, "TypeError"},
        {"mirror", "t = T.strans()", "t.toggleMirror_x()", {"slot 1593 (ptr strans#1)"}, ""},
        {"hashable by identity", "t = T.strans(); u = T.strans()", "assert t != u and hash(t) != hash(u)", {}, ""},
    });
}

TEST_F(ScriptContainers, ResultsComeBackAsKorvaneGaveThem)
{
    // Results are set per slot before the objects are used. The values are ones a binding could
    // easily distort: -1 as a size, a null QString, and false for a list compared with itself.
    table->setResult(354, -1);
    table->setResult(1606, -1);
    table->setResult(346, 2.75);
    table->setResult(1597, QString());
    table->setResult(1604, QStringLiteral("a\u00e9\U0001F600"));
    table->setResult(1611, false);
    table->setResult(1090, QPoint(-3, 7));
    ASSERT_EQ(exec(QStringLiteral("dl = T.doubleList(); sl = T.stringList(); pa = T.pointArray()")), QString());
    EXPECT_EQ(eval(QStringLiteral("dl.size()")).cast<int>(), -1);
    EXPECT_EQ(eval(QStringLiteral("sl.size()")).cast<int>(), -1);
    EXPECT_EQ(eval(QStringLiteral("dl.at(0)")).cast<double>(), 2.75);
    // A null QString must arrive as an empty text, not as None.
    EXPECT_EQ(eval(QStringLiteral("sl.at(0)")).cast<std::string>(), "");
    // The text takes four UTF-16 units in the QString, since the last character needs two, and
    // seven bytes in UTF-8 (1 + 2 + 4). Both have to denote the same three characters.
    EXPECT_EQ(eval(QStringLiteral("sl.join(',')")).cast<std::string>(), "a\u00e9\U0001F600");
    // The answer is the slot's, even though both sides are the same object; an identity shortcut
    // would give True.
    EXPECT_FALSE(eval(QStringLiteral("sl == sl")).cast<bool>());
    EXPECT_EQ(eval(QStringLiteral("repr(pa.centerOfGravity())")).cast<std::string>(), "(-3,7)");
    // A point result is handed to scripts as the module's point class, not as its base QPoint.
    EXPECT_EQ(eval(QStringLiteral("type(pa.center()).__name__")).cast<std::string>(), "point");
    // Compared with "is True" so that a number such as 1 would not be accepted in place of a bool.
    EXPECT_TRUE(eval(QStringLiteral("sl.contains('x') is True")).cast<bool>());
}
