#pragma once

#include "oakitapi.h"

#include <QObject>
#include <QString>

// A cell view as text for people: its library's, cell's and view's
// properties, its managed files and, when it holds a design, its cell and
// view type, pcell status, bounding box, instances, vias, shapes, nets,
// groups, boundaries and place-and-route boundary. It only reads.
class oaDump : public QObject {
public:
    oaDump() = default;
    ~oaDump() override;

    // The header line and the dump; an empty view is "layout".
    static QString getViewDump(QString library, QString cell, QString view);
    // The dump without its header. A kit failure ends it with the text as it
    // stood at the last complete step (and a line on standard output).
    QString getDump(QString library, QString cell, QString view);

    static QString dumpProp(const oaProp* prop);
    static QString dumpParams(const oaParamArray* params);
    static QString dumpBox(const oaBox& box);
    static QString dumpPointArray(const oaPointArray& points);
    static QString dumpPoint(const oaPoint& point);

private:
    void dumpSteps(const QString& library, const QString& cell, const QString& view);
    QString dumpBlock();
    QString dumpInsts() const;
    QString dumpVias() const;
    QString dumpShapes() const;
    static QString dumpShape(oaShape* shape);
    QString dumpNets() const;
    QString dumpGroups() const;
    QString dumpBoundaries() const;
    QString dumpPrBoundary() const;
    QString sections() const;

    oaDesign* design = nullptr;
    oaBlock* topBlock = nullptr;
    QString body, libraryProperties, cellProperties, viewSection;
    QString result;
};
