// Class plotData: a plot data set in Korvane, made by a script or by a
// simulation's results.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerplotData(py::module_& m)
{
    Bind<H<30>> c(m);
    c.init<>(1059);
    c.deleter(1060);
    c.def<void(QString, QString)>(1061, "setSource");
    c.def<QString()>(1062, "source");
    c.def<QString()>(1063, "sourceType");
    c.def<void(QString)>(1064, "setPlotTool");
    c.def<QString()>(1065, "plotTool");
    c.def<void(QString)>(1066, "setPortMapping");
    c.def<QString(QString)>(1067, "mappedPort");
    c.def<QString()>(1068, "nodeName");
    c.def<QString()>(1069, "deviceName");
    c.def<QString()>(1070, "portName");
    // Reading and writing data files can keep Korvane busy for long.
    c.defUnlocked<void()>(1071, "readSource");
    c.def<bool()>(1072, "dataRead");
    c.defUnlocked<void(QString, QString, Obj<19>)>(1073, "writeData");
    c.def<int()>(1074, "items");
    c.def<QString(int)>(1075, "itemTitle");
    c.def<QString(int)>(1076, "itemNativeTitle");
    c.def<QString(int)>(1077, "itemUnit");
    c.def<int()>(1078, "findItem");
    c.def<int(QString)>(1079, "findItemTitle");
    c.def<void(QString)>(1080, "setError");
    c.def<Owned<10>(int)>(1081, "itemData");
}

} // namespace pyscript
