/*
 * Connects the host's background interface to three parts: the microscope client, the control
 * panel and the alignment. init creates them once and wires their signals; calls that arrive
 * earlier store their value or do nothing. The host is told by signal that an image or position
 * changed and fetches it through getImage and getPos. In live mode the image is the client's scan,
 * in the other modes a prepared overlay. Placement itself is left to the alignment, whose state
 * also decides whether an overlay is shown.
 */
#include "backgroundsem.h"

#include "panelentry.h"
#include "semalignment.h"
#include "sembackconstants.h"
#include "semcontrol.h"
#include "semoverlay.h"
#include "semsettings.h"
#include "tescan.h"

#include <QSettings>

#include <cmath>
#include <cstdio>
#include <exception>

using namespace semback;

namespace {

// Every interface operation is a boundary: nothing thrown inside leaves it.
template <class Body>
auto guarded(const char* operation, Body&& body) -> decltype(body())
{
    // The body runs here, and its result is passed on when nothing is thrown.
    try {
        return body();
    } catch (const std::exception& e) {
        std::printf("semback: %s failed: %s\n", operation, e.what());
    } catch (...) {
        std::printf("semback: %s failed\n", operation);
    }
    std::fflush(stdout);
    // After a failure the caller gets a value-initialised result: a null QImage from getImage,
    // nothing from the void operations.
    return decltype(body())();
}

// Selects the first entry that contains `text` (ignoring case); none, no change.
void selectEntry(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchContains);
    if (index >= 0)
        list->setCurrentIndex(index);
}

} // namespace

backgroundSEM::backgroundSEM()
{
    // Single shot, because getImage restarts it: it fires when 5 s pass without an image request,
    // and then waits for the next getImage or init.
    refreshTimer.setSingleShot(true);
    connect(&refreshTimer, &QTimer::timeout, this, &backgroundSEM::triggerTimer);
}

backgroundSEM::~backgroundSEM()
{
    refreshTimer.stop();
    // The parts exist only after init. Settings are saved first because saveSettings reads both
    // the client and the alignment, which is a child of this object and outlives this body.
    if (client) {
        // Only a session that reached the microscope has settings worth keeping.
        if (client->state >= tescan::Connected)
            guarded("saving settings", [this] { saveSettings(); });
        delete client;
    }
    // The QPointer is null if the panel's new parent has already destroyed it, and deleting null
    // does nothing.
    delete panel.data();
}

void backgroundSEM::init()
{
    guarded("init", [this] {
        // A repeated init, for instance after close, restarts the timer and keeps the existing
        // parts with their connections.
        refreshTimer.start(kRefreshIntervalMs);
        if (client)
            return;
        createParts();
        connectParts();
        // The order matters: getDesignName below may find a stored alignment, set the state to
        // Aligned and enable the buttons again, which these lines would undo if they ran later.
        alignment->alignState = semAlignment::NotPlaced;
        for (QPushButton* button : {panel->align1, panel->align2, panel->align3, panel->alignClear})
            button->setEnabled(false);
        // Korvane may name the design before init: its alignment is found now.
        if (!designName.isNull())
            alignment->getDesignName(designName);
        emit imageUpdate();
    });
}

void backgroundSEM::createParts()
{
    const QSettings store;
    const semsettings::Settings stored = semsettings::read(store);
    int dwellTime = stored.dwellTime;
    int imageSize = stored.imageSize;
    // Dwell time and image size are judged as a pair, so both fall back to the defaults even if
    // just one of them is the cause.
    if (!semsettings::scanUsable(dwellTime, imageSize)) {
        dwellTime = kDefaultDwellTimeNs;
        imageSize = kDefaultImageSize;
    }
    displayMode = stored.display;

    client = new tescan(stored.detector, dwellTime, imageSize, this);
    // Only the flag is set; this class asks for a connection later, in connectToSEM.
    if (displayMode == semoverlay::Live)
        client->scanning = true;

    panel = new semControl;
    panel->host->setText(stored.host);
    panel->port->setValue(stored.port);
    // Before the connections exist: these reach neither the client nor us.
    selectEntry(panel->dwellTime, QString::number(dwellTime) + QStringLiteral("ns"));
    selectEntry(panel->imageSize, QString::number(imageSize) + QStringLiteral("x"));

    alignment = new semAlignment(client, panel, this);
    // The stored maps must be in place before init passes on the design name, which is looked up
    // in them. The unit is copied because setDatabaseUnits may have been called before the
    // alignment existed.
    alignment->alignMaps = stored.alignMaps;
    alignment->databaseUnits = databaseUnits;

    emit addWidget(panel, QString::fromLatin1(kPanelTitle));

    // The order follows the mode numbers, since the mode is used as the index: 2 checks the cross
    // button. A stored mode outside 0 to 3 checks none.
    QRadioButton* const modeButtons[] = {panel->displayLive, panel->displayBox, panel->displayCross,
                                         panel->displayNone};
    if (displayMode >= 0 && displayMode < 4)
        modeButtons[displayMode]->setChecked(true);
    if (displayMode != semoverlay::Live)
        setScanControlsEnabled(false);
    // The alignment has to exist by now, because prepareImage reads its state and snapshot size.
    prepareImage();
}

