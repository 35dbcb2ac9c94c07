#pragma once

// Every operation of oaPlugInCore, declared as an implementing class overrides
// it. Use it after "public:" in the class body of a plug-in's root object;
// "override" has the compiler hold each to the interface.
#define OA_PLUGIN_OPERATIONS                                                                                       \
    void init(bool debug) override;                                                                                \
    QString info() override;                                                                                       \
    QString getLibDefsFilename() override;                                                                         \
    QStringList getLibs() override;                                                                                \
    QStringList getCellNames(QString lib) override;                                                                \
    QStringList getViewNames(QString lib, QString cell) override;                                                  \
    QStringList getComponents(QString lib, QString libPath, bool unused) override;                                 \
    QString getViewType(QString lib, QString cell, QString view) override;                                         \
    QString getLibPath(QString lib) override;                                                                      \
    QString getViewDump(QString lib, QString cell, QString view) override;                                         \
    void getParameter(QString lib, QString cell, QString view, QStringList* names, QStringList* types,             \
        QStringList* values) override;                                                                             \
    bool existLib(QString path) override;                                                                          \
    void removeView(QString lib, QString cell, QString view) override;                                             \
    void removeCell(QString lib, QString cell) override;                                                           \
    void removeLayoutData(QString lib, QString cell) override;                                                     \
    void writeLayoutData(QString lib, QString cell, QString data) override;                                        \
    void writeCdfData(QString lib, QString cell, QString cdf) override;                                            \
    bool isOaLibrary(QString path, QString* libName, QString* libDir) override;                                    \
    bool existComponent(QString device, QString lib) override;                                                     \
    QString registerLibrary(QString path) override;                                                                \
    bool checkLib(QString lib, QString path, bool create) override;                                                \
    QString importLayer(QString lib, int layerCount, bool mapOnly) override;                                       \
    void openLayout(QString lib, QString cell, QString view, QString libHint) override;                            \
    QString openLayout(QString lib, QString cell, QString view, QString libHint, QStringList names,                \
        QStringList values) override;                                                                              \
    void tclInit(Tcl_Interp* interp) override;                                                                     \
    int tclExecFile(Tcl_Interp* interp, QString file) override;                                                    \
    int tclExec(Tcl_Interp* interp, QString script) override;                                                      \
    Tcl_Obj* getInst(QString lib, QString cell, QString view, QString instance) override;                          \
    void needLayermap(bool need) override;                                                                         \
    void setLayerMax(int layerMax, int datatypeMax) override;                                                      \
    void setGlobalNodes(QString pattern) override;                                                                 \
    void setBool(bool value) override;                                                                             \
    void saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,                      \
        QStringList pins) override;                                                                                \
    void saveSchematic(QString lib, QString cell, QString view) override;                                          \
    void saveSymbol(QString lib, QString cell, QString view) override;                                             \
    void saveBox(QRect rect, int layer, int datatype, QString net) override;                                       \
    void savePolygon(int layer, int datatype, QPolygon points, QString net) override;                              \
    void savePath(QPolygon points, int width, int layer, int datatype, int cap, QString net) override;             \
    void saveText(int layer, int datatype, QString text, QPoint origin, int presentation, QString transform,       \
        int height) override;                                                                                      \
    void saveCellref(QString lib, QString cell, QString view, QPoint origin, QString transform, QString name,      \
        QStringList names, QStringList values, QStringList propNames, QStringList propValues) override;            \
    void saveCellrefArray(QString lib, QString cell, QString view, QPoint origin, QString transform, QString name, \
        QStringList names, QStringList values, int dx, int dy, int columns, int rows) override;                    \
    void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint origin, QString transform,          \
        QString name, QStringList names, QStringList values, QStringList propNames,                                \
        QStringList propValues) override;                                                                          \
    void saveClose() override;                                                                                     \
    void savePrBoundary(QPolygon boundary) override;                                                               \
    void loadNetlist(QString lib, QString cell, QString view) override;                                            \
    void loadComponent(QString device, QString lib) override;                                                      \
    void openSchematic(QString lib, QString cell, QString view, QString path) override;                            \
    void saveNet(int netNumber, QString name, int type) override;                                                  \
    void saveWire(QPolygon points, int netNumber) override;                                                        \
    void saveBus(QPolygon points, QString name) override;                                                          \
    void saveWireDot(QPoint position, int netNumber) override;                                                     \
    void saveWireLabel(QString text, QPoint position, QPoint offset, int netNumber, int height) override;          \
    void saveRect(int left, int bottom, int right, int top, QString colour) override;                              \
    void savePolygon(QPolygon points, QString colour) override;                                                    \
    void saveCircle(int left, int bottom, int right, int top, QString colour) override;                            \
    void savePolyline(QPolygon points, QString colour) override;                                                   \
    void saveText(QString text, QPoint position, QString colour, int rotation, int height) override;               \
    void saveEvalText(QString labelText, QPoint position, QStringList parameters) override;                        \
    void savePort(QString name, QPoint position, QString type) override;                                           \
    void saveGlobalPort(QString name) override;                                                                    \
    void savePortPolygon(QPolygon points, QString name, QString type) override;                                    \
    void savePortRect(int left, int top, int right, int bottom, QString name, QString type) override;              \
    void savePort(int netNumber, QPoint position, bool global, QString type, QString symbol) override;             \
    void saveBusport(QString name, QPoint position, bool global, QString type, QString symbol) override;           \
    void saveGround(int netNumber, QPoint position) override;                                                      \
    void savePlacement(QString lib, QString cell, QString view, QString name, QPoint position,                     \
        QString orientation) override;                                                                             \
    void saveVectorPlacement(QString lib, QString cell, QString view, QString name, QPoint position,               \
        QString orientation, int start, int stop) override;                                                        \
    void saveStringProp(QString name, QString value) override;                                                     \
    void saveIntProp(QString name, int value) override;                                                            \
    void saveDoubleProp(QString name, double value) override;                                                      \
    void saveBoolProp(QString name, bool value) override;                                                          \
    void savePointProp(QString name, QPoint value) override;                                                       \
    void savePlacementConnection(int netNumber, QString terminal) override;                                        \
    void saveVectorPlacementConnection(QString terminal, QString net) override;                                    \
    void savePropString(QString name, QString value) override;                                                     \
    void savePropInt(QString name, int value) override;                                                            \
    void setSchematicStyle(int style) override;
