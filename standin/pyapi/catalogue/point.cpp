// The slots of class point: its distance functions.
#include "catalogue.h"

namespace pyapi {

void installpoint(RecordingTable& t)
{
    t.install<10, double(QPoint)>();
    t.install<11, double(QPoint, QPoint)>();
    t.install<12, double(QPoint, QPoint, QPoint)>();
    t.install<13, double(QPoint, QPoint, QPoint)>();
    t.install<14, int(QPoint, QPoint)>();
}

} // namespace pyapi
