#pragma once

// The smallest background plug-in: a grab of the primary screen, refreshed ten
// times a second, placed wherever Korvane keeps it.

#include "backgroundPlugIn.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>

class backgroundPlugInExample : public QObject, public backgroundPlugIn {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID backgroundPlugIn_iid FILE "bgsample.json")
    Q_INTERFACES(backgroundPlugIn)

public:
    backgroundPlugInExample();
    ~backgroundPlugInExample() override;

    void init() override;
    void close() override;
    QImage getImage() override;
    void getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX, double* shearY,
                double* angle) override;
    QString getName() override;
    void setDatabaseUnits(double) override {}
    void getView(double, int, int, int, int) override {}
    void getDesignName(QString) override {}
    // Where Korvane anchors the image; the example has no use for it.
    void setAnchor(QPoint) {}

signals:
    void imageUpdate();
    void posUpdate();

public slots:
    void triggerTimer();

private:
    QTimer timer;
};
