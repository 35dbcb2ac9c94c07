#pragma once

#include "oadatabase.h"

#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

// Stateless helpers shared by the readers and writers of the plug-in: the
// texts exchanged with Korvane, text placement and path outlines, and the
// naming of pcell variants.
namespace OaReaderCommon {

// --- Host-side value texts ---------------------------------------------------

// Escapes a parameter value for Korvane's parameter lines ("&sp;", "&lt;", ...);
// an empty text becomes "&nbsp;". Never undone by the plug-ins.
QString putString(const QString& value);
// Drops one pair of enclosing double quotes.
QString stripParamQuotes(const QString& value);
// One parameter line ("<int w 3 >\n", ...) of a parameter of the given type
// code (0 int, 1 float, 2 string, 3 app, 4 double, 5 boolean, 6 time); empty
// for time and unknown codes.
QString parameterLine(const QString& name, unsigned char typeCode, const QString& value);

// Device names join a view and a cell as view@cell; a symbol is its cell alone.
QString toDeviceName(const QString& cell, const QString& view);
QString toCellName(const QString& device);
QString toViewName(const QString& device);

// OpenAccess bus brackets [ ] become Korvane's < >.
QString formatNetName(const QString& name);
// "x y" with one blank; anything else reads as (0, 0), a bad coordinate as 0.
QPoint stringToPoint(const QString& text);
QString getPortType(unsigned char signalType, unsigned char termType);
QString schematicLayerColor(int layer);
QString viewTypeFromViewName(const QString& view);
double userUnitMeters(unsigned char userUnit);
QString oaMaterialName(unsigned char code);
QString oaPrefRoutingDirName(unsigned char code);

// The table kinds each reader decodes: designs, technology files, data.dm.
oa::TableKinds layoutDecodeKinds();
oa::TableKinds techDecodeKinds();
oa::TableKinds dmDecodeKinds();

// --- Text placement and path outlines ----------------------------------------

// OpenAccess alignment (0-8, 3 x column + row) to Korvane's presentation code
// (0-10, 4 x row + column), and back.
int textPresentation(unsigned char alignment);
unsigned char textAlignment(int presentation);
// Offset from a text's anchor to the corner Korvane draws from; folds mirrors
// into the alignment and leaves the rotation angle in *trans.
QPoint getTextOffset(const QString& text, int height, unsigned char alignment, QString* trans);
// Outline of a path with flush ends and mitred corners; empty when degenerate.
QPolygon pathToPolygon(const QPolygon& points, int width);

// --- Pcell variants ----------------------------------------------------------

// Lower-case hexadecimal MD5 of "name=value;" for each pair, in order.
QString toParameterHash(const QStringList& names, const QStringList& values);
// Korvane's cell name: cell, "_" view unless layout, "~" lib unless the top
// library, "~" parameter hash when there are parameters.
QString toParametricCellName(const QString& cell, const QString& view, const QString& lib, const QString& topLib,
                             const QStringList& names, const QStringList& values);
// The evaluator a view's design names for its pcell (empty for none).
QString pcellEvaluatorName(const QString& libPath, const QString& cell, const QString& view);
bool isExternalPcellEvaluator(const QString& name);
// Loads a design and decodes the layout kinds; false with the reason in `error`.
bool loadDesignDb(const QString& file, oa::OaDatabase& database, QString& error);
QString paramTypeName(unsigned char code);
QString paramValueForPlugin(unsigned char code, const QString& value);

} // namespace OaReaderCommon
