#include "scriptrun.h"

#include "classtable.h"
#include "interpreter.h"
#include "qtcasters.h"
#include "scriptapi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <set>

namespace py = pybind11;

namespace pyscript {

namespace {

// Run hooks are Korvane's business; a missing table or an empty slot skips them.
template <class Fn>
Fn hook(int slot)
{
    const void* table = api();
    return table ? reinterpret_cast<Fn>(static_cast<const SlotFunction*>(table)[slot]) : nullptr;
}

void callHooksBefore(const QString& scriptPath, void* opaque1, void* opaque2, void* opaque3)
{
    if (auto pathHook = hook<void (*)(QString)>(kRunHookBefore))
        pathHook(scriptPath);
    if (auto opaqueHook = hook<void (*)(void*, void*, void*)>(kRunHookOpaque))
        opaqueHook(opaque1, opaque2, opaque3);
}

void callHooksAfter()
{
    for (int slot : {kRunHookAfterFirst, kRunHookAfterLast})
        if (auto afterHook = hook<void (*)()>(slot))
            afterHook();
}

// Points sys.stdout and sys.stderr at one buffer while alive, so that output
// and errors are captured in the order written.
class CapturedStreams {
public:
    CapturedStreams(py::module_ sys, py::object buffer)
        : m_sys(std::move(sys)), m_stdout(m_sys.attr("stdout")), m_stderr(m_sys.attr("stderr"))
    {
        m_sys.attr("stdout") = buffer;
        m_sys.attr("stderr") = buffer;
    }
    ~CapturedStreams()
    {
        if (PyObject_SetAttrString(m_sys.ptr(), "stdout", m_stdout.ptr()) != 0 ||
            PyObject_SetAttrString(m_sys.ptr(), "stderr", m_stderr.ptr()) != 0)
            PyErr_Clear();
    }
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;

private:
    py::module_ m_sys;
    py::object m_stdout, m_stderr;
};

// As when Python runs a script file, the script's own directory comes first on
// sys.path; the entry made for the previous run is taken out again.
void putScriptDirectoryFirst(const py::module_& sys, const QString& scriptPath)
{
    static QString previous;
    const QString directory = QFileInfo(scriptPath).absoluteDir().canonicalPath();
    try {
        py::object path = sys.attr("path");
        if (!previous.isEmpty() && path.contains(previous))
            path.attr("remove")(previous);
        path.attr("insert")(0, directory);
        previous = directory;
    } catch (const py::error_already_set&) {
        // A script that replaced sys.path with something else keeps it.
    }
}

void executeCode(const QString& text, const QString& scriptPath, const py::dict& ns)
{
    // Compiled under the script's own name, so that tracebacks show its file and lines.
    const py::object code =
        py::module_::import("builtins").attr("compile")(text, scriptPath, "exec", py::arg("dont_inherit") = true);
    PyObject* result = PyEval_EvalCode(code.ptr(), ns.ptr(), ns.ptr());
    if (!result)
        throw py::error_already_set();
    Py_DECREF(result);
}

// A Python int (a bool included) that fits 32 bits; false for anything else.
bool toInt32(py::handle value, int* number)
{
    if (!PyLong_Check(value.ptr()))
        return false;
    int overflow = 0;
    const long long wide = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    if (overflow || wide < INT_MIN || wide > INT_MAX)
        return false;
    *number = int(wide);
    return true;
}

int intAttribute(py::handle object, const char* name)
{
    int number = 0;
    return toInt32(py::getattr(object, name, py::none()), &number) ? number : 0;
}

} // namespace

ScriptOutcome runScript(const QString& appDir, const QString& scriptPath, void* opaque1, void* opaque2, void* opaque3)
{
    ensureInterpreter(appDir);
    addSitePackages();
    callHooksBefore(scriptPath, opaque1, opaque2, opaque3);
    ScriptOutcome outcome = executeScriptFile(scriptPath);
    callHooksAfter();
    return outcome;
}

ScriptOutcome executeScriptFile(const QString& scriptPath)
{
    py::gil_scoped_acquire gil;
    ScriptOutcome outcome;
    try {
        const py::module_ sys = py::module_::import("sys");
        const py::object buffer = py::module_::import("io").attr("StringIO")();
        {
            CapturedStreams captured(sys, buffer);
            const py::dict ns = py::module_::import("__main__").attr("__dict__");
            QFile file(scriptPath);
            QString text;
            if (QFileInfo(scriptPath).isFile() && file.open(QIODevice::ReadOnly)) {
                text = QString::fromUtf8(file.readAll());
                putScriptDirectoryFirst(sys, scriptPath);
            }
            ns["__file__"] = scriptPath;
            try {
                executeCode(text, scriptPath, ns);
            } catch (py::error_already_set& error) {
                if (error.matches(PyExc_SystemExit)) {
                    outcome.exitCode = exitCodeOf(error.value());
                } else {
                    buffer.attr("write")(QStringLiteral("\n") + QString::fromUtf8(error.what()));
                    outcome.exitCode = 1;
                }
            }
        }
        outcome.output = buffer.attr("getvalue")().cast<QString>();
    } catch (const std::exception& error) {
        outcome = {QString::fromUtf8(error.what()), 1};
    }
    return outcome;
}

int exitCodeOf(py::handle systemExit)
{
    try {
        const py::object code = py::hasattr(systemExit, "code") ? py::getattr(systemExit, "code")
                                                                : py::reinterpret_borrow<py::object>(systemExit);
        if (code.is_none())
            return 0;
        int number = 1;
        return toInt32(code, &number) ? number : 1;
    } catch (const py::error_already_set&) {
        return 1;
    }
}

SyntaxCheck checkSourceSyntax(const QString& source, const QString& fileName)
{
    py::gil_scoped_acquire gil;
    SyntaxCheck check;
    try {
        py::module_::import("builtins").attr("compile")(source, fileName.isEmpty() ? QStringLiteral("<editor>") : fileName, "exec");
        check.checked = true;
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_SyntaxError))
            return check;
        const py::object value = error.value();
        check.checked = true;
        check.line = intAttribute(value, "lineno");
        check.column = intAttribute(value, "offset");
        try {
            const py::object message = py::getattr(value, "msg", py::none());
            if (!message.is_none())
                check.message = message.cast<QString>();
        } catch (const std::exception&) {
            check.message.clear();
        }
    } catch (const std::exception&) {
        check.checked = false;
    }
    return check;
}

