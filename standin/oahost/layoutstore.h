#pragma once

#include "oaPlugInCore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

#include <memory>

namespace kvhost {
class SignalRecorder;
}

namespace kvhost::oa {

// One figure or placement of a layout cell as Korvane keeps it.
struct LayoutElement {
    enum Kind { Box, Path, Polygon, Text, CellRef, CellRefArray };
    Kind kind = Box;
    int layer = 0, datatype = 0;
    QPolygon points;              // box: two corners (left, bottom), (right, top)
    int width = 0, caps = 0;      // paths; width is a text's height
    int presentation = 0;         // texts
    QString text;                 // texts; placements: the cell placed
    QString transform;            // texts and placements
    QString instance;             // placements
    QPoint origin;                // texts and placements
    int dx = 0, dy = 0, columns = 1, rows = 1;
    QString pin;                  // the pin a figure belongs to
};

// A cell Korvane holds: where it comes from (library, cell and view), its
// parameters (pcell values, or a via's name/value list), its elements and
// boundary in the order the plug-in sent them. A pcell the plug-in left to
// Korvane has its parameters only.
struct LayoutCell {
    QString name, lib, cell, view;
    QStringList paramNames, paramValues;
    QList<LayoutElement> elements;
    QPolygon boundary;
    QStringList pins; // every pin name, in the order received
};

// Korvane's memory of the layout cells a plug-in sent, built from the
// plug-in's signals as they come.
class LayoutStore {
public:
    LayoutStore();
    ~LayoutStore();
    LayoutStore(const LayoutStore&) = delete;
    LayoutStore& operator=(const LayoutStore&) = delete;

    // Listens to the plug-in's signals from now on.
    void attach(QObject* plugin);

    const LayoutCell* find(const QString& name) const;
    // The names of the cells received, in the order their addCell came.
    QStringList names() const { return m_order; }

private:
    void record(const QString& signal, const QVariantList& args);
    LayoutCell* current();

    std::unique_ptr<SignalRecorder> m_recorder;
    QHash<QString, LayoutCell> m_cells;
    QStringList m_order;
    QStringList m_open; // cells begun and not ended, innermost last
    // The linked plug-in names a pin right after the pin's figure; the native
    // one sends a cell's pin names together after its figures.
    bool m_pinsFollowFigures = true;
};

// Saves a cell Korvane holds into lib/cellName/view through the plug-in's
// save calls, as Korvane does on "save as": its nets and pins (every pin
// name received, with the figures labelled with one), figures,
// texts, placements (with the library, cell, view and parameters of the
// cells placed) and boundary, then saveClose. Path extensions and
// properties have no save call and are not carried.
void saveLayoutCell(oaPlugInCore* core, const LayoutStore& store, const LayoutCell& cell, const QString& lib,
                    const QString& cellName, const QString& view);

} // namespace kvhost::oa
