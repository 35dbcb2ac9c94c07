// Cells and elements, 2-D and 3-D (cell, cellList, element, elementList and
// their 3-D twins): which form of an overloaded member a call reaches, what an
// omitted default passes, None for optional and required handles, 16-bit
// values, owned results freed once and borrowed ones never, the pointers
// Korvane writes through, and the Raith values read back as a tuple.
#include "pythontest.h"

#include "module.h"

namespace py = pybind11;

namespace {

// The last string of an entry is both the Python variable and the label in recorded calls, as in
// "ptr c". Objects made by scripts are numbered after these ten handles, which is why the setup's
// pa appears as pointArray#11; adding a handle here would shift that number in the expectations
// below. The setup's r.set(1, 2, 3, 4) is recorded as QRect (1,4,3,2), with the two y values
// exchanged.
class CellsAndElements : public pytest::HandedObjectsTest {
public:
    CellsAndElements()
        : HandedObjectsTest(
              {{3, "cell", "c"},           {3, "cell", "c2"},           {14, "element", "e"},        {16, "elementList", "el"},
               {5, "cellList", "cl"},      {23, "layout", "lay"},       {4, "cell3d", "c3"},         {6, "cellList3d", "cl3"},
               {15, "element3d", "e3"},    {17, "elementList3d", "el3"}},
              QStringLiteral("pa = T.pointArray(); p = T.point(1, 2); q = T.point(3, 4); r = T.rect(); r.set(1, 2, 3, 4)"))
    {
    }
};

} // namespace

