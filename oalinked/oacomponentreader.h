#pragma once

#include "oakitapi.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class oaLinkedSink;

// A device of a library as a Korvane component: the cell's stored texts
// (Korvane's data, the CDF text), the layout's parameters, rule text and
// instance-name prefix, the data sheets, the schematic reference, and the
// symbol's properties, drawing, ports and labels, all as compData and the
// component signals.
class oaComponentReader {
public:
    explicit oaComponentReader(oaLinkedSink& sink) : sink(sink) {}

    // Kit failures (a symbol view that does not exist among them) reach the
    // caller after the signals sent before; a library the kit does not know
    // is the character 'e'.
    void load(const QString& device, const QString& lib);

private:
    // The layout view's texts and its global nets.
    QStringList sendLayout(const oaScalarName& lib, const oaScalarName& cell, const QString& libText,
                           const QString& cellText);
    void sendDataSheets(oaLib* lib, const oaScalarName& cell);
    void sendSymbol(const oaScalarName& lib, const oaScalarName& cell, const QString& device, const QString& cellText,
                    const QStringList& globalNets);
    // The symbol's figures, ports and labels.
    void sendFigures(oaBlock* block, const QString& cellText, const QStringList& globalNets);
    void sendShape(oaShape* shape, const QString& cellText);
    void sendText(const QString& text, const oaPoint& origin, unsigned height, oaTextAlign align, oaOrient orient,
                  const QString& colour);
    void sendEvalText(const oaText* text, const QString& colour, bool hasColour, const QString& cellText);
    void sendPort(const oaPinFig* figure);
    void sendExtraPort(const QString& name);

    oaLinkedSink& sink;
    QStringList ports; // names sent as ports
    int maxRight = 0;
    int maxTop = 0;
    QPoint extraPort;
};
