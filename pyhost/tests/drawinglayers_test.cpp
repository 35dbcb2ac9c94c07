// Drawing fields and layers (drawingField, layer, layers, layerTranslator,
// drawingField3d): which form of an overloaded member a call reaches, what an
// omitted default passes, which handle arguments are refused, which results
// are freed and how often, and where Korvane writes for getView.
#include "pythontest.h"

#include "module.h"
#include "scriptapi.h"

namespace py = pybind11;

namespace {

// The handed objects go under the short names that the scripts use and that recorded calls print,
// so "ptr d" in an expected line is the object the script knows as d. The last argument is Python
// that makes the script's own objects on top of them.
class DrawingAndLayers : public pytest::HandedObjectsTest {
public:
    // Objects the scripts make have no label and show up as class name and number. Eight objects
    // are handed over, so the setup line makes il, sl, sl2 and t as numbers 9 to 12, and the
    // tables below expect intList#9, stringList#10, stringList#11 and layerTranslator#12. Adding a
    // handed object or reordering the setup line shifts these numbers and breaks those rows.
    DrawingAndLayers()
        : HandedObjectsTest(
              {{11, "drawingField", "d"}, {11, "drawingField", "d2"}, {3, "cell", "c"},          {5, "cellList", "cl"},
               {20, "layer", "ly"},       {12, "drawingField3d", "f3"}, {4, "cell3d", "c3"},     {6, "cellList3d", "e3"}},
              QStringLiteral("il = T.intList(); sl = T.stringList(); sl2 = T.stringList(); t = T.layerTranslator()"))
    {
    }
};

} // namespace

