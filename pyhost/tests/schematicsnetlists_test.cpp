// Schematics, netlists and rule checks: what the surface rows cannot show —
// which overload a colour given as a QColor or as three ints reaches, keyword
// arguments in any order, defaults that reach Korvane when left out, and the
// lists Korvane makes for the script freed once through their own deleter.
#include "pythontest.h"

#include "module.h"

#include <pybind11/pybind11.h>

#include <QStringList>

using pytest::ScriptTest;
namespace py = pybind11;

namespace {

// Borrowed objects of the classes under test, as Korvane would hand them out.
class SchematicObjects : public ScriptTest {
protected:
    // The base SetUp must run first, because give() needs its table and namespace. Nine objects
    // are handed out, then the script makes pa and tr, so these are numbered 10 and 11. The
    // expected texts below rely on that: pointArray#10 and strans#11. Adding an object here, or
    // changing the order of pa and tr, shifts those numbers.
    void SetUp() override
    {
        ScriptTest::SetUp();
        give("sh", 40, "sheet");
        give("sy", 44, "symbol");
        give("el", 35, "sElement");
        give("d", 13, "drc");
        give("nm", 28, "netListModule");
        give("nl", 26, "netList");
        give("dev", 27, "netListDevice");
        give("x", 18, "extractionModule");
        give("comp", 7, "component");
        ASSERT_EQ(exec(QStringLiteral("pa = T.pointArray(); tr = T.strans()")), QString());
    }

    // Puts an object into the namespace under a name that is also its label, so a recorded call
    // shows "ptr sh" instead of a number. handleClass picks the Python class and className the
    // recorded one, so the two must belong together. The final false leaves ownership with
    // Korvane: dropping the Python name frees nothing.
    void give(const char* name, int handleClass, const char* className)
    {
        ns[name] = pyscript::wrapHandle(handleClass, table->objects().make(QString::fromLatin1(className), false,
                                                                           QString::fromLatin1(name)),
                                        false);
    }
};

} // namespace

TEST_F(SchematicObjects, AColourGivenAsQColorOrAsThreeIntsReachesItsOwnOverload)
{
    // The type of the colour argument selects the slot: addPolyline goes to 1554 with a QColor and
    // to 1555 with three ints. Ints pass through unclamped, so 300 and -1 arrive as they are. A
    // T.point is accepted where a QPoint is expected and arrives as one. The rows with "" must
    // raise TypeError before Korvane is called: two ints fit neither overload, 1.5 is not taken as
    // an int, and None is not taken as a pointArray.
    checkReaches({
        {"sh.addPolyline(pa, T.QColor(1, 2, 3))", "slot 1554 (ptr sh, ptr pointArray#10, QColor #010203)"},
        {"sh.addPolyline(pa, 300, -1, 0)", "slot 1555 (ptr sh, ptr pointArray#10, int 300, int -1, int 0)"},
        {"sh.addText(T.QPoint(1, 2), 7, 8, 9, 'label')", "slot 1561 (ptr sh, QPoint (1,2), int 7, int 8, int 9, QString \"label\")"},
        {"sh.addRect(T.QPoint(), T.point(4, 5), T.QColor(0, 0, 255))", "slot 1566 (ptr sh, QPoint (0,0), QPoint (4,5), QColor #0000ff)"},
        {"sy.addCircle(T.QPoint(), T.QPoint(3, 0), 10, 20, 30)", "slot 1623 (ptr sy, QPoint (0,0), QPoint (3,0), int 10, int 20, int 30)"},
        {"sy.addArc(pa, T.QColor(9, 9, 9))", "slot 1618 (ptr sy, ptr pointArray#10, QColor #090909)"},
        {"el.setColor(T.QColor(1, 2, 3))", "slot 1164 (ptr el, QColor #010203)"},
        {"el.setColor(256, 1000, -5)", "slot 1165 (ptr el, int 256, int 1000, int -5)"},
        {"el.setColor(1, 2)", ""},
        {"sh.addPolyline(pa, 1.5, 2, 3)", ""},
        {"sh.addPolyline(None, T.QColor(1, 2, 3))", ""},
    });
}

