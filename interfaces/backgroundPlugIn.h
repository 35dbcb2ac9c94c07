#pragma once

#include "korvaneiid.h"

#include <QtPlugin>

class QImage;
class QString;

// A background image that Korvane draws behind the layout. Korvane asks for the
// image (getImage) and for its placement in layout coordinates (getPos), and
// reports its view, database unit and design. Implementations declare their own
// signals, at least imageUpdate() and posUpdate().
class backgroundPlugIn {
public:
    virtual ~backgroundPlugIn() {}
    virtual void init() = 0;
    virtual void close() = 0;
    virtual QImage getImage() = 0;
    // The seven placement values (offset, scale, shear, angle in degrees),
    // read and rewritten in place.
    virtual void getPos(double* x, double* y, double* scaleX, double* scaleY, double* shearX, double* shearY,
                        double* angle) = 0;
    virtual QString getName() = 0;
    // Metres per layout database unit.
    virtual void setDatabaseUnits(double metresPerUnit) = 0;
    // Korvane's view: centre (x, y) in database units, size in screen pixels,
    // scale in screen pixels per database unit.
    virtual void getView(double scale, int x, int y, int width, int height) = 0;
    virtual void getDesignName(QString name) = 0;
};

#define backgroundPlugIn_iid KORVANE_IID("backgroundPlugIn/1.1")
Q_DECLARE_INTERFACE(backgroundPlugIn, backgroundPlugIn_iid)
