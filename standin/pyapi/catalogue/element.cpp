// The slots of class element.
#include "catalogue.h"

namespace pyapi {

// Fills slots 717 to 793. Most functions take the object first, but 781 to 785 do not, and the
// last two also take pointers to plain values.
void installelement(RecordingTable& t)
{
    t.install<717, void(void*)>();
    t.install<718, void(void*)>();
    // This returns an object pointer without makes(), unlike slots 728, 729 and 733, which name
    // the class of what they return.
    t.install<719, void*(void*)>();
    t.install<720, void(void*)>();
    t.install<721, void(void*)>();
    t.install<722, QRect(void*)>();
    t.install<723, int(void*)>();
    t.install<724, int(void*)>();
    t.install<725, QString(void*)>();
    t.install<726, int(void*)>();
    t.install<727, int(void*)>();
    // Both this slot and the next return a pointArray, and 733 a strans; the class name is given
    // because the C++ type is void* in each case.
    t.install<728, void*(void*)>(makes(QStringLiteral("pointArray")));
    t.install<729, void*(void*)>(makes(QStringLiteral("pointArray")));
    t.install<730, QString(void*, int)>();
    t.install<731, QString(void*, QString)>();
    t.install<732, int(void*)>();
    t.install<733, void*(void*)>(makes(QStringLiteral("strans")));
    t.install<734, int(void*)>();
    t.install<735, void(void*)>();
    t.install<736, bool(void*)>();
    t.install<737, bool(void*)>();
    t.install<738, bool(void*)>();
    t.install<739, bool(void*)>();
    // Slots 740 and 741 take two more objects after the element itself.
    t.install<740, bool(void*, void*, void*)>();
    t.install<741, bool(void*, void*, void*)>();
    t.install<742, bool(void*)>();
    t.install<743, bool(void*)>();
    t.install<744, bool(void*)>();
    t.install<745, bool(void*)>();
    t.install<746, bool(void*)>();
    t.install<747, bool(void*)>();
    t.install<748, bool(void*)>();
    // Slots 749 to 756 are four pairs with uneven types: the first returns a QPoint by value,
    // while the second takes an object pointer and not a QPoint.
    t.install<749, QPoint(void*)>();
    t.install<750, void(void*, void*)>();
    t.install<751, QPoint(void*)>();
    t.install<752, void(void*, void*)>();
    t.install<753, QPoint(void*)>();
    t.install<754, void(void*, void*)>();
    t.install<755, QPoint(void*)>();
    t.install<756, void(void*, void*)>();
    t.install<757, bool(void*, QString, QString)>();
    t.install<758, void(void*, double)>();
    t.install<759, void(void*, double)>();
    t.install<760, void(void*)>();
    t.install<761, void(void*, int)>();
    t.install<762, void(void*)>();
    t.install<763, void(void*, int)>();
    t.install<764, void(void*, void*)>();
    t.install<765, void(void*, int)>();
    t.install<766, void(void*, int)>();
    t.install<767, void(void*)>();
    t.install<768, void(void*, QString)>();
    t.install<769, void(void*, int)>();
    t.install<770, void(void*, int)>();
    t.install<771, void(void*, void*)>();
    t.install<772, void(void*, int)>();
    t.install<773, void(void*, int, QString)>();
    t.install<774, void(void*, QString, QString)>();
    t.install<775, void(void*, void*)>();
    t.install<776, void(void*, int)>();
    t.install<777, void(void*)>();
    // After the object come an int, three doubles and three ints. Slots 792 and 793 use the same
    // seven types in the same order, but as pointers.
    t.install<778, void(void*, int, double, double, double, int, int, int)>();
    // In this pair the slot that takes the double comes first and the one that returns it second,
    // the reverse of the pairs from 786 on.
    t.install<779, void(void*, double)>();
    t.install<780, double(void*)>();
    // Slots 781 to 785 have no object argument: they work only on the points, or the double,
    // passed in.
    t.install<781, double(QPoint, QPoint, QPoint)>();
    t.install<782, double(QPoint, QPoint)>();
    t.install<783, double(QPoint, QPoint, QPoint)>();
    t.install<784, double(QPoint, QPoint)>();
    t.install<785, int(double)>();
    // The values of slots 786 to 789 are short, not int; the signature must keep that width.
    t.install<786, short(void*)>();
    t.install<787, void(void*, short)>();
    t.install<788, short(void*)>();
    t.install<789, void(void*, short)>();
    t.install<790, bool(void*)>();
    t.install<791, void(void*, bool)>();
    // The pointers let the function write to seven variables of the caller, next to its bool
    // result. Their order matches the arguments of slot 778, so a change there belongs here and in
    // 793 too.
    t.install<792, bool(void*, int*, double*, double*, double*, int*, int*, int*)>();
    t.install<793, bool(void*, int*, double*, double*, double*, int*, int*, int*)>();
}

} // namespace pyapi