TEST_F(SchematicObjects, KeywordsArriveInTheirDeclaredOrderAndDefaultsFillTheRest)
{
    // The recorded arguments keep the declared order however the keywords are written: level=2
    // comes first in the statement but last in the call. Left out, level arrives as 0. A string
    // first argument leads addPlacement to slot 1569, a component to 1570. autoRoute differs from
    // a default: without an argument it reaches slot 1039, with one 1040. Rows with "" cover a
    // missing required name, None for an object, and methods that take no keywords, such as
    // setName.
    checkReaches({
        {"sh.addPlacement('nmos', 'lib', T.QPoint(1, 2), tr)", "slot 1569 (ptr sh, QString \"nmos\", QString \"lib\", QPoint (1,2), ptr strans#11, int 0)"},
        {"sh.addPlacement(level=2, trans=tr, pos=T.QPoint(3, 4), lib='L', name='N')",
         "slot 1569 (ptr sh, QString \"N\", QString \"L\", QPoint (3,4), ptr strans#11, int 2)"},
        {"sh.addPlacement(component=comp, pos=T.QPoint(), trans=tr)", "slot 1570 (ptr sh, ptr comp, QPoint (0,0), ptr strans#11, int 0)"},
        {"sh.addPlacement('nmos', 'lib', T.QPoint(), None)", ""},
        {"comp.getSymbol()", "slot 312 (ptr comp, int 0)"},
        {"comp.setSymbol(pos=3, sheet=sh)", "slot 311 (ptr comp, ptr sh, int 3)"},
        {"comp.setName(name='x')", ""},
        {"T.components.findComponent('inv')", "slot 330 (QString \"inv\", QString \"\")"},
        {"T.components.findComponent(lib='L', name='inv')", "slot 330 (QString \"inv\", QString \"L\")"},
        {"T.components.findComponent(lib='L')", ""},
        {"T.components.newComponent()", "slot 331 (QString \"New Component\", QString \"\")"},
        {"d.addViolation('w', 2, T.QPoint(), T.QPoint(1, 1))", "slot 623 (ptr d, QString \"w\", double 2, QPoint (0,0), QPoint (1,1), int 0, int 0)"},
        {"x.inductanceCalc()", "slot 829 (ptr x, double 1000000)"},
        {"x.inductanceCalc(frequency=50)", "slot 829 (ptr x, double 50)"},
        {"nm.autoRoute()", "slot 1039 (ptr nm)"},
        {"nm.autoRoute(4)", "slot 1040 (ptr nm, int 4)"},
        {"nm.placeDevice(dev, T.QPoint(), tr)", "slot 1044 (ptr nm, ptr dev, QPoint (0,0), ptr strans#11)"},
        {"nm.placeDevice('M1', T.QPoint(), tr)", "slot 1043 (ptr nm, QString \"M1\", QPoint (0,0), ptr strans#11)"},
        {"nm.placeDevice(None, T.QPoint(), tr)", ""},
        {"nm.libraryAdd(name='x')", ""},
    });
}

