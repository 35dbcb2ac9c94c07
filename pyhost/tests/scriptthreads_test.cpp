// Threads a script leaves running: they may call Korvane while the run that
// started them lasts, are refused with RuntimeError once it has ended, and an
// owned object they drop then is left to Korvane instead of being freed from
// their thread.
#include "pythontest.h"

#include "module.h"
#include "qtcasters.h"
#include "scriptrun.h"

#include <QFile>
#include <QTemporaryDir>

using pytest::ScriptTest;
namespace py = pybind11;

namespace {

class ScriptThreads : public ScriptTest {};

// Waits (without the interpreter lock) for an event of __main__ that a script thread sets.
bool waitFor(const char* event)
{
    return py::module_::import("__main__").attr(event).attr("wait")(60).cast<bool>();
}

} // namespace

TEST_F(ScriptThreads, RefusesCallsFromAScriptThreadOnceItsRunHasEnded)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("thread.py")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import threading, Tessark\n"
               "called, refused, drop, dropped = (threading.Event() for _ in range(4))\n"
               "refusals = []\n"
               "box = [Tessark.stringList()]\n"
               "def work():\n"
               "    while True:\n"
               "        try:\n"
               "            Tessark.stringList().size()\n"
               "            called.set()\n"
               "        except RuntimeError as error:\n"
               "            refusals.append(str(error))\n"
               "            break\n"
               "    refused.set()\n"
               "    drop.wait()\n"
               "    box.clear()\n"
               "    dropped.set()\n"
               "worker = threading.Thread(target=work, daemon=True)\n"
               "worker.start()\n"
               "print('called during the run:', called.wait(60))\n");
    file.close();

    const pyscript::ScriptOutcome outcome = pyscript::executeScriptFile(file.fileName());
    EXPECT_EQ(outcome.output, QStringLiteral("called during the run: True\n"));
    ASSERT_TRUE(waitFor("refused"));
    const py::module_ main = py::module_::import("__main__");
    EXPECT_EQ(main.attr("refusals").cast<QStringList>(),
              QStringList{QStringLiteral("Korvane cannot be called from this thread: the script run that started it has ended")});

    pyscript::HandleView dropped;
    ASSERT_TRUE(pyscript::inspectHandle(main.attr("box")[py::int_(0)], &dropped));
    main.attr("drop").attr("set")();
    ASSERT_TRUE(waitFor("dropped"));
    EXPECT_EQ(table->objects().timesFreed(dropped.ptr), 0) << "freed from a thread whose run has ended";

    EXPECT_EQ(exec(QStringLiteral("T.stringList().size()")), QString()) << "the thread of the run may still call";
    main.attr("worker").attr("join")(60);
}
