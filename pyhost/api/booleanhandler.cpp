// Class booleanHandler: the boolean-operation tool of a layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the boolean-operation calls with the Python module. Scripts fill the operands A and B
// through the overloaded addA and addB or by layer, run an operation and can fetch a polygon with
// getResultingPolygon. Almost all the operations take no arguments, so they work on state kept in
// the tool between calls; boolOnLayer instead gets its layers and operation as arguments.
void registerbooleanHandler(py::module_& m)
{
    Bind<H<2>> c(m);
    c.def<void(int)>(67, "mergeSelect");
    c.def<void()>(68, "setA");
    c.def<void()>(69, "setB");
    c.def<void()>(70, "aPlusB");
    c.def<void()>(71, "aMinusB");
    c.def<void()>(72, "bMinusA");
    c.def<void()>(73, "aMultiB");
    c.def<void()>(74, "aExorB");
    c.def<void()>(75, "aPlusBDel");
    c.def<void()>(76, "aPlusBDelA");
    c.def<void()>(77, "aPlusBDelB");
    c.def<void()>(78, "aMinusBDel");
    c.def<void()>(79, "bMinusADel");
    c.def<void()>(80, "aMinusBDelA");
    c.def<void()>(81, "aMinusBDelB");
    c.def<void()>(82, "bMinusADelB");
    c.def<void()>(83, "bMinusADelA");
    c.def<void()>(84, "aMultiBDel");
    c.def<void()>(85, "aMultiBDelA");
    c.def<void()>(86, "aMultiBDelB");
    c.def<void()>(87, "aExorBDel");
    c.def<void()>(88, "aExorBDelA");
    c.def<void()>(89, "aExorBDelB");
    c.def<void()>(90, "clear");
    c.def<void()>(91, "performAPlusB");
    c.def<void()>(92, "performAMinusB");
    c.def<void()>(93, "performBMinusA");
    c.def<void()>(94, "performAMultiB");
    c.def<void()>(95, "performAEorB");
    c.def<Owned<31>()>(96, "getResultingPolygon");
    c.def<void()>(97, "setResultToA");
    c.def<void()>(98, "setResultToB");
    // addA and addB are each registered three times, here, for a QRect and for another object
    // type. The type of the argument picks the overload, so the signatures must stay distinct.
    c.def<void(Obj<31>)>(99, "addA");
    c.def<void(Obj<31>)>(100, "addB");
    c.def<void(int)>(101, "addLayerA");
    c.def<void(int)>(102, "addLayerB");
    c.def<void(QRect)>(103, "addA");
    c.def<void(QRect)>(104, "addB");
    c.def<void(Obj<14>)>(105, "addA");
    c.def<void(Obj<14>)>(106, "addB");
    // The last three arguments default to 0, so a script may pass just the three layers and the
    // operation.
    c.def<void(int, int, int, QString, int, int, int)>(107, "boolOnLayer", py::arg("layerA"), py::arg("layerB"),
                                                        py::arg("layerResult"), py::arg("operation"), py::arg("nx") = 0,
                                                        py::arg("ny") = 0, py::arg("border") = 0);
}

} // namespace pyscript