// The slot number in the recorded call tells which form was taken: point(10, 20) reaches 479,
// while a T.QPoint or a T.point reaches 480. A row with an empty call list and "TypeError" is a
// call that fits no form, so it must fail before Korvane is entered.
TEST_F(DrawingAndLayers, OverloadsOfTheDrawingFieldTakeTheFirstFormThatConverts)
{
    // A rectangle is recorded as left, top, right, bottom. An empty T.QRect() therefore reads
    // (0,0,-1,-1), and r.set(1, 20, 30, 4) gives (1,4,30,20): 20 ends up as the bottom and 4 as
    // the top. Ints widen to double, so copyArea(1, 2, 2, 3) lands in slot 400, but a float is not
    // narrowed to int, which is why 2.0 in the third place is refused. The two setCell forms also
    // differ in their result: True by name, None by cell.
    check({
        {"point from two ints", "d.point(10, 20)", {"slot 479 (ptr d, int 10, int 20)"}, ""},
        {"point from a QPoint", "d.point(T.QPoint(10, 20))", {"slot 480 (ptr d, QPoint (10,20))"}, ""},
        {"point from a point", "d.point(T.point(-3, 4))", {"slot 480 (ptr d, QPoint (-3,4))"}, ""},
        {"point with a float", "d.point(1.5, 2)", {}, "TypeError"},
        {"point from None", "d.point(None)", {}, "TypeError"},
        {"point from a tuple", "d.point((1, 2))", {}, "TypeError"},
        {"pointRel from two ints", "d.pointRel(1, 2)", {"slot 482 (ptr d, int 1, int 2)"}, ""},
        {"pointRel from a point", "d.pointRel(T.point(1, 2))", {"slot 483 (ptr d, QPoint (1,2))"}, ""},
        {"pointMove from two ints", "d.pointMove(1, 2)", {"slot 486 (ptr d, int 1, int 2)"}, ""},
        {"pointMove from a point", "d.pointMove(T.point(1, 2))", {"slot 487 (ptr d, QPoint (1,2))"}, ""},
        {"p takes ints as floats", "d.p(1, 2)", {"slot 481 (ptr d, double 1, double 2)"}, ""},
        {"copyArea from a rect", "r = T.rect(); r.set(1, 20, 30, 4); d.copyArea(r, 2, 3)",
         {"slot 399 (ptr d, QRect (1,4,30,20), int 2, int 3)"}, ""},
        {"copyArea from a QRect", "d.copyArea(T.QRect(), 2, 3)", {"slot 399 (ptr d, QRect (0,0,-1,-1), int 2, int 3)"}, ""},
        {"copyArea from two floats", "d.copyArea(1.5, 2.5, 2, 3)", {"slot 400 (ptr d, double 1.5, double 2.5, int 2, int 3)"}, ""},
        {"copyArea from two ints as floats", "d.copyArea(1, 2, 2, 3)", {"slot 400 (ptr d, double 1, double 2, int 2, int 3)"}, ""},
        {"copyArea with a float for an int", "d.copyArea(1.5, 2.5, 2.0, 3)", {}, "TypeError"},
        {"copyArea with a missing int", "d.copyArea(T.QRect(), 2)", {}, "TypeError"},
        {"copyArea from a tuple", "d.copyArea((0, 0, 1, 1), 2, 3)", {}, "TypeError"},
        {"scale without arguments", "d.scale()", {"slot 506 (ptr d)"}, ""},
        {"scale by a float", "d.scale(2.5)", {"slot 507 (ptr d, double 2.5)"}, ""},
        {"scale by an int", "d.scale(2)", {"slot 507 (ptr d, double 2)"}, ""},
        {"scale between two points", "d.scale(T.QPoint(0, 0), T.point(10, 10))", {"slot 508 (ptr d, QPoint (0,0), QPoint (10,10))"}, ""},
        {"scale with None for a point", "d.scale(T.QPoint(0, 0), None)", {}, "TypeError"},
        {"setCell by name", "assert d.setCell('top') is True", {"slot 518 (ptr d, QString \"top\")"}, ""},
        {"setCell by name in bytes", "d.setCell(b'top')", {"slot 518 (ptr d, QString \"top\")"}, ""},
        {"setCell by cell", "assert d.setCell(c) is None", {"slot 519 (ptr d, ptr c)"}, ""},
        {"setCell with None", "d.setCell(None)", {}, "TypeError"},
        {"setCell with a cellList", "d.setCell(cl)", {}, "TypeError"},
        {"crossSection without arguments", "d.crossSection()", {"slot 410 (ptr d)"}, ""},
        {"crossSection between two points", "d.crossSection(T.point(1, 2), T.QPoint(3, 4))",
         {"slot 411 (ptr d, QPoint (1,2), QPoint (3,4))"}, ""},
        {"crossSection with one point", "d.crossSection(T.point(1, 2))", {}, "TypeError"},
        {"deleteLayer of one layer", "d.deleteLayer(5)", {"slot 423 (ptr d, int 5)"}, ""},
        {"deleteLayer with two ints", "d.deleteLayer(5, 0)", {"slot 424 (ptr d, int 5, int 0)"}, ""},
        {"deleteLayer with three ints", "d.deleteLayer(1, 2, 3)", {}, "TypeError"},
        {"removeOverlap without arguments", "d.removeOverlap()", {"slot 496 (ptr d)"}, ""},
        {"removeOverlap with an int", "d.removeOverlap(5)", {"slot 497 (ptr d, int 5)"}, ""},
        {"removeOverlap with a float", "d.removeOverlap(5.0)", {}, "TypeError"},
        {"fillSelectedShapes by name", "d.fillSelectedShapes('top')", {"slot 441 (ptr d, QString \"top\", int 0)"}, ""},
        {"fillSelectedShapes by cell", "d.fillSelectedShapes(c)", {"slot 442 (ptr d, ptr c, int 0)"}, ""},
        {"fillSelectedShapes by keywords", "d.fillSelectedShapes(cell=c, align=2)", {"slot 442 (ptr d, ptr c, int 2)"}, ""},
        {"fillSelectedShapes by name keyword", "d.fillSelectedShapes(cellname='top', align=1)",
         {"slot 441 (ptr d, QString \"top\", int 1)"}, ""},
        {"fillSelectedShapes with None", "d.fillSelectedShapes(None)", {}, "TypeError"},
        {"fillSelectedShapes with a float align", "d.fillSelectedShapes(c, align=1.5)", {}, "TypeError"},
    });
}

