// The slots of class drc.
#include "catalogue.h"

namespace pyapi {

// Fills slots 623 to 716 without a gap; element goes on at 717. Many signatures differ only in the
// number of ints or in a trailing bool, so compare the whole argument list when changing an entry,
// not just its beginning.
void installdrc(RecordingTable& t)
{
    // The two points are passed by value and stand between the double and the two ints.
    t.install<623, void(void*, QString, double, QPoint, QPoint, int, int)>();
    t.install<624, void(void*, int, bool)>();
    t.install<625, void(void*, int, bool)>();
    t.install<626, void(void*, int, int, int)>();
    t.install<627, void(void*)>();
    t.install<628, void(void*)>();
    t.install<629, void(void*, int, int, double, double)>();
    // Five ints and a bool; slot 632 has the same five ints without the bool.
    t.install<630, void(void*, int, int, int, int, int, bool)>();
    t.install<631, void(void*, int, int, int, bool)>();
    t.install<632, void(void*, int, int, int, int, int)>();
    t.install<633, QString(void*)>();
    // Slots 633 to 639 return values. Apart from 633, which takes only the object, each of them
    // also takes an int.
    t.install<634, QString(void*, int)>();
    t.install<635, double(void*, int)>();
    t.install<636, int(void*, int)>();
    t.install<637, int(void*, int)>();
    t.install<638, QPoint(void*, int)>();
    t.install<639, QPoint(void*, int)>();
    t.install<640, void(void*, int, int, int, int, int)>();
    t.install<641, void(void*, int, int, int, int, int)>();
    t.install<642, void(void*, QString)>();
    // Here the int comes before the double, while 644 and 645 have the double first. C++ converts
    // between the two without an error, so a call with swapped arguments would still compile.
    t.install<643, void(void*, int, double, bool)>();
    t.install<644, void(void*, double, int, bool)>();
    t.install<645, void(void*, double, int, bool)>();
    t.install<646, void(void*, int, int, int, bool)>();
    t.install<647, void(void*, int, int, int)>();
    t.install<648, void(void*, int, int, int, int, int)>();
    t.install<649, void(void*, int, int, bool)>();
    t.install<650, void(void*, int, int, bool)>();
    // The int is first again, as in slot 643.
    t.install<651, void(void*, int, double, bool)>();
    t.install<652, void(void*, int, int, int, bool)>();
    t.install<653, void(void*, int, int, int)>();
    t.install<654, void(void*, int, int, int, bool)>();
    t.install<655, void(void*, int, int, bool)>();
    t.install<656, void(void*, int)>();
    t.install<657, void(void*, int, int, int)>();
    t.install<658, void(void*, int, int, bool)>();
    t.install<659, void(void*, int, int, int, int, int)>();
    t.install<660, void(void*, int, int, int, int, int)>();
    // Two bools follow the ints here and in slot 666; the slots around them have one bool or none.
    t.install<661, void(void*, int, int, bool, bool)>();
    t.install<662, void(void*, int, int)>();
    t.install<663, void(void*, int, int, int)>();
    t.install<664, void(void*, int, int, int)>();
    t.install<665, void(void*, int, int, bool)>();
    t.install<666, void(void*, int, int, bool, bool)>();
    // From 667 to 674 a slot that takes an int alternates with one that takes only the object. The
    // pattern ends at 675, which adds a bool.
    t.install<667, void(void*, int)>();
    t.install<668, void(void*)>();
    t.install<669, void(void*, int)>();
    t.install<670, void(void*)>();
    t.install<671, void(void*, int)>();
    t.install<672, void(void*)>();
    t.install<673, void(void*, int)>();
    t.install<674, void(void*)>();
    t.install<675, void(void*, int, bool)>();
    t.install<676, void(void*, int)>();
    t.install<677, void(void*)>();
    t.install<678, void(void*)>();
    t.install<679, void(void*, int)>();
    t.install<680, void(void*, int, bool)>();
    t.install<681, void(void*, int)>();
    t.install<682, void(void*)>();
    t.install<683, void(void*, int)>();
    t.install<684, void(void*)>();
    t.install<685, void(void*, int, int)>();
    t.install<686, void(void*, int)>();
    t.install<687, void(void*)>();
    t.install<688, void(void*)>();
    t.install<689, void(void*, int)>();
    t.install<690, void(void*, int)>();
    t.install<691, void(void*)>();
    t.install<692, void(void*, int)>();
    t.install<693, void(void*, QString)>();
    t.install<694, void(void*)>();
    // Apart from slot 623, this is the only entry here that takes points, again two of them by
    // value.
    t.install<695, void(void*, QPoint, QPoint)>();
    t.install<696, void(void*)>();
    t.install<697, void(void*)>();
    t.install<698, void(void*, bool)>();
    t.install<699, void(void*, bool)>();
    t.install<700, void(void*)>();
    t.install<701, void(void*)>();
    t.install<702, void(void*, int, int, int, bool)>();
    // Slots 703 and 704 return a bool and take nothing but the object.
    t.install<703, bool(void*)>();
    t.install<704, bool(void*)>();
    // The second pointer is another object, whose class the signature does not show.
    t.install<705, void(void*, void*)>();
    t.install<706, void(void*)>();
    // The last ten slots are five pairs, the first returning a value and the second taking it:
    // three pairs with an int, then two with a QString. Slots 707 and 708 are the first pair, 715
    // and 716 the last.
    t.install<707, int(void*)>();
    t.install<708, void(void*, int)>();
    t.install<709, int(void*)>();
    t.install<710, void(void*, int)>();
    t.install<711, int(void*)>();
    t.install<712, void(void*, int)>();
    t.install<713, QString(void*)>();
    t.install<714, void(void*, QString)>();
    t.install<715, QString(void*)>();
    t.install<716, void(void*, QString)>();
}

} // namespace pyapi
