// Class drc: the design-rule checker of a layout window, with its rule checks.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the design-rule checks with the Python module, together with the calls that set up a
// run and read its outcome. The checks return nothing; results are read separately, through the
// report, the indexed getViolation calls and the error properties. Checks with optional arguments
// carry argument names, so scripts can use keywords, while those without names accept positions
// only. The order of layer and limit differs from check to check, so look at each signature before
// calling or changing it.
void registerdrc(py::module_& m)
{
    using py::arg;
    Bind<H<13>> c(m);
    // pybind11 wants a name for each parameter or for none, so a parameter added to a signature
    // here needs its arg as well. Type and status may be left out and are then 0.
    c.def<void(QString, double, QPoint, QPoint, int, int)>(623, "addViolation", arg("name"), arg("value"), arg("p1"), arg("p2"), arg("type") = 0, arg("status") = 0);
    // mergeBefore is false wherever it appears in this list, so merging has to be asked for in
    // each call.
    c.def<void(int, bool)>(624, "angle90OnLayer", arg("layer"), arg("mergeBefore") = false);
    c.def<void(int, bool)>(625, "angle45OnLayer", arg("layer"), arg("mergeBefore") = false);
    // No names are given, so a script must pass these three integers in the right order; a swap
    // cannot be detected by type.
    c.def<void(int, int, int)>(626, "circleRadiusOnLayer");
    c.def<void()>(627, "clearDRC");
    c.def<void()>(628, "clearViolationView");
    c.def<void(int, int, double, double)>(629, "densityOnLayer");
    c.def<void(int, int, int, int, int, bool)>(630, "dimensionOnLayer", arg("lengthMin"), arg("lengthMax"), arg("widthMin"), arg("widthMax"), arg("layer"), arg("mergeBefore") = false);
    c.def<void(int, int, int, bool)>(631, "exactDimensionOnLayer", arg("length"), arg("width"), arg("layer"), arg("mergeBefore") = false);
    // Takes one to three layers to check; those left out arrive as -1. The other inside checks
    // follow the same pattern.
    c.def<void(int, int, int, int, int)>(632, "exactInside", arg("distance"), arg("insideLayer"), arg("layer1"), arg("layer2") = -1, arg("layer3") = -1);
    c.def<QString()>(633, "getReport");
    c.def<QString(int)>(634, "getViolationName");
    c.def<double(int)>(635, "getViolationValue");
    c.def<int(int)>(636, "getViolationStatus");
    c.def<int(int)>(637, "getViolationType");
    c.def<QPoint(int)>(638, "getViolationPoint1");
    c.def<QPoint(int)>(639, "getViolationPoint2");
    c.def<void(int, int, int, int, int)>(640, "inside", arg("distance"), arg("insideLayer"), arg("layer1"), arg("layer2") = -1, arg("layer3") = -1);
    // Needs at least two layers and takes up to five, the missing ones again being -1.
    c.def<void(int, int, int, int, int)>(641, "layerCombination", arg("layer1"), arg("layer2"), arg("layer3") = -1, arg("layer4") = -1, arg("layer5") = -1);
    c.def<void(QString)>(642, "loadViolationList");
    c.def<void(int, double, bool)>(643, "maximumAreaOnLayer", arg("layer"), arg("areavalue"), arg("mergeBefore") = false);
    // The angle comes first and the layer second, the reverse of maximumAreaOnLayer. Python
    // integers are accepted for a double, so swapped whole numbers, such as 3 and 90, pass without
    // an error.
    c.def<void(double, int, bool)>(644, "maximumAngleOnLayer", arg("anglevalue"), arg("layer"), arg("mergeBefore") = false);
    c.def<void(double, int, bool)>(645, "minimumAngleOnLayer", arg("anglevalue"), arg("layer"), arg("mergeBefore") = false);
    c.def<void(int, int, int, bool)>(646, "maximumDimensionOnLayer", arg("length"), arg("width"), arg("layer"), arg("mergeBefore") = false);
    c.def<void(int, int, int)>(647, "maximumDistance");
    c.def<void(int, int, int, int, int)>(648, "maximumInside", arg("distance"), arg("insideLayer"), arg("layer1"), arg("layer2") = -1, arg("layer3") = -1);
    c.def<void(int, int, bool)>(649, "maximumInaccessibilityOnLayer", arg("layer"), arg("inaccessibility"), arg("mergeBefore") = false);
    c.def<void(int, int, bool)>(650, "maximumPerimeterOnLayer", arg("layer"), arg("perimeter"), arg("mergeBefore") = false);
    c.def<void(int, double, bool)>(651, "minimumAreaOnLayer", arg("layer"), arg("areavalue"), arg("mergeBefore") = false);
    c.def<void(int, int, int, bool)>(652, "minimumDimensionOnLayer", arg("length"), arg("width"), arg("layer"), arg("mergeBefore") = false);
    c.def<void(int, int, int)>(653, "minimumDistance");
    // Unlike the mergeBefore flags, this last flag is true when left out.
    c.def<void(int, int, int, bool)>(654, "minimumDistanceOrOverlap", arg("distance"), arg("layer1"), arg("layer2"), arg("mode") = true);
    c.def<void(int, int, bool)>(655, "minimumElementDistance", arg("distance"), arg("layer"), arg("mergeBefore") = false);
    // Takes a single integer and no mergeBefore, so merging cannot be requested in this form.
    c.def<void(int)>(656, "minimumElementDistanceOnActiveLayer");
    c.def<void(int, int, int)>(657, "minimumEnclosure");
    c.def<void(int, int, bool)>(658, "minimumInaccessibilityOnLayer", arg("layer"), arg("inaccessibility"), arg("mergeBefore") = false);
    c.def<void(int, int, int, int, int)>(659, "minimumInside", arg("distance"), arg("insideLayer"), arg("layer1"), arg("layer2") = -1, arg("layer3") = -1);
    c.def<void(int, int, int, int, int)>(660, "minimumInsideOrOutside", arg("distance"), arg("insideLayer"), arg("layer1"), arg("layer2") = -1, arg("layer3") = -1);
    // Two flags in a row: to set testSlots alone, a script has to name it.
    c.def<void(int, int, bool, bool)>(661, "minimumNotchOnLayer", arg("notchsize"), arg("layer"), arg("mergeBefore") = false, arg("testSlots") = false);
    c.def<void(int, int)>(662, "minimumEdgeLengthOnLayer");
    c.def<void(int, int, int)>(663, "minimumOverlap");
    c.def<void(int, int, int)>(664, "minimumOverlapDistance");
    c.def<void(int, int, bool)>(665, "minimumPerimeterOnLayer", arg("layer"), arg("perimetervalue"), arg("mergeBefore") = false);
    // sharpAngles is true by default here but false in noSpikesOnLayer, so the same keyword left
    // out means opposite things in the two checks.
    c.def<void(int, int, bool, bool)>(666, "minimumSize", arg("size"), arg("layer"), arg("mergeBefore") = false, arg("sharpAngles") = true);
    // From here on many checks come in pairs: one takes a layer number, the other has no argument
    // and works on the active layer. The order within a pair varies.
    c.def<void(int)>(667, "noBoxOnLayer");
    c.def<void()>(668, "noBoxOnActiveLayer");
    c.def<void(int)>(669, "noCircleOnLayer");
    c.def<void()>(670, "noCircleOnActiveLayer");
    c.def<void(int)>(671, "noElementOnLayer");
    c.def<void()>(672, "noElementOnActiveLayer");
    c.def<void(int)>(673, "noPathOnLayer");
    c.def<void()>(674, "noPathOnActiveLayer");
    c.def<void(int, bool)>(675, "noHolesOnLayer", arg("layer"), arg("mergeBefore") = false);
    c.def<void(int)>(676, "noPolygonOnLayer");
    c.def<void()>(677, "noPolygonOnActiveLayer");
    c.def<void()>(678, "noSelfintersectionOnActiveLayer");
    c.def<void(int)>(679, "noSelfintersectionOnLayer");
    c.def<void(int, bool)>(680, "noSpikesOnLayer", arg("layer"), arg("sharpAngles") = false);
    c.def<void(int)>(681, "noTextOnLayer");
    c.def<void()>(682, "noTextOnActiveLayer");
    c.def<void(int)>(683, "noZeroWidthOnLayer");
    c.def<void()>(684, "noZeroWidthOnActiveLayer");
    c.def<void(int, int)>(685, "onGrid");
    c.def<void(int)>(686, "onlyCircleOnLayer");
    c.def<void()>(687, "onlyCircleOnActiveLayer");
    c.def<void()>(688, "onlyRectangleOnActiveLayer");
    c.def<void(int)>(689, "onlyRectangleOnLayer");
    c.def<void(int)>(690, "overlappingElements");
    c.def<void()>(691, "overlappingElementsOnActiveLayer");
    c.def<void(int)>(692, "removeNoDrcViolations");
    c.def<void(QString)>(693, "saveViolationList");
    c.def<void()>(694, "setCheckCell");
    c.def<void(QPoint, QPoint)>(695, "setCheckRegion");
    c.def<void()>(696, "setCheckView");
    c.def<void()>(697, "setErrorLayerToActiveLayer");
    // The two output switches are set by methods and read back by isCheckedList and
    // isCheckedGraphical, not through properties.
    c.def<void(bool)>(698, "setList");
    c.def<void(bool)>(699, "setGraphical");
    c.def<void()>(700, "setRegionMode");
    c.def<void()>(701, "showReport");
    c.def<void(int, int, int, bool)>(702, "widthDependentDistance", arg("distance"), arg("width"), arg("layer"), arg("mergeBefore") = false);
    c.def<bool()>(703, "isCheckedList");
    c.def<bool()>(704, "isCheckedGraphical");
    // Takes the same object type that the boolean tool returns from getResultingPolygon.
    c.def<void(Obj<31>)>(705, "addViolationGraphical");
    c.def<void()>(706, "maximizeViolationView");
    c.property<int>(707, 708, "errorLayer");
    c.property<int>(709, 710, "errorCount");
    c.property<int>(711, 712, "error");
    c.property<QString>(713, 714, "ruleName");
    c.property<QString>(715, 716, "result");
}

} // namespace pyscript
