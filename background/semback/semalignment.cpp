/*
 * Keeps the microscope image in place on the layout and learns how stage positions map to it.
 * getView supplies the view centre and getPos applies pending work, so the align buttons merely
 * change alignState and emit posUpdate to have getPos called. Each placement ends with a snapshot
 * of scan size, stage and view field, and the next one corrects for what differs from it.
 * Confirmed point pairs produce stageMap, which turns stage millimetres into layout units and is
 * inverted for moves to the current view.
 */
#include "semalignment.h"

#include "semcontrol.h"
#include "semplacement.h"
#include "tescan.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

using semplace::Placement;

namespace {

// Texts the user sees belong to the plug-in's translation context.
QString translated(const char* text)
{
    return QCoreApplication::translate("backgroundSEM", text);
}

} // namespace

semAlignment::semAlignment(tescan* client, semControl* panel, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_panel(panel)
{
}

double semAlignment::pixelSize() const
{
    // Uses the client's current view field and image size, not those of the snapshot.
    return semplace::pixelSize(m_client->viewField, databaseUnits, m_client->imageSize);
}

void semAlignment::takeSnapshot()
{
    snapSize = m_client->imageSize;
    snapX = m_client->stageX;
    snapY = m_client->stageY;
    snapRotation = m_client->stageRotation;
    snapViewField = m_client->viewField;
    // From here on moveStage has a real rotation to send.
    m_snapshotTaken = true;
}

void semAlignment::report(const QString& text)
{
    m_panel->setStatus(text);
}

void semAlignment::getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX, double* shearY,
                          double* angle)
{
    // The work is done on a copy, so an exception in place leaves the caller's values as they
    // were. The pointers must not be null.
    Placement p{*x, *y, *scaleX, *scaleY, *shearX, *shearY, *angle};
    place(p);
    *x = p.x;
    *y = p.y;
    *scaleX = p.scaleX;
    *scaleY = p.scaleY;
    *shearX = p.shearX;
    *shearY = p.shearY;
    *angle = p.angle;
}

void semAlignment::place(Placement& p)
{
    const double nominal = pixelSize();
    // A snapshot view field of 0 means none was known yet. The first known one gives the image its
    // nominal scale, without shear or rotation.
    if (snapViewField == 0 && m_client->viewField != 0) {
        p.scaleX = p.scaleY = nominal;
        p.shearX = p.shearY = p.angle = 0;
        snapViewField = m_client->viewField;
    }
    if (snapViewField == 0)
        return; // no view field known yet: nothing to place by

    if (alignState == ViewRecorded) {
        // In this state alignPoints holds just the view centre recorded by getView.
        const QPointF viewCentre = alignPoints.value(0);
        p.scaleX = p.scaleY = nominal;
        // The snapshot comes first because the centring and the map below use its size and stage
        // position.
        takeSnapshot();
        semplace::moveCentreTo(p, viewCentre, snapSize);
        stageMap = semplace::onePairMap(QPointF(snapX, snapY), viewCentre, semplace::unitsPerMm(databaseUnits));
        // Set before the signal, since the slot connected to placed checks the state to pick the
        // overlay.
        alignState = Placed;
        emit placed();
        m_panel->align1->setEnabled(true);
        return;
    }

    if (snapSize != m_client->imageSize) {
        // Keeps the drawn width when the pixel count changes: from 512 to 1024 pixels the ratio is
        // 0.5, and 1024 pixels at half the scale span the same length.
        const double ratio = double(snapSize) / m_client->imageSize;
        p.scaleX *= ratio;
        p.scaleY *= ratio;
        emit imageSizeChanged();
    }

    // While the user places the image by hand, stage moves and zooms must not
    // pull it to the stage position.
    bool held = false;
    if (alignState > StepRunning && alignState <= StepRunning + 3) {
        held = true;
    } else if (alignState > StepMoving && alignState <= StepMoving + 3) {
        // State 22 is step 2, so pair is 1 and its layout position is point 2. The image starts
        // there, and subtracting 10 gives state 12, where the user places it by hand.
        const int pair = alignState - StepMoving - 1;
        semplace::moveCentreTo(p, alignPoints.value(2 * pair), snapSize);
        alignState -= StepMoving - StepRunning;
        held = true;
    } else if (alignState > StepConfirmed && alignState <= StepConfirmed + 3) {
        // State 32 gives pair 1, stored as points 2 (image centre on the layout) and 3 (stage
        // position); the list is padded to four points if shorter. The state becomes Aligned
        // first, because createStageMap stores the points only in that state.
        const int pair = alignState - StepConfirmed - 1;
        alignState = Aligned;
        const QPointF centre = semplace::imageCentre(p, snapSize);
        while (alignPoints.size() < 2 * pair + 2)
            alignPoints << QPointF();
        alignPoints[2 * pair] = centre;
        alignPoints[2 * pair + 1] = QPointF(m_client->stageX, m_client->stageY);
        createStageMap();
    }

    const QPointF stageOnLayout = stageMap.map(QPointF(m_client->stageX, m_client->stageY));
    if (snapViewField != m_client->viewField) {
        const QPointF before = semplace::imageCentre(p, snapSize);
        // The scale grows with the view field: going from 0.5 to 1 mm doubles it before snapScale
        // is applied.
        p.scaleX = semplace::snapScale(p.scaleX / snapViewField * m_client->viewField, nominal);
        p.scaleY = semplace::snapScale(p.scaleY / snapViewField * m_client->viewField, nominal);
        const QPointF after = semplace::imageCentre(p, snapSize);
        // Scaling moves the centre. While held, the shift puts it back where it was; otherwise it
        // lands on the mapped stage position.
        const QPointF shift = held ? after - before : after - stageOnLayout;
        p.x -= shift.x();
        p.y -= shift.y();
    }
    if (!held && (m_client->stageX != snapX || m_client->stageY != snapY))
        semplace::moveCentreTo(p, stageOnLayout, snapSize);
    // Taken last, because the comparisons above need the previous values.
    takeSnapshot();
}

