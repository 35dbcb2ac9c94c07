// Class components: Korvane's component libraries, all static.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the library calls on the class itself, so scripts need no instance. findComponent and
// newComponent return the type registered for component.
void registercomponents(py::module_& m)
{
    using py::arg;
    Bind<H<8>> c(m);
    c.defStatic<Borrowed<7>(QString, QString)>(330, "findComponent", arg("name"), arg("lib") = QString());
    // Both arguments are optional; a script that wants only a library must pass it by keyword, as
    // lib.
    c.defStatic<Borrowed<7>(QString, QString)>(331, "newComponent", arg("name") = QStringLiteral("New Component"), arg("lib") = QString());
    c.defStatic<void(QString)>(332, "addLib");
    c.defStatic<void(QString)>(333, "removeLib");
    c.defStatic<Owned<43>()>(334, "getLibs");
    c.defStatic<Owned<43>(QString)>(335, "getComponents");
    c.defStatic<Owned<43>()>(336, "getOaLibs");
    c.defStatic<Owned<43>(QString)>(337, "getOaCellNames");
    c.defStatic<QString(QString)>(338, "getFilename");
    c.defStatic<QString(QString)>(339, "getPath");
}

} // namespace pyscript