// An omitted argument still reaches Korvane as a value in the recorded call, so these rows pin
// down the defaults themselves: copyTouching(1, 2, 3) arrives with a fourth int of -1, whereas the
// grid left out of densityFill arrives as 0.
TEST_F(DrawingAndLayers, KeywordMembersPassTheirDefaultsAndRefuseOtherKeywords)
{
    // Keyword names are matched letter for letter. maxwidth and maxLangth are accepted as written
    // here and maxWidth is a TypeError, so renaming a bound parameter changes which scripts run.
    // Members such as coil and cellRef refuse the keywords tried on them. Keywords may come in any
    // order, since they are put back into parameter order before the slot is called.
    check({
        {"copyTouching default", "d.copyTouching(1, 2, 3)", {"slot 402 (ptr d, int 1, int 2, int 3, int -1)"}, ""},
        {"copyTouching all", "d.copyTouching(1, 2, 3, 4)", {"slot 402 (ptr d, int 1, int 2, int 3, int 4)"}, ""},
        {"copyTouching keywords in any order", "d.copyTouching(layerOutA=3, layerB=2, layerA=1)",
         {"slot 402 (ptr d, int 1, int 2, int 3, int -1)"}, ""},
        {"copyOverlapping default", "d.copyOverlapping(1, 2, 3)", {"slot 403 (ptr d, int 1, int 2, int 3, int -1)"}, ""},
        {"copyTouchingOrOverlapping default", "d.copyTouchingOrOverlapping(1, 2, 3)",
         {"slot 404 (ptr d, int 1, int 2, int 3, int -1)"}, ""},
        {"copyDimension default", "d.copyDimension(1, 2, 3, 4, 5)", {"slot 401 (ptr d, int 1, int 2, int 3, int 4, int 5, int -1)"}, ""},
        {"copyDimension keywords as spelt",
         "d.copyDimension(minWidth=1, maxwidth=2, minLength=3, maxLangth=4, layerDest=5, layerSource=6)",
         {"slot 401 (ptr d, int 1, int 2, int 3, int 4, int 5, int 6)"}, ""},
        {"copyDimension with maxWidth", "d.copyDimension(minWidth=1, maxWidth=2, minLength=3, maxLangth=4, layerDest=5)", {},
         "TypeError"},
        {"densityFill default", "d.densityFill(1, 0.25, 2, 3, 4, 5)",
         {"slot 429 (ptr d, int 1, double 0.25, int 2, int 3, int 4, int 5, int 0)"}, ""},
        {"densityFill int density", "d.densityFill(1, 1, 2, 3, 4, 5, grid=7)",
         {"slot 429 (ptr d, int 1, double 1, int 2, int 3, int 4, int 5, int 7)"}, ""},
        {"keyword on a positional member", "d.coil(n=3)", {}, "TypeError"},
        {"keyword on cellRef", "d.cellRef(name='a')", {}, "TypeError"},
    });
}

