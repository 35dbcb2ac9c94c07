// Class element: an element of a cell: what kind of shape it is, its points,
// layer and properties, and the Raith beam data it carries.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 14 to Python by pairing a slot number with a script name and a C++ signature
// that fixes the argument and result types. The slots run from 717 to 793 without a gap, and a
// property takes two in a row. Instance members query or change one element; angle, distance and
// round are static and need none. Points and transformations travel as handles of classes 31 and
// 42, so what getPoints or getTrans returns has the type that setPoints or setTrans takes.
void registerelement(py::module_& m)
{
    // Other classes refer to this one by the number 14, as in Borrowed<14> for thisElement and
    // Obj<14> for inductanceAdd, so the number has to stay the same in all of them.
    Bind<H<14>> c(m);
    c.def<void()>(717, "clearMirrorx");
    c.def<void()>(718, "clearProperties");
    c.def<Borrowed<3>()>(719, "depend");
    c.def<void()>(720, "deselectAll");
    c.def<void()>(721, "deleteSelect");
    c.def<QRect()>(722, "getBoundingBox");
    c.def<int()>(723, "getCap");
    c.def<int()>(724, "getDatatype");
    c.def<QString()>(725, "getName");
    c.def<int()>(726, "getNx");
    c.def<int()>(727, "getNy");
    c.def<Owned<31>()>(728, "getPoints");
    c.def<Owned<31>()>(729, "getSelectedPoints");
    c.def<QString(int)>(730, "getPropertyString");
    // Shares its script name with slot 730; the argument type, int or QString, selects the slot.
    // setPropertyString is split the same way.
    c.def<QString(QString)>(731, "getPropertyString");
    c.def<int()>(732, "getPresentation");
    c.def<Owned<42>()>(733, "getTrans");
    c.def<int()>(734, "getWidth");
    c.def<void()>(735, "invertSelect");
    c.def<bool()>(736, "isBox");
    c.def<bool()>(737, "isCellref");
    c.def<bool()>(738, "isCellrefArray");
    c.def<bool()>(739, "isCircle");
    c.def<bool(void*, void*)>(740, "isCircle");
    c.def<bool(void*, void*)>(741, "isCircleList");
    c.def<bool()>(742, "isPath");
    c.def<bool()>(743, "isPolygon");
    c.def<bool()>(744, "isRaithMBMSPath");
    c.def<bool()>(745, "isText");
    c.def<bool()>(746, "isRectangle");
    c.def<bool()>(747, "isSquare");
    c.def<bool()>(748, "isShape");
    c.def<QPoint()>(749, "maximum");
    // This form returns nothing and takes a pointer, while slot 749 returns a QPoint. The same
    // pair of forms recurs for maximumSelect, minimum and minimumSelect.
    c.def<void(void*)>(750, "maximum");
    c.def<QPoint()>(751, "maximumSelect");
    c.def<void(void*)>(752, "maximumSelect");
    c.def<QPoint()>(753, "minimum");
    c.def<void(void*)>(754, "minimum");
    c.def<QPoint()>(755, "minimumSelect");
    c.def<void(void*)>(756, "minimumSelect");
    c.def<bool(QString, QString)>(757, "replaceText");
    c.def<void(double)>(758, "rotate");
    c.def<void(double)>(759, "scale");
    c.def<void()>(760, "selectAll");
    c.def<void(int)>(761, "selectDatatype");
    c.def<void()>(762, "selectVisible");
    c.def<void(int)>(763, "setCap");
    c.def<void(Obj<3>)>(764, "setCellRef");
    c.def<void(int)>(765, "setDatatype");
    c.def<void(int)>(766, "setDatatypeSelect");
    c.def<void()>(767, "setMirrorx");
    c.def<void(QString)>(768, "setName");
    c.def<void(int)>(769, "setNx");
    c.def<void(int)>(770, "setNy");
    c.def<void(Obj<31>)>(771, "setPoints");
    c.def<void(int)>(772, "setPresentation");
    c.def<void(int, QString)>(773, "setPropertyString");
    c.def<void(QString, QString)>(774, "setPropertyString");
    c.def<void(Obj<42>)>(775, "setTrans");
    c.def<void(int)>(776, "setWidth");
    c.def<void()>(777, "toggleMirrorx");
    c.def<void(int, double, double, double, int, int, int)>(778, "encodeRaithPxxData");
    c.def<void(double)>(779, "setRaithDosis");
    c.def<double()>(780, "getRaithDosis");
    // Overloads with three and two points share a name, so the number of arguments decides: three
    // points reach slot 781, two reach 782. distance follows the same pattern.
    c.defStatic<double(QPoint, QPoint, QPoint)>(781, "angle");
    c.defStatic<double(QPoint, QPoint)>(782, "angle");
    c.defStatic<double(QPoint, QPoint, QPoint)>(783, "distance");
    c.defStatic<double(QPoint, QPoint)>(784, "distance");
    c.defStatic<int(double)>(785, "round");
    c.property<short>(786, 787, "layerNum");
    // The property is a short while getDatatype and setDatatype use int: 40000 fits the methods'
    // signature but lies beyond the 32767 of a 16-bit short.
    c.property<short>(788, 789, "datatype");
    c.property<bool>(790, 791, "select");
    // The seven pointers match the seven arguments of encodeRaithPxxData in order and type: one
    // int, three doubles, three ints. A change to one signature has to be made in the other and in
    // slot 793.
    c.def<bool(int*, double*, double*, double*, int*, int*, int*)>(792, "decodeRaithPxxData");
    // Python numbers are immutable, so results cannot come back through plain number arguments.
    // This form has the signature of slot 792 but goes through defOutValues, under a name of its
    // own.
    c.defOutValues<bool(int*, double*, double*, double*, int*, int*, int*)>(793, "decodeRaithPxxDataList");
}

} // namespace pyscript
