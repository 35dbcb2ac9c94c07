// The slots of class layout.
#include "catalogue.h"

namespace pyapi {

// Enters two low-numbered slots, 7 and 9, and then the run from 909 to 986. Nearly every signature
// starts with a void*; slots 983 and 984 do not. Pointers are returned by several slots, but none
// of them carries a makes argument.
void installlayout(RecordingTable& t)
{
    // Header slots.
    t.install<7, void*(void*)>();
    // Slot 8 is not skipped by mistake: installschematic enters it.
    t.install<9, int(void*, QString, QString)>();
    t.install<909, void(void*)>();
    t.install<910, void(void*)>();
    t.install<911, void(void*)>();
    // Has exactly the signature of slot 9, so only the number separates the two.
    t.install<912, int(void*, QString, QString)>();
    // The last argument is a single QString here and a QStringList in slot 914; the rest of the
    // two signatures is equal.
    t.install<913, QString(void*, QString, QString, QString)>();
    t.install<914, QString(void*, QString, QString, QStringList)>();
    t.install<915, int(void*, QString, QString, int)>();
    t.install<916, int(void*, QString, QString, int)>();
    t.install<917, int(void*, QString, int)>();
    // The fourth parameter has the same type as the result, double, while the int comes last.
    // Swapping the two arguments in a call would still compile, because they convert into each
    // other.
    t.install<918, double(void*, QString, QString, double, int)>();
    // Slots 919 to 924 all return a QString and differ in how many strings they take: two for 919,
    // one for 920 and 921, none for 922 to 924.
    t.install<919, QString(void*, QString, QString)>();
    t.install<920, QString(void*, QString)>();
    t.install<921, QString(void*, QString)>();
    t.install<922, QString(void*)>();
    t.install<923, QString(void*)>();
    t.install<924, QString(void*)>();
    t.install<925, void(void*, QString)>();
    t.install<926, void(void*, int, int)>();
    // The int stands before the three strings. Slot 929 takes the same strings without it.
    t.install<927, void(void*, int, QString, QString, QString)>();
    t.install<928, void(void*, QString, void*)>();
    t.install<929, void(void*, QString, QString, QString)>();
    t.install<930, void(void*)>();
    t.install<931, void(void*, QString)>();
    t.install<932, void(void*)>();
    t.install<933, bool(void*, int)>();
    t.install<934, void(void*)>();
    t.install<935, void(void*)>();
    t.install<936, void(void*)>();
    t.install<937, void(void*)>();
    t.install<938, void(void*)>();
    t.install<939, void(void*, QString, bool)>();
    t.install<940, void(void*, QString, bool)>();
    // Slots 941 to 946 share the signature void(void*, bool), so a mixed-up number among these six
    // cannot be noticed from the types.
    t.install<941, void(void*, bool)>();
    t.install<942, void(void*, bool)>();
    t.install<943, void(void*, bool)>();
    t.install<944, void(void*, bool)>();
    t.install<945, void(void*, bool)>();
    t.install<946, void(void*, bool)>();
    t.install<947, void(void*, QString)>();
    t.install<948, bool(void*, QString, QString)>();
    // Takes an int where slot 948 takes its first QString; both return bool.
    t.install<949, bool(void*, int, QString)>();
    t.install<950, void(void*, QString, QString)>();
    t.install<951, void(void*, QString)>();
    t.install<952, void(void*, QString)>();
    t.install<953, void*(void*)>();
    t.install<954, void(void*, QString, QString)>();
    t.install<955, void(void*, int)>();
    t.install<956, void(void*, QString)>();
    t.install<957, void(void*)>();
    t.install<958, void(void*)>();
    t.install<959, void(void*)>();
    t.install<960, QPoint(void*)>();
    t.install<961, void(void*)>();
    t.install<962, void(void*)>();
    t.install<963, void(void*)>();
    t.install<964, void(void*)>();
    // Slots 965 to 978 form seven pairs. The odd number returns a pointer and the even number
    // after it takes one as second argument, for example 965 and 966. Since each pointer is a
    // void*, the pairs look alike to the compiler, and the order of the numbers is what keeps them
    // matched.
    t.install<965, void*(void*)>();
    t.install<966, void(void*, void*)>();
    t.install<967, void*(void*)>();
    t.install<968, void(void*, void*)>();
    t.install<969, void*(void*)>();
    t.install<970, void(void*, void*)>();
    t.install<971, void*(void*)>();
    t.install<972, void(void*, void*)>();
    t.install<973, void*(void*)>();
    t.install<974, void(void*, void*)>();
    t.install<975, void*(void*)>();
    t.install<976, void(void*, void*)>();
    t.install<977, void*(void*)>();
    t.install<978, void(void*, void*)>();
    // Two more pairs in the same order, 979 with 980 and 981 with 982, this time passing a
    // QString.
    t.install<979, QString(void*)>();
    t.install<980, void(void*, QString)>();
    t.install<981, QString(void*)>();
    t.install<982, void(void*, QString)>();
    // This pair has no void* at all: 983 returns a bool and 984 takes one, so the value is not
    // tied to an object passed by the caller.
    t.install<983, bool()>();
    t.install<984, void(bool)>();
    // From here the signatures start with the object pointer again.
    t.install<985, bool(void*)>();
    t.install<986, bool(void*)>();
}

} // namespace pyapi