void backgroundSEM::connectParts()
{
    connect(client, &tescan::setStatus, panel, &semControl::setStatus);
    connect(client, &tescan::imageChanged, this, &backgroundSEM::newImageData);
    connect(panel->connectButton, &QPushButton::clicked, this, &backgroundSEM::connectToSEM);
    connect(panel->disconnectButton, &QPushButton::clicked, client, &tescan::disconnected);
    connect(client, &tescan::detectorInfo, panel, &semControl::detectorInfo);
    connect(panel->detector, &QComboBox::currentTextChanged, client, &tescan::setDetector);
    connect(panel->dwellTime, &QComboBox::currentTextChanged, client, &tescan::setDewellTime);
    connect(panel->imageSize, &QComboBox::currentTextChanged, this, &backgroundSEM::newImageSize);
    connect(panel->freezeButton, &QPushButton::clicked, this, &backgroundSEM::cloneImage);
    connect(client, &tescan::zoomed, this, &backgroundSEM::updatePos);
    connect(client, &tescan::stageMoved, this, &backgroundSEM::updatePos);
    // clicked comes from the user and not from setChecked, so checking a button in code does not
    // run displayChanged.
    for (QRadioButton* mode : {panel->displayBox, panel->displayNone, panel->displayCross, panel->displayLive})
        connect(mode, &QRadioButton::clicked, this, &backgroundSEM::displayChanged);
    connect(panel->stageToView, &QPushButton::clicked, this, &backgroundSEM::stageToView);
    connect(panel->viewToStage, &QPushButton::clicked, this, &backgroundSEM::viewToStage);
    connect(panel->align1, &QPushButton::clicked, this, &backgroundSEM::align1);
    connect(panel->align2, &QPushButton::clicked, this, &backgroundSEM::align2);
    connect(panel->align3, &QPushButton::clicked, this, &backgroundSEM::align3);
    connect(panel->alignClear, &QPushButton::clicked, this, &backgroundSEM::alignClear);

    // These signals are passed straight on, so the host needs to listen to this object alone.
    connect(alignment, &semAlignment::posUpdate, this, &backgroundSEM::posUpdate);
    connect(alignment, &semAlignment::centerImage, this, &backgroundSEM::centerImage);
    connect(alignment, &semAlignment::requestAlignManuel, this, &backgroundSEM::requestAlignManuel);
    connect(alignment, &semAlignment::requestView, this, &backgroundSEM::requestView);
    connect(alignment, &semAlignment::requestDefaultMode, this, &backgroundSEM::requestDefaultMode);
    // Sent from inside getPos once the state is Placed, so prepareImage now builds the overlay of
    // the chosen mode instead of the empty one.
    connect(alignment, &semAlignment::placed, this, [this] {
        prepareImage();
        emit imageUpdate();
        emit centerImage();
    });
    connect(alignment, &semAlignment::imageSizeChanged, this, [this] {
        prepareImage();
        if (displayMode != semoverlay::Live)
            emit imageUpdate();
    });
}

void backgroundSEM::close()
{
    // The client, panel and alignment stay alive for a later init; the destructor frees the client
    // and the panel.
    refreshTimer.stop();
}

QImage backgroundSEM::getImage()
{
    return guarded("getImage", [this] {
        // Each request postpones the keep-alive by another 5 s.
        refreshTimer.start(kRefreshIntervalMs);
        // Before init there is no client, and the overlay returned is still a null image.
        return displayMode != semoverlay::Live || !client ? overlay : client->liveImage;
    });
}

void backgroundSEM::getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX, double* shearY,
                           double* angle)
{
    guarded("getPos", [&] {
        // Before init, or with a null pointer among the seven, the caller's values stay untouched.
        if (alignment && x && y && scaleX && scaleY && shearX && shearY && angle)
            alignment->getPos(x, y, scaleX, scaleY, shearX, shearY, angle);
    });
}

QString backgroundSEM::getName()
{
    return QString::fromLatin1(kPluginName);
}

void backgroundSEM::setDatabaseUnits(double metresPerUnit)
{
    // Every length conversion divides by it.
    if (!(metresPerUnit > 0) || !std::isfinite(metresPerUnit)) {
        // The negated comparison also catches NaN, and isfinite catches infinity. The previous
        // unit stays in force.
        std::printf("semback: database unit %g m refused\n", metresPerUnit);
        std::fflush(stdout);
        return;
    }
    // Kept here as well, so that a unit set before init reaches the alignment when createParts
    // makes it.
    databaseUnits = metresPerUnit;
    if (alignment)
        alignment->databaseUnits = metresPerUnit;
}

