#pragma once

// Where the microscope image lies on the layout: the placement Korvane draws
// it with, the stage map learnt from aligned point pairs and kept per design,
// and the stage moves to the part of the layout Korvane shows.

#include "semplacement.h"
#include "semsettings.h"

#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QTransform>

class QLabel;
class QPushButton;
class semControl;
class tescan;

class semAlignment : public QObject {
    Q_OBJECT

public:
    // Alignment states. A step k (1..3) runs as 10 + k while the user places
    // the image by hand, 20 + k after the stage was sent to an existing pair,
    // and 30 + k once confirmed until the next getPos records the pair.
    enum : int {
        NotStarted = -1,
        NotPlaced = 0,    // the next getView records the view centre
        ViewRecorded = 1, // the next getPos makes the first placement
        Placed = 2,
        StepRunning = 10,
        StepMoving = 20,
        StepConfirmed = 30,
        Aligned = 50
    };

    semAlignment(tescan* client, semControl* panel, QObject* parent = nullptr);

    void getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX, double* shearY, double* angle);
    void getView(double scale, int x, int y, int width, int height);
    void getDesignName(const QString& name);

    // Builds stageMap from alignPoints: three, two or one pair by their number.
    void createStageMap();
    // Sends the stage to `stage` with the current height and tilt and the
    // rotation of the last placement; false when the move was refused.
    bool moveStage(QPointF stage);

    double databaseUnits = 1e-9;
    int snapSize = 1;
    double snapX = 0, snapY = 0, snapRotation = 0, snapViewField = 0;
    QString designName;
    semsettings::AlignMaps alignMaps;
    // Point 2i is the layout position of pair i, point 2i + 1 its stage position.
    QPolygonF alignPoints;
    int alignState = NotStarted;
    QTransform stageMap;
    bool moveStagePending = false;

signals:
    void posUpdate();
    void centerImage();
    void requestAlignManuel();
    void requestView();
    void requestDefaultMode();
    // The first placement was made: the overlay follows the new state.
    void placed();
    // The scan size differs from the last placement's.
    void imageSizeChanged();

public slots:
    void stageToView();
    void viewToStage();
    void align1();
    void align2();
    void align3();
    void alignClear();

private:
    void alignStep(int step);
    void takeSnapshot();
    double pixelSize() const;
    QPushButton* alignButton(int step) const;
    QLabel* alignStatus(int step) const;
    void place(semplace::Placement& placement);
    void report(const QString& text);

    tescan* m_client;
    semControl* m_panel;
    // The rotation to send with a move is known only once a placement took it.
    bool m_snapshotTaken = false;
};
