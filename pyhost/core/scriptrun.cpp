#include "scriptrun.h"

#include "classtable.h"
#include "interpreter.h"
#include "qtcasters.h"
#include "scriptapi.h"
#include "scriptthreads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <memory>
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

// While alive, the script reads an empty standard input (input() raises
// EOFError at once instead of waiting for Korvane's terminal or pipe), and
// sys.stdout and sys.stderr write to one buffer, so that output and errors
// are captured in the order written.
class RunStreams {
public:
    RunStreams(py::module_ sys, const py::object& buffer)
        : m_sys(std::move(sys)), m_stdin(m_sys.attr("stdin")), m_stdout(m_sys.attr("stdout")), m_stderr(m_sys.attr("stderr"))
    {
        m_sys.attr("stdin") = py::module_::import("io").attr("StringIO")();
        m_sys.attr("stdout") = buffer;
        m_sys.attr("stderr") = buffer;
    }
    ~RunStreams()
    {
        if (PyObject_SetAttrString(m_sys.ptr(), "stdin", m_stdin.ptr()) != 0 ||
            PyObject_SetAttrString(m_sys.ptr(), "stdout", m_stdout.ptr()) != 0 ||
            PyObject_SetAttrString(m_sys.ptr(), "stderr", m_stderr.ptr()) != 0)
            PyErr_Clear();
    }
    RunStreams(const RunStreams&) = delete;
    RunStreams& operator=(const RunStreams&) = delete;

private:
    py::module_ m_sys;
    py::object m_stdin, m_stdout, m_stderr;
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

// The script file's bytes, or false with the reason. Only a regular file is
// read: a FIFO or a device could block the run or never end.
bool readScript(const QString& scriptPath, QByteArray* source, QString* reason)
{
    const QFileInfo info(scriptPath);
    if (info.isDir()) {
        *reason = QStringLiteral("Is a directory");
        return false;
    }
    if (info.exists() && !info.isFile()) {
        *reason = QStringLiteral("not a regular file");
        return false;
    }
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    *source = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

void executeCode(const QByteArray& source, const QString& scriptPath, const py::dict& ns)
{
    // Compiled from the bytes under the script's own name: Python applies a
    // coding line or byte-order mark as for a script file, and its tracebacks
    // show the file and its lines.
    const py::object code = py::module_::import("builtins")
                                .attr("compile")(py::bytes(source.constData(), size_t(source.size())), scriptPath, "exec",
                                                 py::arg("dont_inherit") = true);
    PyObject* result = PyEval_EvalCode(code.ptr(), ns.ptr(), ns.ptr());
    if (!result)
        throw py::error_already_set();
    Py_DECREF(result);
}

// What Python prints for an uncaught exception: its traceback, chained causes
// and source lines included, written to `errors` whatever the script made of
// sys.stderr.
void writeTraceback(const py::module_& sys, const py::object& errors, const py::error_already_set& error)
{
    sys.attr("stderr") = errors;
    PyErr_Display(error.type().ptr(), error.value().ptr(), error.trace().ptr());
    PyErr_Clear();
}

// What Python prints when a script ends with a SystemExit whose code is
// neither None nor an int: the code's str() on a line of its own.
void writeExitMessage(const py::object& errors, py::handle systemExit)
{
    try {
        const py::object code = py::getattr(systemExit, "code", py::reinterpret_borrow<py::object>(systemExit));
        if (code.is_none() || PyLong_Check(code.ptr()))
            return;
        errors.attr("write")(py::str(code));
        errors.attr("write")("\n");
    } catch (const py::error_already_set&) {
        // A code whose text cannot be had prints nothing; the exit code stays 1.
    }
}

// Runs the script file in the persistent namespace of __main__ and gives its
// exit code; what Python would print about a failure goes to `errors`.
int runInMain(const QString& scriptPath, const py::module_& sys, const py::object& errors)
{
    QByteArray source;
    QString reason;
    if (!readScript(scriptPath, &source, &reason)) {
        errors.attr("write")(QStringLiteral("can't open file '%1': %2\n").arg(scriptPath, reason));
        return 1;
    }
    putScriptDirectoryFirst(sys, scriptPath);
    const py::dict ns = py::module_::import("__main__").attr("__dict__");
    ns["__file__"] = scriptPath;
    try {
        executeCode(source, scriptPath, ns);
        return 0;
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_SystemExit)) {
            writeTraceback(sys, errors, error);
            return 1;
        }
        writeExitMessage(errors, error.value());
        return exitCodeOf(error.value());
    }
}

// Python text as a QString with every lone surrogate (an undecodable byte of
// a file name, for one) replaced by U+FFFD, so that the rest survives.
QString displayText(py::handle text)
{
    const Py_ssize_t length = PyUnicode_GetLength(text.ptr());
    if (length < 0)
        throw py::error_already_set();
    const std::unique_ptr<Py_UCS4, void (*)(void*)> chars(PyUnicode_AsUCS4Copy(text.ptr()), PyMem_Free);
    if (!chars)
        throw py::error_already_set();
    for (Py_ssize_t i = 0; i < length; ++i)
        if (chars.get()[i] >= 0xD800 && chars.get()[i] <= 0xDFFF)
            chars.get()[i] = 0xFFFD;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.get()), qsizetype(length));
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
    const ScriptRunScope run;
    ScriptOutcome outcome;
    try {
        const py::module_ sys = py::module_::import("sys");
        const py::object buffer = py::module_::import("io").attr("StringIO")();
        {
            RunStreams streams(sys, buffer);
            outcome.exitCode = runInMain(scriptPath, sys, buffer);
        }
        outcome.output = displayText(buffer.attr("getvalue")());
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
