/*
 * Turns the ticks of a repeating timer, which runs from init until close or destruction, into
 * image-update signals, and answers each image request with a fresh grab of the primary screen.
 */
#include "backgroundpluginexample.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

constexpr int kRefreshMs = 100;

} // namespace

backgroundPlugInExample::backgroundPlugInExample()
{
    connect(&timer, &QTimer::timeout, this, &backgroundPlugInExample::triggerTimer);
    timer.setSingleShot(false);
}

backgroundPlugInExample::~backgroundPlugInExample()
{
    timer.stop();
}

void backgroundPlugInExample::init()
{
    timer.start(kRefreshMs);
}

void backgroundPlugInExample::close()
{
    timer.stop();
}

QImage backgroundPlugInExample::getImage()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 with a size of -1 takes the whole screen; with no screen at all the caller gets a
    // null image.
    return screen ? screen->grabWindow(0, 0, 0, -1, -1).toImage() : QImage();
}

void backgroundPlugInExample::getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX,
                                     double* shearY, double* angle)
{
    // The seven values are read and printed but not written, so the placement stays as the caller
    // passed it.
    if (!x || !y || !scaleX || !scaleY || !shearX || !shearY || !angle)
        return;
    std::printf(" pos (%f,%f) scale (%f,%f), shear (%f,%f) angle (%f)\n", *x, *y, *scaleX, *scaleY, *shearX, *shearY,
                *angle);
    std::fflush(stdout);
}

QString backgroundPlugInExample::getName()
{
    return QStringLiteral("example plugin");
}

void backgroundPlugInExample::triggerTimer()
{
    emit imageUpdate();
}
