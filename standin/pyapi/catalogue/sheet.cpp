// The slots of class sheet.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1549 to 1577, all on an existing pointer. Most return another void*, and as no
// makes argument is passed, none of these results is marked as a new object with its own release.
void installsheet(RecordingTable& t)
{
    t.install<1549, bool(void*, QString)>();
    t.install<1550, void*(void*, QString)>();
    t.install<1551, void*(void*, void*)>();
    t.install<1552, void*(void*, void*)>();
    t.install<1553, void*(void*, QPoint)>();
    // Slots 1554 to 1559 are three pairs that differ in how the colour is passed, as a QColor in
    // the even number and as three ints in the odd one.
    t.install<1554, void*(void*, void*, QColor)>();
    t.install<1555, void*(void*, void*, int, int, int)>();
    t.install<1556, void*(void*, void*, QColor)>();
    t.install<1557, void*(void*, void*, int, int, int)>();
    t.install<1558, void*(void*, void*, QColor)>();
    t.install<1559, void*(void*, void*, int, int, int)>();
    // The QString comes after the colour, so in slot 1561 it follows the three ints.
    t.install<1560, void*(void*, QPoint, QColor, QString)>();
    t.install<1561, void*(void*, QPoint, int, int, int, QString)>();
    t.install<1562, void*(void*, QPoint, QString)>();
    t.install<1563, void*(void*, QPoint, QString)>();
    // The same QColor and three-int pairing, now with two QPoint values in place of the pointer.
    t.install<1564, void*(void*, QPoint, QPoint, QColor)>();
    t.install<1565, void*(void*, QPoint, QPoint, int, int, int)>();
    t.install<1566, void*(void*, QPoint, QPoint, QColor)>();
    t.install<1567, void*(void*, QPoint, QPoint, int, int, int)>();
    t.install<1568, void*(void*, QPoint)>();
    // Names its subject with two strings where slot 1570 passes one void*; the QPoint, void* and
    // int that follow are equal.
    t.install<1569, void*(void*, QString, QString, QPoint, void*, int)>();
    t.install<1570, void*(void*, void*, QPoint, void*, int)>();
    t.install<1571, QString(void*, QString)>();
    t.install<1572, void(void*, void*)>();
    t.install<1573, void*(void*)>();
    t.install<1574, QString(void*)>();
    t.install<1575, void(void*, QString)>();
    t.install<1576, void*(void*)>();
    t.install<1577, void(void*, void*)>();
}

} // namespace pyapi