// A handle argument must be an object of the expected class. None is not turned into a null
// pointer but refused, as is a Python list where an intList or stringList is wanted, and no slot
// is reached in those cases.
TEST_F(DrawingAndLayers, HandleArgumentsPassTheirPointerAndRefuseNoneAndOtherClasses)
{
    // The oaFindCell row passes sl2 before sl so that swapped pointers would show: the call must
    // list stringList#11 and then stringList#10. The mapLayer row uses t again afterwards, which
    // proves that passing the translator does not take it away from the script. The firstCell
    // properties want a list entry, cellList or cellList3d, and refuse a plain cell or cell3d.
    check({
        {"deleteCell", "d.deleteCell(c)", {"slot 416 (ptr d, ptr c)"}, ""},
        {"deleteCell with None", "d.deleteCell(None)", {}, "TypeError"},
        {"deleteLayers", "d.deleteLayers(il)", {"slot 425 (ptr d, ptr intList#9)"}, ""},
        {"deleteLayers with a Python list", "d.deleteLayers([1, 2])", {}, "TypeError"},
        {"extractLayers with None", "d.extractLayers(None)", {}, "TypeError"},
        {"mapLayer keeps the translator", "d.mapLayer(t); t.map(1)",
         {"slot 463 (ptr d, ptr layerTranslator#12)", "slot 879 (ptr layerTranslator#12, int 1)"}, ""},
        {"mapLayer with None", "d.mapLayer(None)", {}, "TypeError"},
        {"separateLayer", "d.separateLayer(d2, 5)", {"slot 544 (ptr d, ptr d2, int 5)"}, ""},
        {"separateLayer with None", "d.separateLayer(None, 5)", {}, "TypeError"},
        {"separateLayer with a cell", "d.separateLayer(c, 5)", {}, "TypeError"},
        {"oaFindCell with two string lists", "d.oaFindCell('a', 'b', 'c', sl2, sl)",
         {"slot 468 (ptr d, QString \"a\", QString \"b\", QString \"c\", ptr stringList#11, ptr stringList#10)"}, ""},
        {"oaFindCell with Python lists", "d.oaFindCell('a', 'b', 'c', [], [])", {}, "TypeError"},
        {"oaGetCellName with None", "d.oaGetCellName('a', 'b', 'c', None, None)", {}, "TypeError"},
        {"currentCell assigned", "d.currentCell = c", {"slot 568 (ptr d, ptr c)"}, ""},
        {"currentCell assigned None", "d.currentCell = None", {}, "TypeError"},
        {"firstCell assigned a cell", "d.firstCell = c", {}, "TypeError"},
        {"firstCell assigned a cellList", "d.firstCell = cl", {"slot 570 (ptr d, ptr cl)"}, ""},
        {"hideUnusedLayers", "T.layers.hideUnusedLayers(d)", {"slot 893 (ptr d)"}, ""},
        {"hideUnusedLayers with None", "T.layers.hideUnusedLayers(None)", {}, "TypeError"},
        {"disableUnusedLayers with a 3-D field", "T.layers.disableUnusedLayers(f3)", {}, "TypeError"},
        {"3-D currentCell assigned", "f3.currentCell = c3", {"slot 620 (ptr f3, ptr c3)"}, ""},
        {"3-D currentCell assigned None", "f3.currentCell = None", {}, "TypeError"},
        {"3-D firstCell assigned a cell3d", "f3.firstCell = c3", {}, "TypeError"},
        {"3-D firstCell assigned an entry", "f3.firstCell = e3", {"slot 622 (ptr f3, ptr e3)"}, ""},
    });
}