void semAlignment::getView(double scale, int x, int y, int width, int height)
{
    // Once an image is placed or aligned, a changed view no longer affects its position. Until
    // then each new view replaces the recorded centre.
    if (alignState == NotPlaced || alignState == ViewRecorded) {
        alignPoints.clear();
        alignState = ViewRecorded;
        alignPoints << QPointF(x, y);
        emit posUpdate();
    }
    if (!moveStagePending)
        return;
    // Cleared before the checks, so a refused move is not repeated by the next view change.
    moveStagePending = false;
    // Without a map, or with one that cannot be inverted, the view centre in
    // database units would be sent as millimetres.
    bool invertible = false;
    const QTransform layoutToStage = stageMap.inverted(&invertible);
    if (stageMap.isIdentity() || !invertible) {
        report(QStringLiteral("stage move refused: no usable stage map"));
        return;
    }
    // Pixels divided by scale give database units, then metres, then millimetres: 800 pixels at
    // scale 0.0016 with 1e-9 m units are 500000 units, or 0.5 mm.
    const float field = float(std::max(width, height) / scale * databaseUnits * 1000.0);
    if (!semback::viewFieldAllowed(field)) {
        report(QStringLiteral("stage move refused: view field %1 mm").arg(double(field)));
        return;
    }
    // The view field is changed only if the stage move was accepted.
    if (moveStage(layoutToStage.map(QPointF(x, y))))
        m_client->SetViewField(field);
}

void semAlignment::getDesignName(const QString& name)
{
    // Set before the map is built, as createStageMap files alignments under this name.
    designName = name;
    if (name.size() < 3)
        return;
    const auto stored = alignMaps.constFind(name);
    if (stored == alignMaps.cend() || stored->size() < semback::kMinRestoredPoints)
        return;
    alignPoints = *stored;
    createStageMap();
    alignState = Aligned;
    emit posUpdate();
    for (int step = 1; step <= 3; ++step)
        alignButton(step)->setEnabled(true);
    m_panel->alignClear->setEnabled(true);
}

