// Class point: a QPoint with arithmetic, comparison and Korvane's distance functions.
#include "binding.h"
#include "registration.h"

namespace pyscript {

namespace {

// Sums and differences wrap around in 32 bits, as Korvane's integer coordinates do.
int wrapped(qint64 value)
{
    // The cast to quint32 keeps the low 32 bits: 2147483647 + 1 arrives as 2147483648 and leaves
    // as -2147483648.
    return static_cast<int>(static_cast<quint32>(value));
}

} // namespace

// Binds PyPoint itself instead of a numbered handle. Construction, set, comparison, sums and text
// are computed by the lambdas here, while the length and distance functions go through slots 10 to
// 15.
void registerpoint(py::module_& m)
{
    Bind<PyPoint> c(m);
    c.cls()
        .def(py::init<>())
        .def(py::init<int, int>())
        .def(py::init([](const QPoint& other) { return PyPoint(other); }))
        .def("set", [](PyPoint& p, int x, int y) { p = PyPoint(x, y); });
    c.def<double()>(10, "length");
    c.def<double(QPoint)>(11, "distanceTo");
    c.def<double(QPoint, QPoint)>(12, "distanceToLine");
    c.def<double(QPoint, QPoint)>(13, "distanceToLineAbs");
    c.def<int(QPoint)>(14, "manhattanDistanceTo");
    c.cls()
        .def("__eq__", [](const PyPoint& p, const QPoint& other) { return p == other; })
        .def("__ne__", [](const PyPoint& p, const QPoint& other) { return p != other; })
        .def("__add__",
             [](const PyPoint& p, const QPoint& other) {
                 // Widening the first operand makes the whole addition 64-bit. Added as plain
                 // ints, large coordinates would overflow, which is undefined in C++, before
                 // wrapped could act.
                 return PyPoint(wrapped(qint64(p.x()) + other.x()), wrapped(qint64(p.y()) + other.y()));
             })
        .def("__sub__",
             [](const PyPoint& p, const QPoint& other) {
                 // Widened for the same reason as the sum: -2147483648 - 1 becomes 2147483647.
                 return PyPoint(wrapped(qint64(p.x()) - other.x()), wrapped(qint64(p.y()) - other.y()));
             })
        .def("__repr__", [](const PyPoint& p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); });
}

} // namespace pyscript