// Rows with an empty call list and a TypeError show that the arguments were refused before a slot
// was reached. Where a member has several forms, the slot number tells which one was chosen.
TEST_F(CellsAndElements, OverloadsTakeTheFirstFormThatConverts)
{
    // The third argument of addCircle picks the form: 5 is a radius and reaches slot 115, the
    // point q reaches slot 116, and 5.5 converts to neither. An int is still accepted for a
    // double, so scaleSelect(p, 2) arrives as double 2. Static members such as angle and round
    // pass no object pointer, even when called through the instance e. None matches neither the
    // rect nor the point array form, so it cannot slip through as a null pointer.
    check({
        {"addBox from five ints", "c.addBox(0, 0, 10, 20, 5)", {"slot 108 (ptr c, int 0, int 0, int 10, int 20, int 5)"}, ""},
        {"addBox from a point array", "c.addBox(pa, 5)", {"slot 109 (ptr c, ptr pointArray#11, int 5)"}, ""},
        {"addBox from a rect", "c.addBox(r, 5)", {"slot 110 (ptr c, QRect (1,4,3,2), int 5)"}, ""},
        {"addBox from a QRect", "c.addBox(T.QRect(), 5)", {"slot 110 (ptr c, QRect (0,0,-1,-1), int 5)"}, ""},
        {"addBox from None", "c.addBox(None, 5)", {}, "TypeError"},
        {"addBox by keyword", "c.addBox(r, layer=5)", {}, "TypeError"},
        {"addCircle with a radius", "c.addCircle(1, p, 5)", {"slot 115 (ptr c, int 1, QPoint (1,2), int 5, int 0)"}, ""},
        {"addCircle through a point", "c.addCircle(1, p, q)", {"slot 116 (ptr c, int 1, QPoint (1,2), QPoint (3,4), int 0)"}, ""},
        {"addCircle by keywords", "c.addCircle(layer=1, center=p, circlePoint=q, numPoint=32)",
         {"slot 116 (ptr c, int 1, QPoint (1,2), QPoint (3,4), int 32)"}, ""},
        {"addCircle with a float radius", "c.addCircle(1, p, 5.5)", {}, "TypeError"},
        {"addCellrefArray over a point array", "c.addCellrefArray(c2, pa, 2, 3)",
         {"slot 112 (ptr c, ptr c2, ptr pointArray#11, int 2, int 3)"}, ""},
        {"addCellrefArray between points", "c.addCellrefArray(c2, p, q, 2, 3)",
         {"slot 113 (ptr c, ptr c2, QPoint (1,2), QPoint (3,4), int 2, int 3)"}, ""},
        {"addCellref of None", "c.addCellref(None, p)", {}, "TypeError"},
        {"addCellref of a 3-D cell", "c.addCellref(c3, p)", {}, "TypeError"},
        {"touching an element", "c.selectTouchingOrOverlapping(e)", {"slot 240 (ptr c, ptr e)"}, ""},
        {"touching a point array", "c.selectTouchingOrOverlapping(pa)", {"slot 241 (ptr c, ptr pointArray#11)"}, ""},
        {"touching a rect", "c.selectTouchingOrOverlapping(r)", {"slot 242 (ptr c, QRect (1,4,3,2))"}, ""},
        {"touching None", "c.selectTouchingOrOverlapping(None)", {}, "TypeError"},
        {"scaleSelect by three points", "c.scaleSelect(p, q, p)", {"slot 228 (ptr c, QPoint (1,2), QPoint (3,4), QPoint (1,2))"}, ""},
        {"scaleSelect by a factor given as int", "c.scaleSelect(p, 2)", {"slot 229 (ptr c, QPoint (1,2), double 2)"}, ""},
        {"sizeAdjustSelect by three ints", "c.sizeAdjustSelect(1, 2, 3)", {"slot 252 (ptr c, int 1, int 2, int 3)"}, ""},
        {"element property by number", "e.getPropertyString(3)", {"slot 730 (ptr e, int 3)"}, ""},
        {"element property by name", "e.getPropertyString('key')", {"slot 731 (ptr e, QString \"key\")"}, ""},
        {"setPropertyString by name", "e.setPropertyString('k', 'v')", {"slot 774 (ptr e, QString \"k\", QString \"v\")"}, ""},
        {"isCircle without pointers", "e.isCircle()", {"slot 739 (ptr e)"}, ""},
        {"maximum without a pointer", "e.maximum()", {"slot 749 (ptr e)"}, ""},
        {"static angle of three points", "T.element.angle(p, q, p)", {"slot 781 (QPoint (1,2), QPoint (3,4), QPoint (1,2))"}, ""},
        {"static angle of two points", "e.angle(p, q)", {"slot 782 (QPoint (1,2), QPoint (3,4))"}, ""},
        {"static round of an int", "T.element.round(2)", {"slot 785 (double 2)"}, ""},
        {"cell has no constructor", "T.cell()", {}, "TypeError"},
        {"element3d has no constructor", "T.element3d()", {}, "TypeError"},
        {"3-D point array side", "e3.addSlantSide(pa, pa, 1, 2)", {"slot 808 (ptr e3, ptr pointArray#11, ptr pointArray#11, int 1, int 2)"}, ""},
        {"3-D side of None", "e3.addSide(None, 1, 2)", {}, "TypeError"},
    });
}

TEST_F(CellsAndElements, OmittedDefaultsReachTheSlot)
{
    // An omitted argument still has to reach the slot as a value: a missing point arrives as
    // QPoint (0,0), a missing layer as -1. The doubled copySelect shows that the second call sees
    // the same default as the first. Keywords may come in another order than the slot's, as with
    // deselectText(layer=4, text='GND'), which is passed as text and then layer. selectLayer
    // declares no argument names, so its keyword call fails.
    check({
        {"copySelect without a point", "c.copySelect()", {"slot 155 (ptr c, QPoint (0,0))"}, ""},
        {"copySelect twice without a point", "c.copySelect(); c.copySelect()",
         {"slot 155 (ptr c, QPoint (0,0))", "slot 155 (ptr c, QPoint (0,0))"}, ""},
        {"copySelect by keyword", "c.copySelect(p=q)", {"slot 155 (ptr c, QPoint (3,4))"}, ""},
        {"copySelect of None", "c.copySelect(None)", {}, "TypeError"},
        {"selectText alone", "c.selectText('VDD')", {"slot 239 (ptr c, QString \"VDD\", int -1)"}, ""},
        {"deselectText on a layer", "c.deselectText(layer=4, text='GND')", {"slot 172 (ptr c, QString \"GND\", int 4)"}, ""},
        {"labels on any layer", "c.selectLabeledShapesOnLayer(1, 'n1')", {"slot 234 (ptr c, int 1, QString \"n1\", int -1)"}, ""},
        {"labels deselected on any layer", "c.deselectLabeledShapesOnLayer(label='n1', layerText=1)",
         {"slot 167 (ptr c, int 1, QString \"n1\", int -1)"}, ""},
        {"bare types refuse keywords", "c.selectLayer(layer=1)", {}, "TypeError"},
    });
}

