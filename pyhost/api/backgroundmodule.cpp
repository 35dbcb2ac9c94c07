// Class backgroundModule: the background-image tool of a layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the background-image calls with the Python module, each line tying a C++ signature and
// a number to the name that scripts use. The signature decides which arguments Python may pass and
// what it gets back. The numbers run without a gap from 15 to 51 and the barcode tool goes on at
// 52, so a call added here cannot simply take the next one.
void registerbackgroundModule(py::module_& m)
{
    Bind<H<0>> c(m);
    c.def<int(QString)>(15, "addBackground");
    // Offset, scale and shear take x and y in one call but are read back one value at a time,
    // through the GetX and GetY calls below, since each returns a single double.
    c.def<void(int, double, double)>(16, "backgroundOffset");
    c.def<void(int, double, double)>(17, "backgroundScale");
    c.def<void(int, double, double)>(18, "backgroundShear");
    c.def<void(int, double)>(19, "backgroundRotate");
    c.def<void(int, QString)>(20, "backgroundName");
    c.def<double(int)>(21, "backgroundOffsetGetX");
    c.def<double(int)>(22, "backgroundOffsetGetY");
    c.def<double(int)>(23, "backgroundScaleGetX");
    c.def<double(int)>(24, "backgroundScaleGetY");
    c.def<double(int)>(25, "backgroundShearGetX");
    c.def<double(int)>(26, "backgroundShearGetY");
    c.def<double(int)>(27, "backgroundRotateGet");
    c.def<void(int, int)>(28, "backgroundTransparency");
    c.def<int(int)>(29, "backgroundTransparencyGet");
    c.def<void()>(30, "clearBackground");
    c.def<void(int, int, int)>(31, "setShapeColor");
    c.def<void(int)>(32, "setShapeColorRange");
    c.def<void(int, int, int)>(33, "setBackgroundColor");
    c.def<void(int)>(34, "setBackgroundColorRange");
    c.def<void(int)>(35, "setIgnorePixel");
    c.def<void(int)>(36, "centerView");
    c.def<void(double)>(37, "setThreshold");
    c.def<void(bool)>(38, "setRisingThreshold");
    c.def<void(int)>(39, "vectorizeThreshold");
    c.def<void(int)>(40, "hide");
    c.def<void(int)>(41, "show");
    c.def<void(int, QString)>(42, "showCell");
    c.def<void()>(43, "hideAll");
    c.def<void()>(44, "showAll");
    c.def<void(QString)>(45, "showAllCell");
    c.def<void(int, double, double)>(46, "setAnchor");
    c.def<void(int)>(47, "setAnchorCenter");
    c.def<void(int)>(48, "setAnchorTopLeft");
    c.def<void(int, int, int)>(49, "setImageAnchor");
    c.def<int(int)>(50, "toFront");
    c.def<void(int)>(51, "vectorizePixel");
}

} // namespace pyscript