// Every rule check called with its required arguments only (1, 2, 3, ...):
// the defaults its table declares are what Korvane receives.
TEST_F(SchematicObjects, EveryRuleCheckPassesItsDefaultsWhenLeftOut)
{
    // One row describes a check whose required arguments are all ints, so that both the statement
    // and the expected text can be built from it.
    struct CheckCase {
        const char* check;
        int slot;
        // With 3, the check is called with 1, 2, 3; with 0, it is called with empty parentheses.
        int required;
        // Starts with its own comma and space because it is appended directly to the arguments
        // before it. It is empty when the check has no defaults.
        const char* defaults; // what follows the required arguments in the recorded call
    };
    // The defaults are not uniform, so copying a neighbouring row is risky:
    // minimumDistanceOrOverlap passes true where minimumDimensionOnLayer passes false, and
    // minimumSize passes false and then true. Checks of the active layer take one argument less
    // than their partners for a given layer, as noBoxOnLayer with 1 and noBoxOnActiveLayer with 0.
    const CheckCase cases[] = {
        {"angle90OnLayer", 624, 1, ", bool false"},
        {"angle45OnLayer", 625, 1, ", bool false"},
        {"circleRadiusOnLayer", 626, 3, ""},
        {"dimensionOnLayer", 630, 5, ", bool false"},
        {"exactDimensionOnLayer", 631, 3, ", bool false"},
        {"exactInside", 632, 3, ", int -1, int -1"},
        {"inside", 640, 3, ", int -1, int -1"},
        {"layerCombination", 641, 2, ", int -1, int -1, int -1"},
        {"maximumDimensionOnLayer", 646, 3, ", bool false"},
        {"maximumDistance", 647, 3, ""},
        {"maximumInside", 648, 3, ", int -1, int -1"},
        {"maximumInaccessibilityOnLayer", 649, 2, ", bool false"},
        {"maximumPerimeterOnLayer", 650, 2, ", bool false"},
        {"minimumDimensionOnLayer", 652, 3, ", bool false"},
        {"minimumDistance", 653, 3, ""},
        {"minimumDistanceOrOverlap", 654, 3, ", bool true"},
        {"minimumElementDistance", 655, 2, ", bool false"},
        {"minimumElementDistanceOnActiveLayer", 656, 1, ""},
        {"minimumEnclosure", 657, 3, ""},
        {"minimumInaccessibilityOnLayer", 658, 2, ", bool false"},
        {"minimumInside", 659, 3, ", int -1, int -1"},
        {"minimumInsideOrOutside", 660, 3, ", int -1, int -1"},
        {"minimumNotchOnLayer", 661, 2, ", bool false, bool false"},
        {"minimumEdgeLengthOnLayer", 662, 2, ""},
        {"minimumOverlap", 663, 3, ""},
        {"minimumOverlapDistance", 664, 3, ""},
        {"minimumPerimeterOnLayer", 665, 2, ", bool false"},
        {"minimumSize", 666, 2, ", bool false, bool true"},
        {"noBoxOnLayer", 667, 1, ""},
        {"noBoxOnActiveLayer", 668, 0, ""},
        {"noCircleOnLayer", 669, 1, ""},
        {"noCircleOnActiveLayer", 670, 0, ""},
        {"noElementOnLayer", 671, 1, ""},
        {"noElementOnActiveLayer", 672, 0, ""},
        {"noPathOnLayer", 673, 1, ""},
        {"noPathOnActiveLayer", 674, 0, ""},
        {"noHolesOnLayer", 675, 1, ", bool false"},
        {"noPolygonOnLayer", 676, 1, ""},
        {"noPolygonOnActiveLayer", 677, 0, ""},
        {"noSelfintersectionOnActiveLayer", 678, 0, ""},
        {"noSelfintersectionOnLayer", 679, 1, ""},
        {"noSpikesOnLayer", 680, 1, ", bool false"},
        {"noTextOnLayer", 681, 1, ""},
        {"noTextOnActiveLayer", 682, 0, ""},
        {"noZeroWidthOnLayer", 683, 1, ""},
        {"noZeroWidthOnActiveLayer", 684, 0, ""},
        {"onGrid", 685, 2, ""},
        {"onlyCircleOnLayer", 686, 1, ""},
        {"onlyCircleOnActiveLayer", 687, 0, ""},
        {"onlyRectangleOnActiveLayer", 688, 0, ""},
        {"onlyRectangleOnLayer", 689, 1, ""},
        {"overlappingElements", 690, 1, ""},
        {"overlappingElementsOnActiveLayer", 691, 0, ""},
        {"widthDependentDistance", 702, 3, ", bool false"},
    };
    for (const CheckCase& c : cases) {
        QStringList given, received;
        // The values differ from one another, so arguments passed on in the wrong order would show
        // in the recorded text.
        for (int n = 1; n <= c.required; ++n) {
            given << QString::number(n);
            received << QStringLiteral("int %1").arg(n);
        }
        // For exactInside this gives "d.exactInside(1, 2, 3)", which has to be recorded as "slot
        // 632 (ptr d, int 1, int 2, int 3, int -1, int -1)".
        const QString call = QStringLiteral("d.%1(%2)").arg(QLatin1String(c.check), given.join(QStringLiteral(", ")));
        SCOPED_TRACE(call.toStdString());
        clearCalls();
        ASSERT_EQ(exec(call), QString());
        // The slot fills %1, then the two strings fill %2 and %3 together. Without required
        // arguments the separator is left out as well, so noBoxOnActiveLayer expects "slot 668
        // (ptr d)".
        EXPECT_EQ(calls(), QStringList{QStringLiteral("slot %1 (ptr d%2%3)")
                                           .arg(c.slot)
                                           .arg(received.isEmpty() ? QString() : QStringLiteral(", ") + received.join(QStringLiteral(", ")),
                                                QLatin1String(c.defaults))});
    }
    // The checks whose first parameters are not all ints, by hand.
    checkReaches({
        {"d.densityOnLayer(1, 2, 0.5, 0.75)", "slot 629 (ptr d, int 1, int 2, double 0.5, double 0.75)"},
        {"d.maximumAreaOnLayer(1, 2.5)", "slot 643 (ptr d, int 1, double 2.5, bool false)"},
        {"d.minimumAreaOnLayer(areavalue=4, layer=1)", "slot 651 (ptr d, int 1, double 4, bool false)"},
        {"d.maximumAngleOnLayer(30.5, 2)", "slot 644 (ptr d, double 30.5, int 2, bool false)"},
        {"d.minimumAngleOnLayer(anglevalue=45, layer=3, mergeBefore=True)", "slot 645 (ptr d, double 45, int 3, bool true)"},
        {"d.angle90OnLayer(3, mergeBefore=None)", "slot 624 (ptr d, int 3, bool false)"},
        {"d.minimumPerimeterOnLayer(1, perimetervalue=9)", "slot 665 (ptr d, int 1, int 9, bool false)"},
        {"d.maximumPerimeterOnLayer(1, perimetervalue=9)", ""},
        {"d.circleRadiusOnLayer(1, 2, layer=3)", ""},
    });
}

