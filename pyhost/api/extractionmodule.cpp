// Class extractionModule: the extraction tool of a layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 18, which a layout hands out as extractionTool. inductanceCalc returns
// nothing; numbers are read separately through inductanceResult.
void registerextractionModule(py::module_& m)
{
    using py::arg;
    Bind<H<18>> c(m);
    c.def<double(Obj<31>, int, int)>(823, "calcResistance");
    c.def<void(QString, QString)>(824, "extractComponent");
    c.def<void()>(825, "removeExtractedDevices");
    c.def<void()>(826, "inductanceAddSelection");
    c.def<void(Obj<14>, int)>(827, "inductanceAdd");
    c.def<void()>(828, "inductanceClear");
    // A call without arguments passes 1000000; the name also allows inductanceCalc(frequency=5e6).
    c.def<void(double)>(829, "inductanceCalc", arg("frequency") = 1000000);
    c.def<double(int, int)>(830, "inductanceResult");
    c.def<void(int)>(831, "setDetailsResistance");
}

} // namespace pyscript
