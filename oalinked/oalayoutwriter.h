#pragma once

#include "oakitapi.h"

#include <QHash>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>

class oaLinkedSink;
struct oaSaveState;
class oaTechLayers;

// Writes a layout view through the kit, one Korvane save call at a time, into
// the plug-in's open design and top block: shapes and texts (as pin figures
// of the pins named), instances with merged pcell parameters and their
// connections, arrays, vector instance bits, standard and custom vias (made
// in the technology when it lacks them) and the place-and-route boundary.
// Kit failures reach the caller (the plug-in reports them).
class oaLayoutWriter {
public:
    oaLayoutWriter(oaLinkedSink& sink, oaSaveState& saving, oaTechLayers& techLayers)
        : sink(sink), saving(saving), techLayers(techLayers)
    {
    }

    // Opens or makes the view, its top block and connectivity, and empties it
    // of figures, instances and vias.
    void start(const QString& lib, const QString& cell, const QString& view, bool replace, const QStringList& netNames,
               const QStringList& pinNames);
    // Forgets the names of the design written.
    void forget();

    void saveBox(const QRect& box, int layer, int datatype, const QString& net);
    void savePolygon(int layer, int datatype, const QPolygon& points, const QString& net);
    void savePath(const QPolygon& points, int width, int layer, int datatype, int cap, const QString& net);
    void saveText(int layer, int datatype, const QString& text, const QPoint& origin, int presentation,
                  const QString& transform, int height);
    void saveCellref(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                     const QString& transform, const QString& name, QStringList paramNames, QStringList paramValues,
                     const QStringList& termNames, const QStringList& netNames);
    void saveCellrefArray(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                          const QString& transform, const QString& name, const QStringList& paramNames,
                          const QStringList& paramValues, int dx, int dy, int columns, int rows);
    void saveCellrefMultiplier(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                               const QString& transform, const QString& name, const QStringList& paramNames,
                               const QStringList& paramValues, const QStringList& termNames,
                               const QStringList& netNames);
    void savePrBoundary(const QPolygon& points);

private:
    unsigned purpose(int datatype) const;
    // The figure joins the pin of that name, when there is one.
    void addToPin(oaPinFig* figure, const QString& name) const;
    oaTransform placement(const QPoint& origin, const QString& transform) const;
    // What an instance of a master is made of: the master's names and the
    // master's parameters with Korvane's values (none without names).
    struct Instance {
        oaScalarName lib, cell, view;
        std::optional<oaParamArray> params;
        const oaParamArray* given() const { return params ? &*params : nullptr; }
    };
    Instance instance(const QString& lib, const QString& cell, const QString& view, const QStringList& names,
                      const QStringList& values) const;
    void connect(oaInst* inst, const QStringList& termNames, const QStringList& netNames) const;

    // Vias, from the name/value lists that mark them.
    void saveCustomVia(const oaTransform& transform, const QString& lib, const QString& cell, const QString& view,
                       const QStringList& names, const QStringList& values);
    void saveStdVia(const oaTransform& transform, const QStringList& names, const QStringList& values);
    // The technology held for vias, opened in that mode; null without one.
    oaTech* viaTech(char mode);
    // The two layers of a new via definition, made when the technology lacks them.
    std::pair<oaPhysicalLayer*, oaPhysicalLayer*> viaLayers(oaTech* tech, const QString& definition,
                                                            const QStringList& names, const QStringList& values);
    // Says plainly when what the technology gains reaches other libraries.
    void noteSharedTechnology(oaTech* tech, const QString& what);

    oaLinkedSink& sink;
    oaSaveState& saving;
    oaTechLayers& techLayers;
    QHash<QString, oaPin*> pins;
    QHash<QString, oaTerm*> terms;
    QHash<QString, oaNet*> nets;
    QHash<QString, int> nextBit; // per vector instance name
};