TEST_F(CellsAndElements, OptionalHandlesPassNullAndRequiredOnesRefuseNone)
{
    // For an optional handle, leaving it out and passing None give the same call with ptr null;
    // for a required one None raises TypeError and nothing is called. A wrong class is refused in
    // both cases, and a 2-D node does not pass for a 3-D one. sizeAdjustSelect(1, 2) lands on slot
    // 251, the form with an optional layout, whereas three ints reach slot 252 in the first test.
    check({
        {"selectedElement without an element", "c.selectedElement()", {"slot 233 (ptr c, ptr null)"}, ""},
        {"selectedElement of None", "c.selectedElement(None)", {"slot 233 (ptr c, ptr null)"}, ""},
        {"selectedElement of an element", "c.selectedElement(e=e)", {"slot 233 (ptr c, ptr e)"}, ""},
        {"selectedElement of a cell", "c.selectedElement(c2)", {}, "TypeError"},
        {"sizeAdjustSelect without a layout", "c.sizeAdjustSelect(1, 2)", {"slot 251 (ptr c, int 1, int 2, ptr null)"}, ""},
        {"sizeAdjustSelect with None", "c.sizeAdjustSelect(1, 2, None)", {"slot 251 (ptr c, int 1, int 2, ptr null)"}, ""},
        {"sizeAdjustSelect with a layout", "c.sizeAdjustSelect(value=1, type=2, l=lay)", {"slot 251 (ptr c, int 1, int 2, ptr lay)"}, ""},
        {"fractureBoxSelect needs a layout", "c.fractureBoxSelect(1, None)", {}, "TypeError"},
        {"firstElement refuses None", "c.firstElement = None", {}, "TypeError"},
        {"firstElement takes a node", "c.firstElement = el", {"slot 282 (ptr c, ptr el)"}, ""},
        {"3-D firstElement refuses a 2-D node", "c3.firstElement = el", {}, "TypeError"},
        {"thisCell refuses None", "cl.thisCell = None", {}, "TypeError"},
        {"thisCell takes a cell", "cl.thisCell = c2", {"slot 301 (ptr cl, ptr c2)"}, ""},
        {"3-D thisCell takes a 3-D cell", "cl3.thisCell = c3", {"slot 305 (ptr cl3, ptr c3)"}, ""},
        {"thisElement refuses None", "el.thisElement = None", {}, "TypeError"},
        {"3-D nextElement refuses None", "el3.nextElement = None", {}, "TypeError"},
        {"setCellRef refuses None", "e.setCellRef(None)", {}, "TypeError"},
    });
}

