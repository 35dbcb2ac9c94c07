// Korvane's side of the script-API table: the C++ signature of each slot, as
// Korvane declares its functions. A method's function takes the object first.
// Slots not listed yet stay empty.
#include "recordingtable.h"

namespace pyapi {

void RecordingTable::installCatalogue()
{
    // Run hooks.
    install<0, void(void*, void*, void*)>();
    install<1, void()>();
    install<2, void(QString)>();
    install<3, void()>();

    // point's distance functions.
    install<10, double(QPoint)>();
    install<11, double(QPoint, QPoint)>();
    install<12, double(QPoint, QPoint, QPoint)>();
    install<13, double(QPoint, QPoint, QPoint)>();
    install<14, int(QPoint, QPoint)>();

    // doubleList.
    install<343, void*()>(makes(QStringLiteral("doubleList")));
    install<344, void(void*)>(frees(QStringLiteral("doubleList")));
    install<345, void(void*, double)>();
    install<346, double(void*, int)>();
    install<347, void(void*)>();
    install<348, bool(void*, double)>();
    install<349, void(void*, int, double)>();
    install<350, int(void*, double, int)>();
    install<351, void(void*, double)>();
    install<352, void(void*, double)>();
    install<353, void(void*, int)>();
    install<354, int(void*)>();
    install<355, void(void*, int, double)>();
    install<356, void(void*, int, int)>();

    // intList.
    install<832, void*()>(makes(QStringLiteral("intList")));
    install<833, void(void*)>(frees(QStringLiteral("intList")));
    install<834, void(void*, int)>();
    install<835, int(void*, int)>();
    install<836, void(void*)>();
    install<837, bool(void*, int)>();
    install<838, void(void*, int, int)>();
    install<839, int(void*, int, int)>();
    install<840, void(void*, int)>();
    install<841, void(void*, int)>();
    install<842, void(void*, int)>();
    install<843, int(void*)>();
    install<844, void(void*, int, int)>();
    install<845, void(void*, int, int)>();

    // pointArray.
    install<1082, void*()>(makes(QStringLiteral("pointArray")));
    install<1083, void*(int)>(makes(QStringLiteral("pointArray")));
    install<1084, void(void*)>(frees(QStringLiteral("pointArray")));
    install<1085, void(void*, double, double, int)>();
    install<1086, void(void*, int, int)>();
    install<1087, void(void*, QPoint)>();
    install<1088, void(void*, QPoint)>();
    install<1089, void(void*, QPoint)>();
    install<1090, QPoint(void*)>();
    install<1091, QPoint(void*)>();
    install<1092, QPoint(void*)>();
    install<1093, QPoint(void*)>();
    install<1094, void(void*)>();
    install<1095, void(void*, double, int, int)>();
    install<1096, void(void*, double, int, int)>();
    install<1097, void(void*, double, int, int)>();
    install<1098, void(void*)>();
    install<1099, void(void*, unsigned, QPoint)>();
    install<1100, double(void*)>();
    install<1101, QPoint(void*, int)>();
    install<1102, void(void*, int)>();
    install<1103, void(void*, int, int, int)>();
    install<1104, void(void*, int, QPoint)>();
    install<1105, int(void*)>();
    install<1106, void*(void*)>(makes(QStringLiteral("pointArray")));
    install<1107, void*(QPoint, QPoint, QPoint, double)>(makes(QStringLiteral("pointArray")));
    install<1108, void*(QPoint, QPoint, QPoint, int, double)>(makes(QStringLiteral("pointArray")));
    install<1109, void*(QPoint, int, double)>(makes(QStringLiteral("pointArray")));
    install<1110, void*(QPoint, int, int, double)>(makes(QStringLiteral("pointArray")));
    install<1111, void*(QPoint, QPoint, QPoint, int)>(makes(QStringLiteral("pointArray")));
    install<1112, void*(QPoint, QPoint, QPoint, QPoint, int)>(makes(QStringLiteral("pointArray")));
    install<1113, bool(void*, void*)>();
    install<1114, bool(void*, void*)>();
    install<1115, void(void*, void*)>();

    // strans.
    install<1582, void*()>(makes(QStringLiteral("strans")));
    install<1583, void*(QString)>(makes(QStringLiteral("strans")));
    install<1584, void(void*)>(frees(QStringLiteral("strans")));
    install<1585, void(void*)>();
    install<1586, double(void*)>();
    install<1587, bool(void*)>();
    install<1588, double(void*)>();
    install<1589, void(void*)>();
    install<1590, void(void*, double)>();
    install<1591, void(void*, double)>();
    install<1592, void(void*)>();
    install<1593, void(void*)>();

    // stringList.
    install<1594, void*()>(makes(QStringLiteral("stringList")));
    install<1595, void(void*)>(frees(QStringLiteral("stringList")));
    install<1596, void(void*, QString)>();
    install<1597, QString(void*, int)>();
    install<1598, void(void*)>();
    install<1599, bool(void*, QString)>();
    install<1600, void(void*, int, QString)>();
    install<1601, int(void*, QString, int)>();
    install<1602, void(void*, QString)>();
    install<1603, void(void*, int)>();
    install<1604, QString(void*, QString)>();
    install<1605, void(void*, QString)>();
    install<1606, int(void*)>();
    install<1607, void(void*, int, QString)>();
    install<1608, void(void*, int, int)>();
    install<1609, void(void*, int)>();
    install<1610, QString(void*, QString)>();
    install<1611, bool(void*, void*)>();
    install<1612, bool(void*, void*)>();
    install<1613, void(void*, void*)>();
}

} // namespace pyapi
