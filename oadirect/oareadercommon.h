#pragma once

#include "oadatabase.h"
#include "oawriterecords.h"

#include <QHash>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

// Stateless helpers shared by the readers and writers of the plug-in: the
// texts exchanged with Korvane, text placement and path outlines,
// connectivity lookups, pcell variants and data.dm properties.
//
// Record numbers follow the reader: a record's id (`index`) counts from 1, a
// reference to another record is that record's row counted from 0, and
// kNoRef means none.
namespace OaReaderCommon {

// --- Host-side value texts ---------------------------------------------------

// Drops one pair of enclosing double quotes.
QString stripParamQuotes(const QString& value);
// One parameter line ("<int w 3 >\n", ...) of a parameter of the given type
// code (0 int, 1 float, 2 string, 3 app, 4 double, 5 boolean, 6 time); empty
// for time and unknown codes.
QString parameterLine(const QString& name, unsigned char typeCode, const QString& value);
// The parameter lines of a design's own parameters, last parameter first.
QString toParameterString(const oa::OaDatabase& database);

// OpenAccess bus brackets [ ] become Korvane's < >.
QString formatNetName(const QString& name);
QString schematicLayerColor(int layer);
QString viewTypeFromViewName(const QString& view);
double userUnitMeters(unsigned char userUnit);
QString oaMaterialName(unsigned char code);
QString oaPrefRoutingDirName(unsigned char code);

// The table kinds each reader decodes: layouts, designs read with their
// connectivity (schematics, netlists, components), technology files, data.dm.
oa::TableKinds layoutDecodeKinds();
oa::TableKinds designDecodeKinds();
oa::TableKinds techDecodeKinds();
oa::TableKinds dmDecodeKinds();

// --- Text placement and path outlines ----------------------------------------

// OpenAccess alignment (0-8, 3 x column + row) to Korvane's presentation code
// (0-10, 4 x row + column), and back.
int textPresentation(unsigned char alignment);
unsigned char textAlignment(int presentation);
// The transformation text of an orientation ("" for none, "R90", "M", ...).
const QString& orientToTrans(unsigned char orientation);
// The orientation of a transformation text, the inverse of orientToTrans: "M"
// mirrors (twice cancels), "R" turns by the number up to the next letter;
// turns add up and count modulo a full turn, so "R-90" is "R270" and "MR90"
// is "R90M". 0 for what is no quarter turn.
unsigned char transToOrient(const QString& transform);
// Offset from a text's anchor to the corner Korvane draws from; folds mirrors
// into the alignment and leaves the rotation angle in *trans.
QPoint getTextOffset(const QString& text, int height, unsigned char alignment, QString* trans);
// Outline of a path with flush ends and mitred corners; empty when degenerate.
QPolygon pathToPolygon(const QPolygon& points, int width);
// Stored points as Korvane's points; a box as its four corners from (x1, y1)
// on through (x2, y1).
inline QPoint toPoint(const oa::ObjPoint& p)
{
    return {p.x, p.y};
}
QPolygon toPolygon(oa::PointSpan points);
QPolygon boxPolygon(const oa::ObjBox& box);
// Korvane's points as stored points, and the box of two opposite corners
// given in either order.
oa::ObjPoint toObjPoint(const QPoint& p);
QList<oa::ObjPoint> toObjPoints(const QPolygon& polygon);
oa::ObjBox cornerBox(int x0, int y0, int x1, int y1);
// The box a text is estimated to take from its origin: `height` (at least 1)
// wide per character (at least one), up to `height` above the origin and, with
// `below`, as far under it; clamped to what a stored coordinate holds.
oa::ObjBox estimatedTextBox(const QPoint& origin, int height, const QString& text, bool below);
// The shape's own points, or the corners of its box when it stores none.
QPolygon shapeOutline(const oa::ShapeView& shape);
// The same written into `outline`, whose block is reused while nobody else
// holds it: a layout read sends millions of outlines one after the other.
const QPolygon& shapeOutline(const oa::ShapeView& shape, QPolygon& outline);

// --- Connectivity lookups ----------------------------------------------------

// Net id -> Korvane name, for the nets of the top block.
QHash<unsigned, QString> buildNetNames(const oa::OaDatabase& database);
// Terminal id -> Korvane name, and -> the name as stored.
QHash<unsigned, QString> buildTermNames(const oa::OaDatabase& database);
QHash<unsigned, QString> buildTermNamesRaw(const oa::OaDatabase& database);
// Terminal row -> signal type of its net, and -> terminal type.
QHash<unsigned, unsigned char> buildTermSigTypes(const oa::OaDatabase& database);
QHash<unsigned, unsigned char> buildTermTermTypes(const oa::OaDatabase& database);
// The pin of a pin id (a shape's pin reference); null when there is none.
const oa::PinRecord* pinAt(const oa::OaDatabase& database, unsigned ref);
// Name of the terminal in row `ref` (a pin's terminal reference), as stored
// and in Korvane's bus notation.
QString termNameFromRef(const oa::OaDatabase& database, unsigned ref);
QString formatPortName(const oa::OaDatabase& database, unsigned ref);
// Whether a terminal of the cell lies on the net.
bool netHasTerm(const oa::OaDatabase& database, const oa::NetRecord& net);
// An instance as Korvane places it: its row and its name. A vector instance
// stands for its bits, so bits whose vector is there are not placed again;
// vector instances and bits are named by their vector.
struct PlacedInstance {
    qsizetype row;
    QString name;
};
QList<PlacedInstance> placedInstances(const oa::OaDatabase& database);
// Instance row -> number of its instance terminals in the top block.
QHash<unsigned, unsigned> buildInstTermByInst(const oa::OaDatabase& database);

// --- Pcell variants ----------------------------------------------------------

// Lower-case hexadecimal MD5 of "name=value;" for each pair, in order.
QString toParameterHash(const QStringList& names, const QStringList& values);
// Korvane's cell name: cell, "_" view unless layout, "~" lib unless the top
// library, "~" parameter hash when there are parameters.
QString toParametricCellName(const QString& cell, const QString& view, const QString& lib, const QString& topLib,
                             const QStringList& names, const QStringList& values);
// The evaluator a view's design names for its pcell (empty for none, or when
// the design cannot be looked into).
QString pcellEvaluatorName(const QString& libPath, const QString& cell, const QString& view);
QString pcellEvaluatorName(const oa::OaDatabase& design);
bool isExternalPcellEvaluator(const QString& name);
// Loads a design and decodes the design kinds; false with the reason in `error`.
bool loadDesignDb(const QString& file, oa::OaDatabase& database, QString& error);
// Loads the primary file of a view of a library directory as loadDesignDb
// does; false with "can not open design" when the view has no file.
bool loadViewDesign(const QString& libDir, const QString& cell, const QString& view, oa::OaDatabase& database,
                    QString& error);
// The design's own parameters of a view: names, type names, values.
void designDefaultParams(const QString& libPath, const QString& cell, const QString& view, QStringList* names,
                         QStringList* types, QStringList* values);
// The same of a design file (none when it is empty or does not load).
void designFileDefaultParams(const QString& file, QStringList* names, QStringList* types, QStringList* values);
// Merges the parameters of an instance header (its id, as an instance names
// it; 0 or all ones for none) into the lists: known names get the new value,
// new names are appended.
void mergeInstHeaderParams(const oa::OaDatabase& database, unsigned headerIndex, QStringList* names, QStringList* types,
                           QStringList* values);

// A pcell variant to be evaluated outside the plug-in.
struct PcellVariant {
    QString evaluator;
    QString cellName; // empty when the view is no externally evaluated pcell
    QStringList names, types, values;
};
// The variant of a view whose evaluator is external: the design's defaults
// with Korvane's requested values merged in (new names appended as strings,
// a missing value empty) and named in the top library. `design` is the
// view's file when the caller has loaded it already.
PcellVariant externalPcellVariant(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                                  const QStringList& requestedNames, const QStringList& requestedValues,
                                  const oa::OaDatabase* design = nullptr);
QString paramTypeName(unsigned char code);
QString paramValueForPlugin(unsigned char code, const QString& value);

// --- data.dm properties ------------------------------------------------------

// The design-level properties of a data.dm (a missing file has none). Values
// come as the reader gives them: strings in double quotes. What the plug-in
// writes back into a data.dm comes from OaDmFile, which keeps everything.
bool loadDmProps(const QString& path, QHash<QString, QString>& props, QString& error);

// --- Writing -----------------------------------------------------------------

// Writes a collected design to `path`, a view's file, and makes it the file
// the view opens. The writer replaces a file only once it is complete, so on
// failure the view keeps what it held; false with the reason in *reason.
bool writeViewDesign(const QString& path, const QString& cellName, const QList<oa::WriteShapeRecord>& shapes,
                     const QList<oa::WriteInstRecord>& instances, const oa::WriteConnectivity& connectivity,
                     QString* reason);

} // namespace OaReaderCommon