TEST_F(CellsAndElements, SixteenBitValuesKeepTheirSignAndRefuseWhatDoesNotFit)
{
    // The layerNum and datatype properties take a short, so -32768 to 32767 pass and the
    // neighbours on both sides fail. 0xFFFF is 65535 and is refused, not wrapped round to -1.
    // setDatatype takes an int instead, which is why 70000 goes through there.
    check({
        {"layer at the top of the range", "e.layerNum = 32767", {"slot 787 (ptr e, short 32767)"}, ""},
        {"layer at the bottom of the range", "e.layerNum = -32768", {"slot 787 (ptr e, short -32768)"}, ""},
        {"layer above the range", "e.layerNum = 32768", {}, "TypeError"},
        {"layer below the range", "e.datatype = -32769", {}, "TypeError"},
        {"datatype as 0xFFFF", "e.datatype = 0xFFFF", {}, "TypeError"},
        {"setDatatype is 32-bit", "e.setDatatype(70000)", {"slot 765 (ptr e, int 70000)"}, ""},
        {"first on layer -1", "el.firstOnLayer(-1)", {"slot 813 (ptr el, short -1)"}, ""},
        {"next on layer above the range", "el.nextOnLayer(40000)", {}, "TypeError"},
    });

    world();
    // The reading direction: slots 786 and 788 feed the two getters, and a short of -1 must come
    // back as -1, not as 65535.
    table->setResult(786, short(-1));
    table->setResult(788, short(-32768));
    EXPECT_TRUE(eval(QStringLiteral("e.layerNum == -1 and e.datatype == -32768")).cast<bool>());
}

TEST_F(CellsAndElements, OwnedResultsAreFreedOnceAndBorrowedOnesNever)
{
    // The names a, b and t hold results the script owns; the other seven point to objects that
    // stay Korvane's. They are bound to variables so that the moment each wrapper dies is under
    // the test's control.
    world();
    ASSERT_EQ(exec(QStringLiteral("a = e.getPoints(); b = e.getSelectedPoints(); t = e.getTrans(); "
                                  "d = e.depend(); n = c.nearestElement(p); f = c.firstElement; x = c.addBox(r, 1); "
                                  "node = cl.thisCell; f3 = c3.firstElement; t3 = el3.thisElement")),
              QString());
    // Checks that no result is None and that a second getPoints() gives a new object. That second
    // object is a temporary and dies within the expression.
    EXPECT_TRUE(eval(QStringLiteral("all((a, b, t, d, n, f, x, node, f3, t3)) and e.getPoints() is not a")).cast<bool>());
    // Drops the calls so far, including those of the temporary above, so that the next list holds
    // nothing but what the del statements cause.
    clearCalls();
    ASSERT_EQ(exec(QStringLiteral("del d, n, f, x, node, f3, t3")), QString());
    // Seven wrappers are gone and no slot was called, so borrowed objects were not freed.
    EXPECT_EQ(calls(), QStringList());
    ASSERT_EQ(exec(QStringLiteral("del a, b, t")), QString());
    // One deleter call per owned object, in the order of the del statement: slot 1084 for the two
    // point arrays, slot 1584 for the strans. The numbers 12 to 14 follow pa, which is 11.
    EXPECT_EQ(calls(), (QStringList{"slot 1084 (ptr pointArray#12)", "slot 1084 (ptr pointArray#13)", "slot 1584 (ptr strans#14)"}));

    // Starts again with fresh objects, so pa is pointArray#11 once more in the last check.
    world();
    // The ten slots behind the ten expressions below now return null. The cast gives the result a
    // pointer type.
    for (int slot : {728, 729, 733, 719, 213, 281, 110, 300, 294, 821})
        table->setResult(slot, static_cast<const void*>(nullptr));
    // A null result must become None for owned and borrowed kinds alike, not a wrapper around a
    // null pointer.
    EXPECT_TRUE(eval(QStringLiteral("(e.getPoints(), e.getSelectedPoints(), e.getTrans(), e.depend(), c.nearestElement(p), "
                                    "c.firstElement, c.addBox(r, 1), cl.thisCell, c3.firstElement, el3.thisElement) == (None,) * 10"))
                    .cast<bool>());
    // Handing pa to setPoints does not give it away: the script still owns it, and del must free
    // it.
    EXPECT_EQ(exec(QStringLiteral("e.setPoints(pa); e.setTrans(T.strans()); del pa")), QString());
    // The temporary strans is released as well, so the list is narrowed to slot 1084, the point
    // array deleter, which must appear exactly once.
    EXPECT_EQ(calls().filter(QStringLiteral("slot 1084")), QStringList{"slot 1084 (ptr pointArray#11)"});
}

