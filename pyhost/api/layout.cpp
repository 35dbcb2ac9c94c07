// Class layout: a layout window. Its modal dialogs and its macro runs keep
// Korvane busy until the user or the macro is done, so they run with the
// interpreter lock released.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 23, mostly in slots 909 to 986, with drawing and executeMacro in the low
// slots 7 and 9. Calls that wait for a user or a macro use defUnlocked, the rest plain def. Other
// Python threads can run during an unlocked call, so shared script state may have changed when it
// returns. The tool properties and drawing lead on to objects of other bound classes.
void registerlayout(py::module_& m)
{
    Bind<H<23>> c(m);
    c.def<void()>(909, "closeDesign");
    c.def<void()>(910, "choose");
    c.def<void()>(911, "chooseImport");
    // Returns an int, not a bool, so a script should compare the number and not test it with "is
    // True".
    c.defUnlocked<int(QString, QString)>(912, "getBool");
    // The argument names are part of the script interface: a call with lable="Name" depends on
    // this exact spelling. With value left out, an empty string is passed.
    c.defUnlocked<QString(QString, QString, QString)>(913, "getText", py::arg("caption"), py::arg("lable"), py::arg("value") = "");
    c.defUnlocked<QString(QString, QString, QStringList)>(914, "getItem");
    c.defUnlocked<int(QString, QString, int)>(915, "getInteger", py::arg("caption"), py::arg("lable"), py::arg("value") = 0);
    // The default is 1 here but 0 in getInteger, which has the same signature.
    c.defUnlocked<int(QString, QString, int)>(916, "getSize", py::arg("caption"), py::arg("lable"), py::arg("value") = 1);
    // There is no caption argument, so the first positional argument is the lable.
    c.defUnlocked<int(QString, int)>(917, "getLayer", py::arg("lable"), py::arg("value") = 0);
    // value comes before digits, so changing digits alone needs its name: getDouble("a", "b",
    // digits=3) keeps value at 0.
    c.defUnlocked<double(QString, QString, double, int)>(918, "getDouble", py::arg("caption"), py::arg("lable"),
                                                         py::arg("value") = 0, py::arg("digits") = 1);
    // filter comes first, so a lone positional string is taken as the filter; a path alone must be
    // passed as path="...".
    c.defUnlocked<QString(QString, QString)>(919, "getOpenFilename", py::arg("filter") = "", py::arg("path") = "");
    c.defUnlocked<QString(QString)>(920, "getSaveFilename", py::arg("filter") = "");
    c.defUnlocked<QString(QString)>(921, "getDirectory", py::arg("path") = "");
    c.def<QString()>(922, "getStatistic");
    c.def<QString()>(923, "getToolbarState");
    c.def<QString()>(924, "getVersion");
    c.def<void(QString)>(925, "hideToolBar");
    c.def<void(int, int)>(926, "addFunctionKey");
    c.def<void(int, QString, QString, QString)>(927, "addMacroKey");
    c.def<void(QString, Obj<43>)>(928, "addMacroMenuEntry");
    c.def<void(QString, QString, QString)>(929, "addMacroToolButton");
    c.def<void()>(930, "updateMacros");
    c.def<void(QString)>(931, "open");
    c.def<void()>(932, "print");
    c.def<bool(int)>(933, "resetShortcut");
    c.def<void()>(934, "save");
    c.def<void()>(935, "saveAs");
    c.def<void()>(936, "screenshot");
    c.def<void()>(937, "setCell");
    c.def<void()>(938, "setCellname");
    c.def<void(QString, bool)>(939, "setMenuEnabled");
    c.def<void(QString, bool)>(940, "setToolbarEnabled");
    c.def<void(bool)>(941, "setSnapToGrid");
    c.def<void(bool)>(942, "setSnapToPoint");
    c.def<void(bool)>(943, "setSnapToMiddle");
    c.def<void(bool)>(944, "setSnapToLine");
    c.def<void(bool)>(945, "setSnapToCenter");
    c.def<void(bool)>(946, "setSnapToIntersection");
    c.def<void(QString)>(947, "setToolbarState");
    c.def<bool(QString, QString)>(948, "setShortcut");
    // The first argument selects the overload: a string reaches slot 948, an int this one.
    // resetShortcut accepts the int form alone.
    c.def<bool(int, QString)>(949, "setShortcut");
    c.def<void(QString, QString)>(950, "showMessage");
    c.def<void(QString)>(951, "showStatus");
    c.def<void(QString)>(952, "showToolBar");
    c.def<Borrowed<46>()>(953, "showTextEditor");
    c.def<void(QString, QString)>(954, "toolBarAdd");
    c.def<void(int)>(955, "setLayerSorting");
    c.def<void(QString)>(956, "saveScreenshot");
    c.def<void()>(957, "group");
    c.def<void()>(958, "deleteActuellCell");
    c.def<void()>(959, "newCell");
    c.def<QPoint()>(960, "getMousePoint");
    // Waits while the macro is paused; holding the lock for that time would stop the other Python
    // threads.
    c.defUnlocked<void()>(961, "macroPause");
    c.def<void()>(962, "trigger3dRenderAll");
    c.def<void()>(963, "trigger3dRenderSelect");
    c.def<void()>(964, "trigger3dRenderAuto");
    // The template number names the class of the tool and must match its registration, for example
    // 18 for extractionTool and 28 for netlistTool.
    c.property<Borrowed<0>>(965, 966, "backgroundTool");
    c.property<Borrowed<1>>(967, 968, "barcodeTool");
    c.property<Borrowed<2>>(969, 970, "booleanTool");
    c.property<Borrowed<13>>(971, 972, "drcTool");
    c.property<Borrowed<18>>(973, 974, "extractionTool");
    c.property<Borrowed<28>>(975, 976, "netlistTool");
    c.property<Borrowed<47>>(977, 978, "view3dTool");
    c.property<QString>(979, 980, "filename");
    c.property<QString>(981, 982, "macroToolbarName");
    // Static, so there is one debug value for the class and not one for each window.
    c.staticProperty<bool>(983, 984, "debug");
    // Read-only, so it takes one slot instead of two. Low slots are spread over several classes:
    // project uses 4 to 6 and point 10 to 15.
    c.propertyReadOnly<Borrowed<11>>(7, "drawing");
    // If the macro runs Python on another thread, that thread needs the interpreter lock; keeping
    // it here while waiting for the macro would block both.
    c.defUnlocked<int(QString, QString)>(9, "executeMacro", py::arg("filename"), py::arg("parameter") = "");
    c.def<bool()>(985, "objectExists");
    c.def<bool()>(986, "objectVisible");
}

} // namespace pyscript
