// Class barcodeModule: the barcode tool of a layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the barcode calls with the Python module. The symbology is chosen by calling one of
// the argument-free setters, not by passing a value, while data and ratio are properties and take
// two numbers each.
void registerbarcodeModule(py::module_& m)
{
    Bind<H<1>> c(m);
    c.def<void(QString)>(52, "addBarcode");
    c.def<void(QPoint, QPoint)>(53, "placeBarcode");
    c.def<void()>(54, "setCode39");
    c.def<void()>(55, "setCode39Mod43");
    c.def<void()>(56, "setCode128");
    c.def<void()>(57, "setCode128A");
    c.def<void()>(58, "setCode128B");
    c.def<void()>(59, "setCode128C");
    c.def<void()>(60, "setDatamatrix");
    c.def<void()>(61, "setQrCode");
    c.def<void()>(62, "setMicroQrCode");
    c.property<QString>(63, 64, "data");
    c.property<double>(65, 66, "ratio");
}

} // namespace pyscript