namespace {

// Korvane writing through the untyped pointers it was handed.
void writeOne(void*, void* target)
{
    *static_cast<int*>(target) = 4242;
}
// The first parameter is the element itself. The two values differ, so pointers passed in the
// wrong order would show up when w1 and w2 are read.
bool writeTwo(void*, void* first, void* second)
{
    *static_cast<int*>(first) = 11;
    *static_cast<int*>(second) = 22;
    return true;
}
// Its parameters have to agree with the slot's call, here c, 1, 2, True, w1, lay, because the cast
// to void* in the table removes the type the compiler could check. The target is the fifth one.
void writeFracture(void*, int, int, bool, void* target, void*)
{
    *static_cast<int*>(target) = 4242;
}

// One member that takes untyped pointers, with the function that stands in for its slot. The
// writer is kept as void* because the three functions have different signatures.
struct WriteThroughCase {
    const char* member;
    int slot;
    void* writer;
    const char* call;        // the member called with pointerInt boxes w1 and w2
    const char* written;     // true when Korvane's writes are read back
    const char* withHandle;  // the member called with a handle object in a pointer's place
};

} // namespace

TEST_F(CellsAndElements, UntypedPointersAreTheNumbersOfTheBoxes)
{
    // Members with a pointer and without one use different slots: isCircle() reaches 739 in the
    // first test, while isCircle(w1, w2) reaches 740. The numbers here are those of the pointer
    // forms.
    const WriteThroughCase cases[] = {
        {"fractureLineSelect", 192, reinterpret_cast<void*>(&writeFracture), "c.fractureLineSelect(1, 2, True, w1, lay)",
         "w1.value() == 4242", "c.fractureLineSelect(1, 2, True, e, lay)"},
        {"isCircle", 740, reinterpret_cast<void*>(&writeTwo), "e.isCircle(w1, w2)", "w1.value() == 11 and w2.value() == 22",
         "e.isCircle(w1, c)"},
        {"isCircleList", 741, reinterpret_cast<void*>(&writeTwo), "e.isCircleList(w1, w2)",
         "w1.value() == 11 and w2.value() == 22", "e.isCircleList(c, w2)"},
        {"maximum", 750, reinterpret_cast<void*>(&writeOne), "e.maximum(w1)", "w1.value() == 4242", "e.maximum(e)"},
        {"maximumSelect", 752, reinterpret_cast<void*>(&writeOne), "e.maximumSelect(w1)", "w1.value() == 4242", "e.maximumSelect(pa)"},
        {"minimum", 754, reinterpret_cast<void*>(&writeOne), "e.minimum(w1)", "w1.value() == 4242", "e.minimum(c)"},
        {"minimumSelect", 756, reinterpret_cast<void*>(&writeOne), "e.minimumSelect(w1)", "w1.value() == 4242",
         "e.minimumSelect(el)"},
    };
    for (const WriteThroughCase& c : cases) {
        SCOPED_TRACE(c.member);
        world();
        ASSERT_EQ(exec(QStringLiteral("w1 = T.pointerInt(); w2 = T.pointerInt()")), QString());
        // Tried while the slot still records its calls, so that the empty list below proves the
        // refusal came before Korvane was reached. A handle in this place would otherwise let the
        // writer overwrite the object it refers to.
        EXPECT_EQ(exec(QString::fromUtf8(c.withHandle)), QStringLiteral("TypeError"));
        EXPECT_EQ(calls(), QStringList());
        // From here on the slot runs the writer, which stores through the address it gets.
        table->setSlot(c.slot, c.writer);
        ASSERT_EQ(exec(QString::fromUtf8(c.call)), QString());
        // The values are read through the boxes' own value(), so this holds just when the address
        // passed was that of the number inside the box.
        EXPECT_TRUE(eval(QString::fromUtf8(c.written)).cast<bool>());
    }
}