// Follows an owned result from the call that returns it to its last reference. The free has to
// wait for that reference, happen once and go through the deleter of the result's class.
TEST_F(SchematicObjects, ListsMadeForTheScriptAreFreedOnceThroughTheirOwnDeleter)
{
    struct OwnedCase {
        const char* call;
        const char* className;
        // The slot that frees this class: 1084 for a pointArray, 1595 for a stringList, whichever
        // method returned it.
        int deleter;
    };
    const OwnedCase cases[] = {
        {"el.getPoints()", "pointArray", 1084},
        {"el.getParameterList()", "stringList", 1595},
        {"T.components.getLibs()", "stringList", 1595},
        {"T.components.getComponents('lib')", "stringList", 1595},
        {"T.components.getOaLibs()", "stringList", 1595},
        {"T.components.getOaCellNames('lib')", "stringList", 1595},
        {"nm.getLVSResults()", "stringList", 1595},
        {"nl.getExternalNodes()", "stringList", 1595},
        {"nl.getNodes()", "stringList", 1595},
        {"dev.getConnectionNames()", "stringList", 1595},
    };
    for (const OwnedCase& c : cases) {
        SCOPED_TRACE(c.call);
        // Two names for one object, so that deleting the first leaves a reference behind.
        ASSERT_EQ(exec(QStringLiteral("r = %1; alias = r").arg(QLatin1String(c.call))), QString());
        ASSERT_TRUE(eval(QStringLiteral("isinstance(r, T.%1)").arg(QLatin1String(c.className))).cast<bool>());
        // Removes the call that produced the list, leaving only what the deletions cause.
        clearCalls();
        ASSERT_EQ(exec(QStringLiteral("del r")), QString());
        EXPECT_EQ(calls(), QStringList()) << "still referenced";
        // This drops the last reference. Reference counting frees the object at once, so no
        // garbage collection is needed before looking at the calls.
        ASSERT_EQ(exec(QStringLiteral("del alias")), QString());
        // Has to be fatal, because first() must not be called on an empty list.
        ASSERT_EQ(calls().size(), 1);
        // Only the text up to the # is compared. The rows share one table, so the object's number
        // depends on how many were made before it.
        EXPECT_TRUE(calls().first().startsWith(QStringLiteral("slot %1 (ptr %2#").arg(c.deleter).arg(QLatin1String(c.className))))
            << calls().first().toStdString();
    }
    // Objects Korvane keeps are never freed, and a null result is None.
    clearCalls();
    // Both results are borrowed. After the names are deleted the record holds just the two getter
    // calls and no deleter.
    ASSERT_EQ(exec(QStringLiteral("s = nl.getDevice(0); c = el.getComponent(); del s; del c")), QString());
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 1004 (ptr nl, int 0)"), QStringLiteral("slot 1182 (ptr el)")}));
    // From here getNodes (1001) and getDevice (1004) return null, which covers an owned result and
    // a borrowed one. Both have to become None and not a wrapper around a null pointer.
    table->setResult(1001, static_cast<const void*>(nullptr));
    table->setResult(1004, static_cast<const void*>(nullptr));
    EXPECT_TRUE(eval(QStringLiteral("nl.getNodes() is None and nl.getDevice(3) is None")).cast<bool>());
}
