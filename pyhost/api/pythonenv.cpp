// Class pythonEnv: Korvane's Python environment. Every member is static; pip
// and module runs keep Korvane busy, so they run with the interpreter lock
// released.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerpythonEnv(py::module_& m)
{
    Bind<H<34>> c(m);
    c.defStatic<QString()>(1151, "path");
    c.defStatic<QString()>(1152, "pythonExecutable");
    c.defStatic<QString()>(1153, "sitePackagesPath");
    c.defStatic<bool()>(1154, "isExternallyActivated");
    c.defStatic<bool()>(1155, "ensure");
    c.defStatic<bool(QString)>(1156, "isPackageInstalled");
    c.defStaticUnlocked<int(QString)>(1157, "pipInstall");
    c.defStaticUnlocked<int(QString)>(1158, "pipUninstall");
    c.defStaticUnlocked<QString()>(1159, "pipList");
    c.defStaticUnlocked<int(QString)>(1160, "runModule");
    c.defStaticUnlocked<int(QString, QStringList)>(1161, "runModule");
    c.defStatic<QString()>(1162, "lastOutput");
}

} // namespace pyscript