// Bool parameters take True, numbers and None, with None and 0 giving false and 2 giving true, but
// a text is a TypeError. Int parameters refuse floats, even a whole one such as 1.0, and double
// parameters accept ints.
TEST_F(DrawingAndLayers, ValuesConvertAsEachParameterAllows)
{
    // Where a row checks a result without setting one, the recording table answers with the slot's
    // own number, so umToDBU(1) gives 562 and displayedLayers reads 907. The value 2**31 is one
    // more than the largest 32-bit int, 2147483647, and must be refused instead of wrapping to a
    // negative number. Rows with unequal arguments, such as setView(2.5, 100, -200) and
    // t.mapLayer(7, 3), would reveal swapped parameters.
    check({
        {"gridauto True", "d.gridauto = True", {"slot 588 (ptr d, bool true)"}, ""},
        {"gridauto None", "d.gridauto = None", {"slot 588 (ptr d, bool false)"}, ""},
        {"gridauto 0", "d.gridauto = 0", {"slot 588 (ptr d, bool false)"}, ""},
        {"gridauto 2", "d.gridauto = 2", {"slot 588 (ptr d, bool true)"}, ""},
        {"gridauto text", "d.gridauto = 'yes'", {}, "TypeError"},
        {"gridX float", "d.gridX = 2.5", {}, "TypeError"},
        {"databaseunits int", "d.databaseunits = 1", {"slot 574 (ptr d, double 1)"}, ""},
        {"deleting a property", "del d.libname", {}, "AttributeError"},
        {"umToDBU int", "assert d.umToDBU(1) == 562", {"slot 562 (ptr d, double 1)"}, ""},
        {"DBUToUu float", "d.DBUToUu(1.5)", {}, "TypeError"},
        {"setView order", "d.setView(2.5, 100, -200)", {"slot 530 (ptr d, double 2.5, int 100, int -200)"}, ""},
        {"int beyond 32 bits", "d.coil(2**31)", {}, "TypeError"},
        {"saveLayer text first", "d.saveLayer('f', 3)", {"slot 539 (ptr d, QString \"f\", int 3)"}, ""},
        {"saveLayer swapped", "d.saveLayer(3, 'f')", {}, "TypeError"},
        {"selectCellref bytes", "d.selectCellref(b'abc')", {"slot 516 (ptr d, QString \"abc\")"}, ""},
        {"argument to a member without parameters", "d.arc(1)", {}, "TypeError"},
        {"no constructor", "T.drawingField()", {}, "TypeError"},
        {"layer colour from ints", "ly.setColor(1, 2, 3)", {"slot 851 (ptr ly, int 1, int 2, int 3)"}, ""},
        {"layer colour from a text", "ly.setColor('#ff0000')", {"slot 852 (ptr ly, QString \"#ff0000\")"}, ""},
        {"layer colour from two ints", "ly.setColor(1, 2)", {}, "TypeError"},
        {"layer colour from a QColor", "ly.setColor(T.QColor(1, 2, 3))", {}, "TypeError"},
        {"layer visible 1", "ly.visible = 1", {"slot 869 (ptr ly, bool true)"}, ""},
        {"layer visible None", "ly.visible = None", {"slot 869 (ptr ly, bool false)"}, ""},
        {"layer visible text", "ly.visible = 'x'", {}, "TypeError"},
        {"layer name int", "ly.name = 5", {}, "TypeError"},
        {"no layer constructor", "T.layer()", {}, "TypeError"},
        {"displayedLayers read", "assert T.layers.displayedLayers == 907", {"slot 907 ()"}, ""},
        {"displayedLayers assigned", "T.layers.displayedLayers = 4", {"slot 908 (int 4)"}, ""},
        {"displayedLayers assigned a float", "T.layers.displayedLayers = 4.5", {}, "TypeError"},
        {"layers keyword", "T.layers.num(n=1)", {}, "TypeError"},
        {"no layers constructor", "T.layers()", {}, "TypeError"},
        {"translator map keyword", "t.map(n=1)", {}, "TypeError"},
        {"translator with an argument", "T.layerTranslator(1)", {}, "TypeError"},
        {"translator mapLayer order", "t.mapLayer(7, 3)", {"slot 880 (ptr layerTranslator#12, int 7, int 3)"}, ""},
        {"3-D zScale int", "f3.zScale = 2", {"slot 618 (ptr f3, double 2)"}, ""},
        {"3-D zScale text", "f3.zScale = '2'", {}, "TypeError"},
        {"3-D showOrigin 0", "f3.showOrigin = 0", {"slot 616 (ptr f3, bool false)"}, ""},
        {"3-D showOrigin None", "f3.showOrigin = None", {"slot 616 (ptr f3, bool false)"}, ""},
        {"3-D booleanSelected beyond 32 bits", "f3.booleanSelected(2**31)", {}, "TypeError"},
        {"3-D booleanSelected float", "f3.booleanSelected(1.0)", {}, "TypeError"},
        {"3-D openFile bytes", "f3.openFile(b'cells')", {"slot 608 (ptr f3, QString \"cells\")"}, ""},
    });
}

