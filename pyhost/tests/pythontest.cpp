/*
 * Runs Python text against a recording script-API table and compares the calls that arrive there.
 * SetUp starts the interpreter, takes the GIL and calls renew(), which builds the table before the
 * namespace; tests then go through exec, eval and the check functions. Python objects must be
 * dropped while their table is in force and the GIL is held, so that their frees are recorded.
 */
#include "pythontest.h"

#include "interpreter.h"
#include "module.h"
#include "scriptapi.h"

#include <QCoreApplication>

namespace pytest {

void startPython()
{
    // A static local is initialised once per process. If the lambda throws, it stays uninitialised
    // and the next call tries again.
    static const bool started = [] {
        std::string reason;
        // Python takes built-in modules only before it is initialised, so registration comes
        // first.
        if (!pyscript::registerBuiltinModule(&reason))
            throw std::runtime_error(reason);
        pyscript::ensureInterpreter(QCoreApplication::applicationDirPath());
        return true;
    }();
    (void)started;
}

void ScriptTest::SetUp()
{
    startPython();
    gil = std::make_unique<py::gil_scoped_acquire>();
    renew();
}

void ScriptTest::TearDown()
{
    // Clearing the namespace comes before the check, so frees made by dying objects are included.
    // The dict itself must go before the GIL is released.
    dropAll();
    EXPECT_EQ(table->objects().violations(), QStringList());
    ns = py::object();
    gil.reset();
    pyscript::setApi(nullptr);
    table.reset();
}

void ScriptTest::renew()
{
    // There is no table yet when SetUp calls this for the first time.
    if (table) {
        dropAll();
        EXPECT_EQ(table->objects().violations(), QStringList());
        pyscript::setApi(nullptr);
        table.reset();
    }
    table = std::make_unique<pyapi::RecordingTable>();
    pyscript::setApi(table->table());
    ns = py::dict();
    ns["__builtins__"] = py::module_::import("builtins");
    ns["T"] = py::module_::import("Tessark");
}

void ScriptTest::dropAll()
{
    if (ns)
        ns.attr("clear")();
    // Reference counting alone leaves objects in cycles alive; the collector frees those too.
    py::module_::import("gc").attr("collect")();
}

QString ScriptTest::exec(const QString& code)
{
    try {
        py::exec(code.toStdString(), ns);
        return QString();
    } catch (py::error_already_set& error) {
        return QString::fromStdString(py::str(error.type().attr("__name__")));
    }
}

py::object ScriptTest::eval(const QString& expression)
{
    return py::eval(expression.toStdString(), ns);
}

QStringList ScriptTest::calls() const
{
    QStringList texts;
    for (const pyapi::Call& call : table->calls())
        texts << table->describe(call);
    return texts;
}

void ScriptTest::checkReaches(const std::vector<ReachCase>& cases)
{
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.statement);
        clearCalls();
        const QString error = exec(QString::fromUtf8(c.statement));
        // An empty string starts with its terminating zero, so "" selects the branch that expects
        // TypeError and no call.
        if (*c.reachesKorvane) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(calls(), QStringList{QString::fromUtf8(c.reachesKorvane)});
        } else {
            EXPECT_EQ(error, QStringLiteral("TypeError"));
            EXPECT_EQ(calls(), QStringList());
        }
    }
}

void HandedObjectsTest::world()
{
    renew();
    for (const Handed& h : handed)
        ns[h.name] = pyscript::wrapHandle(h.classIndex, table->objects().make(QLatin1String(h.className), false, QLatin1String(h.name)),
                                          false);
    ASSERT_EQ(exec(made), QString());
    // Calls made while preparing the objects must not count towards the row under test.
    clearCalls();
}

void HandedObjectsTest::check(const std::vector<CallCase>& cases)
{
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        world();
        EXPECT_EQ(exec(QString::fromUtf8(c.statement)), QString::fromUtf8(c.error));
        EXPECT_EQ(calls(), c.calls);
    }
}

} // namespace pytest
