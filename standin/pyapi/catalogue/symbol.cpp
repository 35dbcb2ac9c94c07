// The slots of class symbol.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1614 to 1630. The drawing signatures match those in installsheet under other
// numbers, and no result is named through makes.
void installsymbol(RecordingTable& t)
{
    // Slots 1614 to 1619 alternate between a QColor and three ints for the colour.
    t.install<1614, void*(void*, void*, QColor)>();
    t.install<1615, void*(void*, void*, int, int, int)>();
    t.install<1616, void*(void*, void*, QColor)>();
    t.install<1617, void*(void*, void*, int, int, int)>();
    t.install<1618, void*(void*, void*, QColor)>();
    t.install<1619, void*(void*, void*, int, int, int)>();
    t.install<1620, void*(void*, QPoint, QColor, QString)>();
    t.install<1621, void*(void*, QPoint, int, int, int, QString)>();
    // Slots 1622 to 1625 repeat that alternation for two QPoint values.
    t.install<1622, void*(void*, QPoint, QPoint, QColor)>();
    t.install<1623, void*(void*, QPoint, QPoint, int, int, int)>();
    t.install<1624, void*(void*, QPoint, QPoint, QColor)>();
    t.install<1625, void*(void*, QPoint, QPoint, int, int, int)>();
    // This slot and 1627 take no colour, only a point and a string, and have one signature between
    // them.
    t.install<1626, void*(void*, QPoint, QString)>();
    t.install<1627, void*(void*, QPoint, QString)>();
    t.install<1628, void(void*, void*)>();
    t.install<1629, void*(void*)>();
    t.install<1630, void(void*, void*)>();
}

} // namespace pyapi