// Results that could be taken for a failure or for nothing must still arrive as plain values:
// negative ints stay ints, False stays False, a null QString becomes '' and an empty list becomes
// [], not None.
TEST_F(DrawingAndLayers, ResultsComeBackAsKorvaneGaveThem)
{
    // The world has to exist before the results are set, because setResult works on its table.
    // Each setResult replaces the answer of one slot for the calls that follow.
    world();
    table->setResult(452, -7);
    table->setResult(559, -1);
    table->setResult(879, -3);
    table->setResult(518, false);
    table->setResult(448, QString());
    table->setResult(437, QStringList());
    EXPECT_TRUE(eval(QStringLiteral("d.groupStructure() == -7 and d.unusedLayer(0) == -1 and t.map(2) == -3")).cast<bool>());
    EXPECT_TRUE(eval(QStringLiteral("d.setCell('x') is False and d.getViewMacro() == '' and d.findCellRegExp('.*') == []"))
                    .cast<bool>());
    // The second answer for slot 437 replaces the empty list. It is deliberately out of
    // alphabetical order, so sorting the names on the way to Python would fail the test.
    table->setResult(437, QStringList{QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_TRUE(eval(QStringLiteral("d.findCellRegExp('.*') == ['b', 'a']")).cast<bool>());
}

// Each call is made twice while its slot returns one fixed pointer. That separates the Python
// wrapper, which is new for every call, from Korvane's object, which stays the same and must
// survive the wrappers.
TEST_F(DrawingAndLayers, BorrowedResultsAreNewObjectsOrNoneAndFreeNothing)
{
    struct BorrowCase {
        const char* call;
        int slot;
        const char* resultClass;
    };
    const BorrowCase cases[] = {
        {"d.findCell('x')", 436, "cell"},
        {"d.findTopCell()", 438, "cell"},
        {"d.addCell()", 359, "cellList"},
        {"d.copyLayerToCell(3)", 405, "cell"},
        {"d.scaledCell(c, 2, 3)", 520, "cell"},
        {"d.oaFindCell('a', 'b', 'c', sl, sl)", 468, "cell"},
        {"d.currentCell", 567, "cell"},
        {"d.firstCell", 569, "cellList"},
        {"T.layers.num(1)", 883, "layer"},
        {"T.layers.number(1)", 884, "layer"},
        {"f3.addCell()", 593, "cellList3d"},
        {"f3.currentCell", 619, "cell3d"},
        {"f3.firstCell", 621, "cellList3d"},
    };
    // Every round starts with world() and makes its own kept object, so the count of frees read at
    // the end belongs to this call alone.
    for (const BorrowCase& c : cases) {
        SCOPED_TRACE(c.call);
        world();
        void* kept = table->objects().make(QStringLiteral("kept"), false, QStringLiteral("kept"));
        table->setResult(c.slot, static_cast<const void*>(kept));
        // arg() replaces both %1 markers, so the same expression runs twice and a and b are two
        // results of two calls.
        ASSERT_EQ(exec(QStringLiteral("a = %1; b = %1").arg(QLatin1String(c.call))), QString());
        // Both wrappers hold the same pointer, yet a != b must be true: handles do not compare by
        // the object behind them, so a script can't use == to find out whether two results are the
        // same cell.
        const QString check = QStringLiteral("type(a) is T.%1 and a is not b and a != b and bool(a)");
        EXPECT_TRUE(eval(check.arg(QLatin1String(c.resultClass))).cast<bool>());
        pyscript::HandleView view;
        ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("a")), &view));
        EXPECT_EQ(view.ptr, kept);
        EXPECT_FALSE(view.owned);
        // The two calls that made a and b are dropped from the record, so that whatever is
        // recorded next comes from deleting them.
        clearCalls();
        ASSERT_EQ(exec(QStringLiteral("del a, b")), QString());
        EXPECT_EQ(calls(), QStringList());
        EXPECT_EQ(table->objects().timesFreed(kept), 0);

        // A null pointer from the same slot must become None, not a wrapper around null, so that a
        // script can test the result with "is None".
        table->setResult(c.slot, static_cast<const void*>(nullptr));
        EXPECT_TRUE(eval(QStringLiteral("%1 is None").arg(QLatin1String(c.call))).cast<bool>());
    }
}

