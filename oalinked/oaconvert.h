#pragma once

#include "oakitapi.h"
#include "propertyitem2.h"

#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

// The linked plug-in's conversions between Korvane's values and the kit's,
// its parameter texts and cell names, the kit start-up and its library
// operations. Static operations only: oaPlugInMain derives from it so that
// its operations call them unqualified.
//
// Names and paths go to the kit as UTF-8, the encoding in which the kit's
// texts are read back, so that every name survives the way there and back.
class oaConvert {
public:
    static oaNativeNS ns;   // every name is made and read in it
    static bool debug;      // set by init; switches every debug print
    static bool initDone;   // the kit start-up has opened the library definitions

    // Kit start-up (once per process) and the top library-definition list.
    static void init();
    static void createLibDefs();
    static QString infoText();
    static QString libDefsFilename();

    // Points, texts and names.
    static QPoint toPoint(const oaPoint& point);
    static oaPoint toOaPoint(const QPoint& point);
    static QPolygon toPointArray(const oaPointArray& points);
    static oaPointArray toOaPointArray(const QPolygon& points);
    static oaString toOaString(const QString& text);
    static oaString toOaPath(const QString& path);
    static oaScalarName toOaScalarName(const QString& text);
    static oaName toOaName(const QString& text);
    static QString toString(const oaString& text);
    static QString toString(const oaName& name);
    static QString toString(const oaScalarName& name);
    static QString toString(const oaVector& vector);
    static QString toString(unsigned number);
    // A property's name, and its value as text.
    static QString propName(const oaProp* prop);
    static QString propValue(const oaProp* prop);
    // The name of a net or terminal as text.
    template <class Named>
    static QString nameText(const Named* object)
    {
        oaName name;
        object->getName(name);
        return toString(name);
    }
    // An instance's name, its master's library, cell and view, and its origin.
    struct InstanceRef {
        QString name, lib, cell, view;
        QPoint origin;
    };
    static InstanceRef instanceRef(const oaInst* inst);
    static oaVector toOaVector(const QString& text);

    // Orientations, alignments, bus names, label offsets.
    static QString toTrans(const oaOrient& orient);
    static oaOrient toOaOrient(const QString& transform, bool* ok = nullptr);
    static oaOrient toOaOrient(int degrees);
    // A placement's transform text, whose rotation runs opposite to the
    // kit's: the exact inverse of toTrans ("R90" is the kit's R270).
    static oaOrient toPlacementOrient(const QString& transform, bool* ok = nullptr);
    static QString toTextAlign(oaTextAlign align);
    static int toTextPresentation(oaTextAlign align);
    static oaTextAlign toOaTextAlign(int presentation);
    static oaBundleName toBundleName(const QString& text);
    static QPoint getOffset(const QString& text, int height, oaTextAlign& align, QString* transform);

    // Parameter texts, cell data and cell names.
    static QString toParameterString(const oaDesign* design);
    static QString getParameter_(const QString& name, const QStringList& names, const QStringList& values,
                                 const QString& fallback);
    static oaParamArray mergeParameter(const oaParamArray& defaults, const QStringList& names, const QStringList& values);
    static void printOaParamArray(const oaParamArray& params);
    static QStringList toViaParameterList(const oaViaParam* via, const QString& viaDefName, unsigned layer1,
                                          unsigned layer2);
    static QList<propertyItem2> toCellData(const oaDesign* design, const QStringList& extra);
    static QList<propertyItem2> toCellData(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view,
                                           const oaParamArray& params);
    static QString toCellName(const QList<propertyItem2>& data, const QString& topLibrary);
    static QString toHash(const QList<propertyItem2>& data);

    // Libraries through the kit.
    static QStringList getLibraries();
    static QStringList getLibraries(oaLibDefList* list);
    static QStringList getCells(const QString& lib);
    static QStringList getViews(const QString& lib, const QString& cell);
    static QStringList getComponents(const QString& lib, const QString& libPath);
    static QString getViewType(const QString& lib, const QString& cell, const QString& view);
    static QString getLibPath(const QString& lib);
    static bool existLib(const QString& path);
    static bool isOaLibrary(const QString& path, QString* lib, QString* libPath);
    static bool existComponent(const QString& device, const QString& lib);
    static oaLib* getLib(const oaScalarName& lib, const oaString& path);
    static bool checkLib(const oaScalarName& lib, const oaString& path, bool create);
    static bool checkLib(const QString& lib, const QString& path, bool create);
    // Defines the library whose directory the path names, creating it when
    // needed; empty text, or the kit's message when it fails.
    static QString registerLibraryPath(const QString& path);
    static void openTechLib(const QString& lib);
};

// The characters the label width estimate counts as narrow and as wide.
extern const QString shortChars;
extern const QString longChars;