namespace {

// Fills the seven outputs with different values, so that a swapped pair is noticed. The doubles
// 1.5, -2.25 and 0.125 are exact in binary and may be compared with ==, and 2147483647 is the
// largest 32-bit int.
bool decodeRaith(void*, int* field, double* dose, double* width, double* pitch, int* loops, int* dwell, int* mode)
{
    *field = 7;
    *dose = 1.5;
    *width = -2.25;
    *pitch = 0.125;
    *loops = -3;
    *dwell = 2147483647;
    *mode = 9;
    // False, because the recording slots give True in the first half of the test; the change shows
    // that the return value is passed on.
    return false;
}

} // namespace

TEST_F(CellsAndElements, RaithValuesComeBackInTheirBoxesOrAsATuple)
{
    // The first half leaves the recording slots in place. They write nothing, so the tuple form
    // returns its starting zeros after True. i1 and d3 are set to 5 and 0.5 beforehand to show
    // that the slot sees the present contents of the boxes.
    world();
    ASSERT_EQ(exec(QStringLiteral("i1, i2, i3, i4 = (T.pointerInt() for _ in range(4)); "
                                  "d1, d2, d3 = (T.pointerDouble() for _ in range(3)); i1.assign(5); d3.assign(0.5); "
                                  "ok = e.decodeRaithPxxData(i1, d1, d2, d3, i2, i3, i4); fresh = e.decodeRaithPxxDataList()")),
              QString());
    EXPECT_TRUE(eval(QStringLiteral("ok is True and fresh == (True, 0, 0.0, 0.0, 0.0, 0, 0, 0)")).cast<bool>());
    // The slot sees the boxes' numbers, and for the tuple form seven zeroed values.
    EXPECT_EQ(calls(), (QStringList{"slot 792 (ptr e, int* -> 5, double* -> 0, double* -> 0, double* -> 0.5, int* -> 0, int* -> 0, int* -> 0)",
                                    "slot 793 (ptr e, int* -> 0, double* -> 0, double* -> 0, double* -> 0, int* -> 0, int* -> 0, int* -> 0)"}));
    // i2 is an int box in the place of a double box. Letting it through would have a double
    // written into an int.
    EXPECT_EQ(exec(QStringLiteral("e.decodeRaithPxxData(i1, i2, d2, d3, i2, i3, i4)")), QStringLiteral("TypeError"));
    EXPECT_EQ(exec(QStringLiteral("e.decodeRaithPxxDataList(i1)")), QStringLiteral("TypeError"));

    // Both forms take the same seven pointers, so one function serves both slots; they differ in
    // who owns the memory, the script's boxes or the call itself.
    table->setSlot(792, reinterpret_cast<void*>(&decodeRaith));
    table->setSlot(793, reinterpret_cast<void*>(&decodeRaith));
    ASSERT_EQ(exec(QStringLiteral("ok = e.decodeRaithPxxData(i1, d1, d2, d3, i2, i3, i4); values = e.decodeRaithPxxDataList()")),
              QString());
    // Read in argument order, with the first int box, the three double boxes and then the
    // remaining int boxes.
    EXPECT_TRUE(eval(QStringLiteral("ok is False and (i1.value(), d1.value(), d2.value(), d3.value(), i2.value(), i3.value(), "
                                    "i4.value()) == (7, 1.5, -2.25, 0.125, -3, 2147483647, 9)"))
                    .cast<bool>());
    // The types are compared separately because Python treats 7 == 7.0 and False == 0 as true, so
    // equal tuples alone would not reveal a wrong type.
    EXPECT_TRUE(eval(QStringLiteral("values == (False, 7, 1.5, -2.25, 0.125, -3, 2147483647, 9) and "
                                    "[type(v) for v in values] == [bool, int, float, float, float, int, int, int]"))
                    .cast<bool>());
}
