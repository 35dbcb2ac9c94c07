#pragma once

#include <QPoint>
#include <QString>
#include <QtGlobal>

// Korvane's text formats and value rules as both OpenAccess plug-ins speak
// them: each rule is written here once.
namespace KorvaneText {

// Escapes a value for Korvane's parameter lines ("&sp;", "&lt;", ...); an
// empty text becomes "&nbsp;". Korvane undoes it; the plug-ins never do.
QString putString(const QString& value);

// A decimal 32-bit integer, or 0.
int intOrZero(const QString& text);
// Points as "x y" with one blank; anything else reads as (0, 0), a bad
// coordinate as 0.
QString pointString(const QPoint& point);
QPoint stringToPoint(const QString& text);

// Device names join a view and a cell as view@cell; a symbol is its cell
// alone. The cell is everything after the first '@'.
QString toDeviceName(const QString& cell, const QString& view);
QString toCellName(const QString& device);
QString toViewName(const QString& device);

// Korvane's port type of a terminal, from its net's signal type and its
// terminal type as OpenAccess numbers them (the file's codes and the kit's
// enumerations alike); empty for kinds Korvane has no name for.
QString portType(unsigned signalType, unsigned termType);

// A layer or purpose number as Korvane takes it: those at or beyond Korvane's
// limit, and all of them when it has none, arrive as 0.
// Inline: a layout read clamps two numbers for every shape.
inline int clampLayer(quint32 number, int limit)
{
    // Compared as unsigned: a number read as negative is out of range.
    return limit > 0 && number < quint32(limit) ? int(number) : 0;
}

// The side of a box from one edge to the other, never below one unit and
// never beyond what an int holds, whatever edges a damaged file gives.
int boxSide(qint32 from, qint32 to);

} // namespace KorvaneText