void semAlignment::createStageMap()
{
    const double k = semplace::unitsPerMm(databaseUnits);
    const QPolygonF& points = alignPoints;
    std::optional<QTransform> map;
    // Stage points (odd indices) are passed first and layout points (even) second, since the map
    // leads from stage to layout. A single pair is neither reported nor stored, and any other
    // number of points keeps the old map.
    switch (points.size()) {
    case 2:
        stageMap = semplace::onePairMap(points[1], points[0], k);
        return;
    case 4:
        map = semplace::twoPairMap(points[1], points[0], points[3], points[2], k);
        break;
    case 6:
        map = semplace::threePairMap({points[1], points[3], points[5]}, {points[0], points[2], points[4]}, k);
        break;
    default:
        return;
    }
    if (!map) {
        report(translated("alignment error"));
        // If the pairs give no map, the first pair alone is used. Returning here keeps these
        // points out of alignMaps.
        stageMap = semplace::onePairMap(points[1], points[0], k);
        return;
    }
    stageMap = *map;
    report(translated("alignment complete"));
    if (alignState != Aligned)
        return;
    if (semsettings::storableDesignName(designName)) {
        alignMaps.insert(designName, alignPoints);
    } else {
        std::printf("semback: alignment of \"%s\" not stored: the name holds ';'\n", qPrintable(designName));
        std::fflush(stdout);
    }
}

bool semAlignment::moveStage(QPointF stage)
{
    if (!m_snapshotTaken) {
        report(QStringLiteral("stage move refused: stage rotation not known yet"));
        return false;
    }
    return m_client->StgMoveTo(stage.x(), stage.y(), m_client->stageZ, snapRotation, m_client->stageTilt);
}

void semAlignment::stageToView()
{
    // Set before the request, so that a getView called directly from the signal already sees it.
    moveStagePending = true;
    emit requestView();
}

void semAlignment::viewToStage()
{
    // Here the view moves and the stage does not: the host is asked to centre on the image.
    emit centerImage();
}

void semAlignment::align1()
{
    alignStep(1);
}

void semAlignment::align2()
{
    alignStep(2);
}

void semAlignment::align3()
{
    alignStep(3);
}

QPushButton* semAlignment::alignButton(int step) const
{
    return step == 1 ? m_panel->align1 : step == 2 ? m_panel->align2 : m_panel->align3;
}

QLabel* semAlignment::alignStatus(int step) const
{
    return step == 1 ? m_panel->align1status : step == 2 ? m_panel->align2status : m_panel->align3status;
}

void semAlignment::alignStep(int step)
{
    // One button serves both purposes: a click in state 12 confirms step 2 as 32, and a click in
    // another state starts the step.
    if (alignState == StepRunning + step) {
        // Confirmed: the next getPos records the pair where the user put the image.
        alignState = StepConfirmed + step;
        emit requestDefaultMode();
        alignStatus(step)->setPixmap(QPixmap(QStringLiteral(":/icons/ok.png")));
        alignButton(step)->setText(translated("re-align"));
        for (int other = 1; other <= 3; ++other) {
            // After step 1, step 3 opens only if pair 2 exists, which takes more than three
            // points. Pairs are thus made in order.
            if (other != step)
                alignButton(other)->setEnabled(!(step == 1 && other == 3) || alignPoints.size() > 3);
        }
        m_panel->alignClear->setEnabled(true);
    } else {
        // Started: for a pair that exists, first bring its stage point under
        // the beam; if that move is refused the user aligns where the stage is.
        const int stagePoint = 2 * step - 1;
        // For step 2 the stage point has index 3, so at least four points are needed.
        if (alignPoints.size() > stagePoint && moveStage(alignPoints[stagePoint]))
            alignState = StepMoving + step;
        else
            alignState = StepRunning + step;
        emit requestAlignManuel();
        alignStatus(step)->setPixmap(QPixmap(QStringLiteral(":/icons/editicon.png")));
        alignButton(step)->setText(translated("align"));
        // The other steps stay locked until this one is confirmed, so one pair is worked on at a
        // time.
        for (int other = 1; other <= 3; ++other) {
            if (other != step)
                alignButton(other)->setEnabled(false);
        }
        m_panel->alignClear->setEnabled(false);
    }
    // Makes the host call getPos, which acts on the new state.
    emit posUpdate();
}

void semAlignment::alignClear()
{
    for (int step = 1; step <= 3; ++step) {
        alignButton(step)->setText(translated("start alignment"));
        alignStatus(step)->setPixmap(QPixmap());
    }
    m_panel->align1->setEnabled(true);
    m_panel->align2->setEnabled(false);
    m_panel->align3->setEnabled(false);
    m_panel->alignClear->setEnabled(false);
    // The points are dropped by the getView that follows requestView, and the next getPos places
    // the image afresh. An alignment already stored for the design stays in alignMaps.
    alignState = NotPlaced;
    emit requestView();
}
