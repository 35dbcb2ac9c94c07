/*
 * Turns each member form of a class into one line of text by calling it from Python against a
 * recording table. probeSurface picks the forms of the class, and probeForm makes the arguments,
 * calls the form and writes down its signature, the slots reached, the result and what was freed
 * afterwards. Each form gets a table of its own, installed with setApi before Python objects are
 * made and removed once the row is complete. The caller must have started Python and must hold the
 * interpreter lock, since nothing here does either.
 */
#include "surfaceprobe.h"

#include "classtable.h"
#include "module.h"
#include "recordingtable.h"
#include "scriptapi.h"
#include "surface.h"

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace py = pybind11;
using namespace pyscript;

namespace pyprobe {

namespace {

// Run in a fresh namespace for each form, so that argument can build rects and boxes with short
// expressions. These helpers call the module themselves, which is why probeForm counts the calls
// already made before it calls the form.
const char* const kHelpers = "import Tessark as T\n"
                             "def rect(l, t, r, b):\n"
                             "    x = T.rect(); x.setLeft(l); x.setTop(t); x.setRight(r); x.setBottom(b)\n"
                             "    return x\n"
                             "def box(cls, v):\n"
                             "    b = cls(); b.assign(v)\n"
                             "    return b\n";

// A distinctive argument for parameter i (from 1) of the given kind.
py::object argument(const ValueDesc& value, int i, pyapi::RecordingTable& table, const py::dict& ns)
{
    // Names the object made for a handle or capsule parameter, so that two pointers of one class
    // can be told apart.
    const QString label = QStringLiteral("arg%1").arg(i);
    auto eval = [&ns](const QString& expression) { return py::eval(expression.toStdString(), ns); };
    // Each number depends on both kind and position, so swapped or misconverted arguments show in
    // the row: parameter 2 is 102 as an int, 202 as a short and 302 as an unsigned. Bools can only
    // alternate, with odd positions true.
    switch (value.kind) {
    case ValueKind::Int: return py::int_(100 + i);
    case ValueKind::Short: return py::int_(200 + i);
    case ValueKind::Unsigned: return py::int_(300 + i);
    case ValueKind::Bool: return py::bool_(i % 2 == 1);
    // A quarter has an exact binary form, so the value prints without rounding noise.
    case ValueKind::Double: return py::float_(i + 0.25);
    case ValueKind::String: return py::str(QStringLiteral("s%1").arg(i).toStdString());
    case ValueKind::StringList: return eval(QStringLiteral("['l%1a', 'l%1b']").arg(i));
    // Parameter 2 becomes the point (21, 22), and as a rect it would be (2, 12, 22, 32); no two
    // coordinates are equal, so a swapped pair would show.
    case ValueKind::Point: return eval(QStringLiteral("T.point(%1, %2)").arg(10 * i + 1).arg(10 * i + 2));
    case ValueKind::Rect: return eval(QStringLiteral("rect(%1, %2, %3, %4)").arg(i).arg(i + 10).arg(i + 20).arg(i + 30));
    case ValueKind::Color: return eval(QStringLiteral("T.QColor(%1, %2, %3)").arg(i).arg(2 * i).arg(3 * i));
    case ValueKind::IntBox: return eval(QStringLiteral("box(T.pointerInt, %1)").arg(400 + i));
    case ValueKind::DoubleBox: return eval(QStringLiteral("box(T.pointerDouble, %1.5)").arg(400 + i));
    case ValueKind::Handle:
    case ValueKind::OptionalHandle:
        return wrapHandle(value.handleIndex, table.objects().make(QString::fromUtf8(handleClass(value.handleIndex).name), false, label), false);
    case ValueKind::Capsule: return py::capsule(table.objects().make(QStringLiteral("capsule"), false, label));
    default: return py::none();
    }
}

// The Python signature of `form`: its line of the docstring of the function
// that pybind11 made for it (the `overload`-th of its name).
QString signature(const py::object& function, int overload)
{
    // A default that is an object shows its address, which differs from run to run.
    static const QRegularExpression address(QStringLiteral(" at 0x[0-9a-fA-F]+>"));
    // pybind11 writes one signature line for a single function. For several under one name it
    // writes a general line, then "Overloaded function.", then the numbered signatures.
    const QString doc = QString::fromStdString(py::str(function.attr("__doc__"))).replace(address, QStringLiteral(">"));
    const QStringList lines = doc.split(QLatin1Char('\n'));
    if (!lines.value(1).startsWith(QLatin1String("Overloaded function.")))
        return lines.value(0);
    // pybind11 counts from 1 and the caller from 0, so overload 1 is looked up as "2. ".
    const QString prefix = QStringLiteral("%1. ").arg(overload + 1);
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    // Reached when the docstring has fewer overloads than the surface lists forms; the question
    // mark then makes the row differ from its expectation.
    return QStringLiteral("?");
}

QString describeResult(const py::object& result, const py::object& self)
{
    if (result.is_none())
        return QStringLiteral("None");
    // Must come before the handle check: self is usually a handle too and would otherwise be
    // reported as just another object of its class.
    if (result.is(self))
        return QStringLiteral("self");
    HandleView view;
    // For an owned object the row names the slot of its deleter, so a wrong deleter is visible
    // even before the object is dropped.
    if (inspectHandle(result, &view)) {
        const QString cls = QString::fromUtf8(handleClass(view.classIndex).name);
        return view.owned ? QStringLiteral("%1 owned, deleter %2").arg(cls).arg(slotOf(view.deleter))
                          : QStringLiteral("%1 borrowed").arg(cls);
    }
    const QString type = QString::fromStdString(py::str(result.get_type().attr("__name__")));
    QString text = QString::fromStdString(py::repr(result));
    // These value types are read through their accessors so that the row shows their contents,
    // such as "QPoint (3, 4)".
    if (type == QLatin1String("rect") || type == QLatin1String("QRect"))
        text = QString::fromStdString(py::str(py::eval("lambda r: (r.left(), r.top(), r.right(), r.bottom())")(result)));
    else if (type == QLatin1String("QPoint"))
        text = QString::fromStdString(py::str(py::eval("lambda p: (p.x(), p.y())")(result)));
    else if (type == QLatin1String("QColor"))
        text = QString::fromStdString(py::str(py::eval("lambda c: (c.red(), c.green(), c.blue())")(result)));
    return type + QLatin1Char(' ') + text;
}

// Calls `form` on `self` (or its class) with `args`.
py::object invoke(const MemberForm& form, const py::object& cls, const py::object& self, const py::list& args)
{
    // Covers the ways Python can reach a member: truth test, construction, call, attribute read
    // and attribute write. Setters give None, as an assignment has no value.
    switch (form.kind) {
    case FormKind::Bool: return py::bool_(PyObject_IsTrue(self.ptr()) == 1);
    case FormKind::Create: return cls(*args);
    case FormKind::Method: return self.attr(form.name.c_str())(*args);
    // Called without arguments: the values its slot writes come back as the result.
    case FormKind::OutValues: return self.attr(form.name.c_str())();
    case FormKind::Static: return cls.attr(form.name.c_str())(*args);
    case FormKind::Get: return self.attr(form.name.c_str());
    case FormKind::StaticGet: return cls.attr(form.name.c_str());
    case FormKind::Set: py::setattr(self, form.name.c_str(), args[0]); return py::none();
    // Setting an attribute on a class would normally replace the property; pybind11's metaclass
    // passes the assignment on to the setter of a static property instead.
    case FormKind::StaticSet: py::setattr(cls, form.name.c_str(), args[0]); return py::none();
    default: return py::none();
    }
}

// Describes the calls from index `from` to the end. Callers note the number of calls beforehand
// and pass it here, which singles out those made since.
QString callsText(pyapi::RecordingTable& table, size_t from)
{
    QStringList texts;
    const std::vector<pyapi::Call> calls = table.calls();
    for (size_t i = from; i < calls.size(); ++i)
        texts << table.describe(calls[i]);
    return texts.isEmpty() ? QStringLiteral("no call") : texts.join(QLatin1String("; "));
}

// A 16-bit parameter refuses 32768: what a call with it there gives, or
// nothing for a form without one.
QString refusedShortArgument(const MemberForm& form, const py::object& cls, const py::object& self, py::list args,
                             pyapi::RecordingTable& table)
{
    const auto isShort = [](const ValueDesc& value) { return value.kind == ValueKind::Short; };
    const auto shortParam = std::find_if(form.params.begin(), form.params.end(), isShort);
    // An empty text adds nothing to the row. For an out-values form the parameters are outputs, so
    // there is no argument to replace.
    if (shortParam == form.params.end() || form.kind == FormKind::OutValues)
        return QString();
    args = py::list(args); // a copy, so the first call's arguments stay as they were
    // 32767 is the highest 16-bit value, so 32768 is the first that would wrap to -32768 if it
    // were cut down instead of refused. Only the first short parameter is tried.
    args[size_t(shortParam - form.params.begin())] = py::int_(32768);
    const size_t before = table.calls().size();
    QString outcome;
    try {
        outcome = describeResult(invoke(form, cls, self, args), self);
    } catch (py::error_already_set& error) {
        outcome = QStringLiteral("raises %1").arg(QString::fromStdString(py::str(error.type().attr("__name__"))));
    }
    return QStringLiteral("; 16-bit 32768: %1, %2").arg(outcome, callsText(table, before));
}

QString probeForm(const MemberForm& form, int overload)
{
    // Reserved slots and deleters have no Python member to call, so their rows come from the table
    // entry alone.
    if (form.kind == FormKind::Reserved)
        return QStringLiteral("%1.(reserved) | slots %2-%3").arg(QString::fromStdString(form.className)).arg(form.slot).arg(form.lastSlot);
    if (form.kind == FormKind::Deleter)
        return QStringLiteral("%1.(deleter) | deleter %2").arg(QString::fromStdString(form.className)).arg(form.slot);

    pyapi::RecordingTable table;
    setApi(table.table());
    QString row;
    {
        // The block makes the Python objects die before the checks for wrong and missing frees
        // below, while the table they report to is still installed.
        py::dict ns;
        py::exec(kHelpers, ns);
        const py::object cls = ns["T"].attr(form.className.c_str());
        const int n = handleIndexOf(form.className.c_str());
        // A class without a handle index is a value type, for which a point with known coordinates
        // serves as self.
        const py::object self = n >= 0 ? wrapHandle(n, table.objects().make(QString::fromUtf8(handleClass(n).name), false, QStringLiteral("self")), false)
                                       : py::eval("T.point(3, 4)", ns);
        // The params of an out-values form are what its slot writes, not arguments.
        py::list args;
        if (form.kind != FormKind::OutValues)
            for (size_t i = 0; i < form.params.size(); ++i)
                args.append(argument(form.params[i], int(i) + 1, table, ns));
        // 0xFFFF, so that a 16-bit result reads -1 where a 32-bit one would read 65535.
        if (form.result.kind == ValueKind::Short)
            table.setResult(form.slot, short(-1));

        const bool isProperty = form.kind == FormKind::Get || form.kind == FormKind::Set || form.kind == FormKind::StaticGet ||
                                form.kind == FormKind::StaticSet;
        // The property object is taken from the class dictionary because reading a static property
        // by attribute would run its getter. Its fget or fset carries the docstring with the
        // signature.
        const py::object function = isProperty ? cls.attr("__dict__")[form.name.c_str()].attr(
                                                     form.kind == FormKind::Get || form.kind == FormKind::StaticGet ? "fget" : "fset")
                                               : cls.attr(form.name.c_str());
        const QString python = signature(function, overload);

        // Building the arguments and self may already have called slots; counting from here keeps
        // those out of the row.
        const size_t before = table.calls().size();
        QString host, result;
        size_t afterCall = before;
        try {
            const py::object value = invoke(form, cls, self, args);
            // Taken before the result is described, because describing it can call accessors that
            // are not part of the form.
            host = callsText(table, before);
            // An owned result dies at the end of this try block, after this count, so the call of
            // its deleter is listed under "dropped".
            afterCall = table.calls().size();
            result = describeResult(value, self);
        } catch (py::error_already_set& error) {
            // A form may reach its slot and raise afterwards, so the calls are recorded on this
            // path as well.
            host = callsText(table, before);
            afterCall = table.calls().size();
            result = QStringLiteral("raises %1").arg(QString::fromStdString(py::str(error.type().attr("__name__"))));
        }
        result += refusedShortArgument(form, cls, self, args, table);
        // Arguments that own an object are freed here, and the collector then takes what hangs in
        // reference cycles, so that those frees are on record before the comparison.
        ns.clear();
        args = py::list();
        py::module_::import("gc").attr("collect")();
        if (table.calls().size() > afterCall)
            result += QStringLiteral("; dropped: ") + callsText(table, afterCall);
        // The texts are filled in by a single arg call, so a percent sign inside a signature or
        // result is not taken for a placeholder. A negative slot number, for a form without a
        // slot, prints as "-".
        row = QStringLiteral("%1.%2 | %3 %4 | %5 | %6 | %7")
                  .arg(QString::fromStdString(form.className), QString::fromStdString(form.name), QString::fromUtf8(formKindName(form.kind)),
                       form.slot >= 0 ? QString::number(form.slot) : QStringLiteral("-"), python, host, result);
    }
    // Wrong or missing frees are appended only when there are any, so a form that handles
    // ownership properly has a row without these fields.
    for (const QString& violation : table.objects().violations())
        row += QStringLiteral(" | WRONG FREE: ") + violation;
    for (const QString& leak : table.objects().unfreed())
        row += QStringLiteral(" | NOT FREED: ") + leak;
    // The table is local and about to be destroyed, so the module must not keep using it.
    setApi(nullptr);
    return row;
}

} // namespace

// Gives one line per form in the order of surface(), or an empty text for a class name that has
// none.
QString probeSurface(const char* className)
{
    QString rows;
    // The getter and setter of a property share a name but are separate functions, so each keeps
    // its own count.
    std::map<std::pair<std::string, bool>, int> overloads; // (name, is a setter) -> forms seen
    for (const MemberForm& form : surface()) {
        if (form.className != className)
            continue;
        const bool setter = form.kind == FormKind::Set || form.kind == FormKind::StaticSet;
        // A missing key starts at 0, so two methods of one name get overloads 0 and 1. This
        // matches the docstring only while surface() lists overloads in the order in which they
        // were registered.
        rows += probeForm(form, overloads[{form.name, setter}]++) + QLatin1Char('\n');
    }
    return rows;
}

} // namespace pyprobe