// In contrast to the borrowed results, an array from getPoints belongs to the script: the wrapper
// carries a deleter, slot 1084, that runs when the last Python reference goes.
TEST_F(DrawingAndLayers, GetPointsGivesAnArrayOfItsOwnFreedOnce)
{
    world();
    // No result is set for slot 449 here, so each call yields an object of its own. The name keep
    // is a second reference to the first wrapper, not a second wrapper.
    ASSERT_EQ(exec(QStringLiteral("a = d.getPoints(); b = d.getPoints(); keep = a")), QString());
    // The raw pointers are noted while the wrappers are alive, because the counts of frees are
    // looked up by pointer after the Python names are gone.
    pyscript::HandleView first, second;
    ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("a")), &first));
    ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("b")), &second));
    EXPECT_TRUE(eval(QStringLiteral("type(a) is T.pointArray")).cast<bool>());
    EXPECT_NE(first.ptr, second.ptr);
    EXPECT_TRUE(first.owned);
    EXPECT_EQ(pyscript::slotOf(first.deleter), 1084);
    // Removing the name a leaves keep, so nothing may be freed yet. A deleter tied to the name or
    // run too early would show as a count of 1 here.
    ASSERT_EQ(exec(QStringLiteral("del a")), QString());
    EXPECT_EQ(table->objects().timesFreed(first.ptr), 0) << "still referenced by keep";
    ASSERT_EQ(exec(QStringLiteral("del keep, b")), QString());
    EXPECT_EQ(table->objects().timesFreed(first.ptr), 1);
    EXPECT_EQ(table->objects().timesFreed(second.ptr), 1);

    // With a null array the result is None and there is nothing to free, so slot 449 is the one
    // call recorded and the deleter must not be called with null.
    table->setResult(449, static_cast<const void*>(nullptr));
    clearCalls();
    EXPECT_TRUE(eval(QStringLiteral("d.getPoints() is None")).cast<bool>());
    EXPECT_EQ(calls(), QStringList{QStringLiteral("slot 449 (ptr d)")});
}

// A translator is made by the script's own constructor call and owned by its wrapper, with slot
// 877 as the deleter. Lending it to mapLayer must neither pass on that ownership nor add a second
// free.
TEST_F(DrawingAndLayers, ALayerTranslatorFreesItsObjectOnceAndANullOneNothing)
{
    world();
    ASSERT_EQ(exec(QStringLiteral("u = T.layerTranslator(); v = u; d.mapLayer(u)")), QString());
    pyscript::HandleView view;
    ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("u")), &view));
    EXPECT_TRUE(view.owned);
    EXPECT_EQ(pyscript::slotOf(view.deleter), 877);
    ASSERT_EQ(exec(QStringLiteral("del u")), QString());
    EXPECT_EQ(table->objects().timesFreed(view.ptr), 0) << "still referenced by v, and lent to mapLayer only for the call";
    clearCalls();
    // Dropping v removes the last reference. The record was cleared just before, so exactly one
    // call means that the deleter ran and no other slot was touched.
    ASSERT_EQ(exec(QStringLiteral("del v")), QString());
    EXPECT_EQ(table->objects().timesFreed(view.ptr), 1);
    EXPECT_EQ(calls().size(), 1);

    // Slot 876 makes the translator. When it returns null the constructor can't answer None as
    // getPoints does, so the script gets an object that is false in a bool test, and using a
    // member raises RuntimeError before any slot is reached.
    table->setResult(876, static_cast<const void*>(nullptr));
    clearCalls();
    ASSERT_EQ(exec(QStringLiteral("n = T.layerTranslator()")), QString());
    EXPECT_FALSE(eval(QStringLiteral("bool(n)")).cast<bool>());
    EXPECT_EQ(exec(QStringLiteral("n.map(1)")), QStringLiteral("RuntimeError"));
    ASSERT_EQ(exec(QStringLiteral("del n")), QString());
    EXPECT_EQ(calls(), QStringList{QStringLiteral("slot 876 ()")}) << "no member slot and no deleter for a null translator";
}

namespace {

// Korvane's getView: writes a number through each pointer it is given.
void writingGetView(void*, void* first, void* second, void* third)
{
    pyapi::RecordingTable::active().record(447, {static_cast<const void*>(first), static_cast<const void*>(second),
                                                 static_cast<const void*>(third)});
    // None arrives as a null pointer, so each write depends on its pointer being there.
    if (first)
        *static_cast<int*>(first) = 42;
    if (second)
        *static_cast<double*>(second) = 2.5;
    // The write covers two ints. For a T.rect they fall on the first two fields of the QRect, so
    // (7, -8) shows up as its left and top.
    if (third)
        *static_cast<QPoint*>(third) = QPoint(7, -8);
}

} // namespace

