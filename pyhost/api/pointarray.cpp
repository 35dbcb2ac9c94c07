// Class pointArray: one of Korvane's point arrays, with its corner treatments
// and curve generators.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 31 in slots 1082 to 1115. Scripts can build an array with a constructor or
// get one from the static curve generators, which return an Owned<31>. The corner treatments
// return nothing and act on the array they are called on, whereas BSpline hands back a separate
// result.
void registerpointArray(py::module_& m)
{
    using py::arg;
    Bind<H<31>> c(m);
    c.init<>(1082);
    c.init<int>(1083);
    // Scripts can construct these arrays, so a slot for deleting them is bound along with the two
    // constructors.
    c.deleter(1084);
    c.def<void(double, double, int)>(1085, "addCornerArea", arg("value1"), arg("value2"), arg("angleInt") = 0);
    c.def<void(int, int)>(1086, "attach");
    c.def<void(QPoint)>(1087, "attachPoint");
    c.def<void(QPoint)>(1088, "append");
    c.def<void(QPoint)>(1089, "prepend");
    c.def<QPoint()>(1090, "centerOfGravity");
    c.def<QPoint()>(1091, "center");
    c.def<QPoint()>(1092, "minimum");
    c.def<QPoint()>(1093, "maximum");
    c.def<void()>(1094, "clear");
    // type has no default, so the shortest call has two arguments: chamfer(5.0, 1) passes 0 for
    // angleInt.
    c.def<void(double, int, int)>(1095, "chamfer", arg("value"), arg("type"), arg("angleInt") = 0);
    c.def<void(double, int, int)>(1096, "filletRound", arg("value"), arg("type"), arg("angleInt") = 0);
    c.def<void(double, int, int)>(1097, "filletBezier", arg("value"), arg("type"), arg("angleInt") = 0);
    c.def<void()>(1098, "flip");
    // The index is unsigned, unlike the int index of point and setPoint, so a negative number does
    // not fit this signature.
    c.def<void(unsigned, QPoint)>(1099, "insert");
    c.def<double()>(1100, "length");
    c.def<QPoint(int)>(1101, "point");
    c.def<void(int)>(1102, "resize");
    c.def<void(int, int, int)>(1103, "set");
    c.def<void(int, QPoint)>(1104, "setPoint");
    c.def<int()>(1105, "size");
    c.def<Owned<31>()>(1106, "BSpline");
    c.defStatic<Owned<31>(QPoint, QPoint, QPoint, double)>(1107, "spirale");
    c.defStatic<Owned<31>(QPoint, QPoint, QPoint, int, double)>(1108, "coil");
    c.defStatic<Owned<31>(QPoint, int, double)>(1109, "circle");
    c.defStatic<Owned<31>(QPoint, int, int, double)>(1110, "ellipse");
    // The end point comes before the control point. A positional call in the order start, control,
    // end would swap the last two; the argument names avoid that.
    c.defStatic<Owned<31>(QPoint, QPoint, QPoint, int)>(1111, "bezier2", arg("pstart"), arg("pend"), arg("pbezier"),
                                                         arg("maxDepth") = -2);
    // Both end points come first, then the control points of start and end, in line with bezier2.
    c.defStatic<Owned<31>(QPoint, QPoint, QPoint, QPoint, int)>(1112, "bezier3", arg("pstart"), arg("pend"),
                                                                arg("pbezierstart"), arg("pbezierend"),
                                                                arg("maxDepth") = -2);
    c.def<bool(Obj<31>)>(1113, "__eq__");
    c.def<bool(Obj<31>)>(1114, "__ne__");
    // Python's = merely rebinds a name and cannot be overloaded, so a script has to call this
    // method by name.
    c.def<Self(Obj<31>)>(1115, "__assign__");
}

} // namespace pyscript
