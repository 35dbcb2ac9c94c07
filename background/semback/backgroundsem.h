#pragma once

// The microscope plug-in's root object: Korvane's background interface over
// the microscope client, the control panel and the alignment.

#include "backgroundPlugIn.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class semAlignment;
class semControl;
class tescan;

class backgroundSEM : public QObject, public backgroundPlugIn {
    Q_OBJECT
    // Korvane knows this plug-in by version 1.0 of the interface; the object
    // answers to 1.1, the version the interface header declares.
    Q_PLUGIN_METADATA(IID KORVANE_IID("backgroundPlugIn/1.0") FILE "semback.json")
    Q_INTERFACES(backgroundPlugIn)

public:
    backgroundSEM();
    ~backgroundSEM() override;

    void init() override;
    void close() override;
    QImage getImage() override;
    void getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX, double* shearY,
                double* angle) override;
    QString getName() override;
    void setDatabaseUnits(double metresPerUnit) override;
    void getView(double scale, int x, int y, int width, int height) override;
    void getDesignName(QString name) override;

signals:
    void imageUpdate();
    void posUpdate();
    void addWidget(QWidget* widget, QString title);
    void removeWidget(QWidget* widget);
    void centerImage();
    void requestAlignManuel();
    void requestAlignAssist();
    void requestCloneImage();
    void requestView();
    void requestDefaultMode();
    void requestDesignName();

public slots:
    void triggerTimer();
    void newImageData();
    void connectToSEM();
    void newImageSize(const QString& text);
    void alignManuel();
    void alignAssist();
    void cloneImage();
    void updatePos();
    void prepareImage();
    void displayChanged();
    void stageToView();
    void viewToStage();
    void align1();
    void align2();
    void align3();
    void alignClear();

private:
    void createParts();
    void connectParts();
    void setScanControlsEnabled(bool enabled);
    void saveSettings();

    QTimer refreshTimer;
    tescan* client = nullptr;
    QPointer<semControl> panel; // Korvane may re-parent it into its own window
    semAlignment* alignment = nullptr;
    double databaseUnits = 1e-9;
    // The design Korvane named last, also before init (null: none named).
    QString designName;
    QImage overlay;
    int displayMode = 2;
};