// The three parameters are untyped pointers, so the binding has to judge from the Python object
// whether there is room to write. An accepted object must show the written values afterwards, and
// a refused one must not reach Korvane at all.
TEST_F(DrawingAndLayers, GetViewHandsKorvaneOnlyStorageItMayWriteInto)
{
    struct ViewCase {
        const char* name;
        const char* arguments;
        const char* readBack; // what the script reads afterwards, or null when the call is refused
        const char* expected; // its repr()
    };
    // In the row with None for the first two, the boxes i and x are not passed and must still read
    // 0 and 0.0. The refused rows hold handles whose pointer leads to an object of Korvane's,
    // where a written number would damage the object, and plain Python values that offer no
    // storage.
    const ViewCase cases[] = {
        {"number boxes and a point", "i, x, p", "(i.value(), x.value(), p.x(), p.y())", "(42, 2.5, 7, -8)"},
        {"a QPoint, and None for the others", "None, None, q", "(i.value(), x.value(), q.x(), q.y())", "(0, 0.0, 7, -8)"},
        {"a rect is storage too", "i, x, r", "(i.value(), r.left(), r.top())", "(42, 7, -8)"},
        {"a stringList", "i, x, sl", nullptr, nullptr},
        {"the drawing field itself", "d, None, None", nullptr, nullptr},
        {"a layer translator", "None, t, None", nullptr, nullptr},
        {"an int", "1, 2, 3", nullptr, nullptr},
        {"a text", "'a', None, None", nullptr, nullptr},
        {"a colour", "None, None, T.QColor(1, 2, 3)", nullptr, nullptr},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        world();
        // The slot gets a bare address without its type, so the parameters of writingGetView must
        // match those with which the slot is called: the drawing field and then three pointers.
        table->setSlot(447, reinterpret_cast<void*>(&writingGetView));
        ASSERT_EQ(exec(QStringLiteral("i = T.pointerInt(); x = T.pointerDouble(); p = T.point(1, 2); q = T.QPoint(1, 2); "
                                      "r = T.rect()")),
                  QString());
        // A null readBack marks the refused rows, and this one flag then selects both the expected
        // error and the expected number of calls.
        const bool refused = c.readBack == nullptr;
        EXPECT_EQ(exec(QStringLiteral("d.getView(%1)").arg(QLatin1String(c.arguments))),
                  refused ? QStringLiteral("TypeError") : QString());
        EXPECT_EQ(calls().size(), refused ? 0 : 1);
        if (!refused) {
            // The text of repr() is compared, so 2.5 and 0.0 must come back as floats and 42 as an
            // int.
            EXPECT_EQ(eval(QStringLiteral("repr(%1)").arg(QLatin1String(c.readBack))).cast<std::string>(), c.expected);
        }
    }

    // None in all three places is a valid call and passes three nulls, in contrast to the handle
    // parameters above, which refuse None.
    world();
    table->setSlot(447, reinterpret_cast<void*>(&writingGetView));
    ASSERT_EQ(exec(QStringLiteral("d.getView(None, None, None)")), QString());
    EXPECT_EQ(calls(), QStringList{QStringLiteral("slot 447 (ptr null, ptr null, ptr null)")});

    int number = 0;
    double value = 0;
    QPoint point;
    // A capsule hands over its bare pointer. It carries no type or size here, so the caller must
    // see to it that the storage fits what is written: an int, a double and a QPoint in this
    // order. The capsules have no destructor, and the variables stay the test's own.
    ns["c1"] = py::capsule(&number);
    ns["c2"] = py::capsule(&value);
    ns["c3"] = py::capsule(&point);
    ASSERT_EQ(exec(QStringLiteral("d.getView(c1, c2, c3)")), QString());
    EXPECT_EQ(number, 42);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(point, QPoint(7, -8));
}
