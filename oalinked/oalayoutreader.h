#pragma once

#include "oakitapi.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "propertyitem2.h"

#include <QSet>
#include <QString>
#include <QStringList>

class oaLinkedSink;
class oaTechLayers;

// Reads layout views through the kit for Korvane: the cell tree of a view
// (every master Korvane lacks nested where it is first placed), its units
// and name; pcell variants and their parameters; pcells whose evaluator the
// kit lacks, which Korvane evaluates itself. Everything reaches Korvane as
// the plug-in's signals; a failure that ends a read as "Aborted." and the
// reason. Every design a read opens is closed again when the read is done
// with it.
class oaLayoutReader {
public:
    oaLayoutReader(oaLinkedSink& sink, oaTechLayers& techLayers) : sink(sink), techLayers(techLayers) {}

    // The view's cell tree, its units and its name as the current cell.
    void openLayout(const QString& lib, const QString& cell, const QString& view, const QString& libPath);
    // The variant of a pcell for Korvane's parameter values, unless Korvane
    // has it; its name, or empty text after a failure.
    QString openLayout(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                       const QStringList& names, const QStringList& values);
    // The pcell's parameters with their types and default values, appended.
    void getParameter(const QString& lib, const QString& cell, const QString& view, QStringList* names,
                      QStringList* types, QStringList* values);

    // Opens a design for reading (a pcell variant when parameters are given);
    // a pcell whose evaluator the kit lacks comes back as its super-master
    // with the evaluator reported missing. Each out argument may be null.
    oaDesign* openDesign(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view,
                         bool* superMaster, bool* evaluatorMissing, QString* evaluatorName,
                         const oaParamArray* params = nullptr);
    // Tells Korvane of a pcell it must evaluate itself, asks whether it has
    // the variant, closes the design (when given) and returns the variant's
    // name.
    QString reportPcellPluginMissing(oaDesign* design, const QList<propertyItem2>& cellData, const oaScalarName& lib,
                                     const oaScalarName& cell, const oaScalarName& view, const QString& evaluatorName,
                                     const QString& libraryPath);

private:
    // One cell: its data, shapes, terminal labels, placements and boundary,
    // between addCell and endCell; returns the name Korvane knows it by.
    QString readCell(oaDesign* design, const QStringList& pairs);
    void sendShapes(oaBlock* block, QStringList& labelled);
    void sendShape(oaShape* shape, QStringList& labelled);
    void sendTextShape(oaShape* shape, int layer, int datatype, QStringList& labelled);
    void sendTerminalLabels(oaBlock* block, const QStringList& labelled);
    void sendInstances(oaBlock* block);
    void sendVias(oaDesign* design, oaBlock* block);
    void traceConnectivity(oaBlock* block);
    void reportMissingLibrary(const QString& lib);
    // The master's name, after reading it when Korvane lacks it. A cell
    // being read is not read again: a library whose cells contain
    // themselves cannot make a read go round for ever.
    QString masterName(oaDesign* master, const QStringList& pairs);

    // One openLayout: the view's names, its design and what the opener found.
    struct Read {
        oaScalarName lib, cell, view;
        oaOpenDesign design;
        bool superMaster = false;
        bool evaluatorMissing = false;
        QString evaluator;
    };
    // The common start of both openLayout slots: the layer map and the design.
    void startRead(Read& read, const QString& lib, const QString& cell, const QString& view, const QString& libPath);
    void sendUnits(oaDesign* design);
    int layerNumber(unsigned layer) const;
    int datatypeNumber(unsigned purpose) const;

    // Runs one read; a failure becomes "Aborted." and its reason.
    template <class Result, class Body>
    Result reportingFailures(Result fallback, Body&& body)
    {
        Result result = fallback;
        const std::optional<QString> failed = oaKitErrors::failure([&] {
            try {
                result = body();
            } catch (const oaKitErrors::ReadFailure& failure) {
                throw failure.reason;
            }
        });
        if (!failed)
            return result;
        aborted(*failed);
        return fallback;
    }
    void aborted(const QString& reason);

    oaLinkedSink& sink;
    oaTechLayers& techLayers;
    QString openedLib;               // names of this library's cells carry no library
    QSet<QString> cellsInProgress;   // added, not yet ended
    QSet<QString> reportedMissingLibraries; // named once a read, not once a placement
};
