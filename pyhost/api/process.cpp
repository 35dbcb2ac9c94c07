// Class process: processes and platform queries. Every member is static. The
// members that run something and wait for it (a command, Tcl, an external
// tool, a script) run with the interpreter lock released: Korvane may run
// Python meanwhile, on this thread or another.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerprocess(py::module_& m)
{
    Bind<H<32>> c(m);
    c.defStaticUnlocked<int(QString, Obj<43>)>(1116, "execute");
    c.defStaticUnlocked<QString(QString)>(1117, "executeTcl");
    c.defStatic<void(QString, Obj<43>)>(1118, "startDetached");
    c.defStatic<QString(QString)>(1119, "getEnv");
    c.defStatic<int(QString, QString)>(1120, "setEnv");
    c.defStaticUnlocked<bool(QString, QString, Obj<43>, QString)>(1121, "externalTool");
    c.defStatic<QString()>(1122, "toolResult");
    c.defStatic<QString()>(1123, "toolData");
    c.defStatic<QString()>(1124, "trigger");
    c.defStatic<Owned<43>()>(1125, "getCommandlineParameter");
    c.defStatic<bool(QString)>(1126, "isRunning");
    c.defStatic<void(QString)>(1127, "terminate");
    c.defStaticUnlocked<QString(QString)>(1128, "startPythonScript");
    c.defStaticUnlocked<QString(QString, QStringList)>(1129, "startPythonScript");
    c.defStaticUnlocked<QString(QString)>(1130, "startTclScript");
    c.defStatic<bool()>(1131, "isMac");
    c.defStatic<bool()>(1132, "isWindows");
    c.defStatic<bool()>(1133, "isLinux");
    c.defStatic<bool(QString)>(1134, "openBrowser");
}

} // namespace pyscript