void addSitePackages()
{
    const QByteArray directory = qgetenv("KORVANE_PYTHON_SITE_PACKAGES");
    if (directory.isEmpty())
        return;
    py::gil_scoped_acquire gil;
    // Processing a site directory runs the import lines of its .pth files; once is enough.
    static std::set<QByteArray> processed;
    if (!processed.insert(directory).second)
        return;
    try {
        PyObject* decoded = PyUnicode_DecodeUTF8(directory.constData(), directory.size(), "strict");
        if (!decoded)
            throw py::error_already_set();
        const py::str sitePath = py::reinterpret_steal<py::str>(decoded);
        const py::module_ sys = py::module_::import("sys");
        const py::object before = py::module_::import("builtins").attr("set")(sys.attr("path"));
        py::module_::import("site").attr("addsitedir")(sitePath);
        py::list kept, added;
        for (py::handle entry : sys.attr("path"))
            (before.contains(entry) ? kept : added).append(entry);
        if (added.empty())
            return;
        // Behind a leading empty entry, as the current directory stays first where one is set.
        const size_t at = !kept.empty() && py::object(kept[0]).equal(py::str("")) ? 1 : 0;
        for (size_t i = 0; i < added.size(); ++i)
            kept.insert(at + i, added[i]);
        sys.attr("path") = kept;
    } catch (const py::error_already_set&) {
        // A directory that Python cannot process leaves sys.path as it was.
    }
}

} // namespace pyscript