void backgroundSEM::getView(double scale, int x, int y, int width, int height)
{
    guarded("getView", [&] {
        if (alignment)
            alignment->getView(scale, x, y, width, height);
    });
}

void backgroundSEM::getDesignName(QString name)
{
    guarded("getDesignName", [&] {
        // Remembered even without an alignment; init hands it over later.
        designName = name;
        if (alignment)
            alignment->getDesignName(name);
    });
}

void backgroundSEM::triggerTimer()
{
    emit imageUpdate();
}

void backgroundSEM::newImageData()
{
    emit imageUpdate();
}

void backgroundSEM::connectToSEM()
{
    // Going back to NotPlaced starts placement anew: the getView that answers requestView records
    // the view centre, and the following getPos puts the image there.
    client->connectToSEM(panel->host->text(), panel->port->value());
    alignment->alignState = semAlignment::NotPlaced;
    emit requestView();
}

void backgroundSEM::newImageSize(const QString& text)
{
    int size = 0;
    // "1024x1024" gives 1024. A text without an 'x', such as the empty one of a cleared list, is
    // ignored.
    if (!leadingNumber(text, QLatin1Char('x'), &size))
        return;
    client->setImageSize(size);
    emit imageUpdate();
    emit posUpdate();
}

void backgroundSEM::alignManuel()
{
    emit requestAlignManuel();
}

void backgroundSEM::alignAssist()
{
    emit requestAlignAssist();
}

void backgroundSEM::cloneImage()
{
    emit requestCloneImage();
}

void backgroundSEM::updatePos()
{
    // The position is always announced. The image is announced only for an overlay that has been
    // placed; live frames arrive through newImageData.
    emit posUpdate();
    if (displayMode != semoverlay::Live && alignment->alignState > semAlignment::ViewRecorded)
        emit imageUpdate();
}

void backgroundSEM::prepareImage()
{
    // Until the image is placed nothing is shown in the overlay modes.
    const int mode = alignment->alignState >= semAlignment::Placed ? displayMode : int(semoverlay::None);
    // When makeOverlay returns no image, the previous overlay is kept.
    if (std::optional<QImage> image = semoverlay::makeOverlay(mode, alignment->snapSize, client->liveImage))
        overlay = *image;
}

void backgroundSEM::setScanControlsEnabled(bool enabled)
{
    // The element type is spelled out because the list mixes combo boxes and a button, from which
    // no common type can be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{panel->detector, panel->dwellTime, panel->imageSize,
                                                            panel->freezeButton})
        control->setEnabled(enabled);
}

void backgroundSEM::displayChanged()
{
    // Live is the result when none of the other three buttons is checked.
    int mode = semoverlay::Live;
    if (panel->displayBox->isChecked())
        mode = semoverlay::Box;
    else if (panel->displayNone->isChecked())
        mode = semoverlay::None;
    else if (panel->displayCross->isChecked())
        mode = semoverlay::Cross;
    // Clicking the active mode again must not stop or restart the scan.
    if (mode == displayMode)
        return;
    // Leaving live mode ends the scan and locks the controls that only make sense while scanning.
    if (displayMode == semoverlay::Live) {
        if (client->scanning)
            client->stopScan();
        setScanControlsEnabled(false);
    }
    if (mode == semoverlay::Live) {
        if (!client->scanning)
            client->startScan();
        displayMode = mode;
        setScanControlsEnabled(true);
    } else {
        // Set before prepareImage, which reads displayMode to choose the overlay.
        displayMode = mode;
        prepareImage();
    }
    emit imageUpdate();
}

void backgroundSEM::stageToView()
{
    // Only starts the move: the alignment asks for the view, and the stage is sent when getView
    // delivers it.
    alignment->stageToView();
}

void backgroundSEM::viewToStage()
{
    alignment->viewToStage();
}

void backgroundSEM::align1()
{
    alignment->align1();
}

void backgroundSEM::align2()
{
    alignment->align2();
}

void backgroundSEM::align3()
{
    alignment->align3();
}

void backgroundSEM::alignClear()
{
    alignment->alignClear();
}

void backgroundSEM::saveSettings()
{
    // Host, port and scan values come from the client and not from the panel's widgets; the
    // display mode is this object's own.
    semsettings::Settings s;
    s.imageSize = client->imageSize;
    s.port = client->port;
    s.host = client->host;
    s.detector = client->detector;
    s.dwellTime = client->dwellTime;
    s.display = displayMode;
    s.alignMaps = alignment->alignMaps;
    QSettings store;
    semsettings::write(store, s);
}
