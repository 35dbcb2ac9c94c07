#pragma once

#include "korvaneiid.h"

#include <QString>
#include <QThread>
#include <QtPlugin>

// Korvane's interface to a key pad used as a control surface. The plug-in
// object is itself the thread that talks to the device; Korvane calls these
// operations on its own thread and hears of key presses through the object's
// keyPressed(int) signal.
class hidPlugIn : public QThread {
public:
    ~hidPlugIn() override = default;

    virtual bool init(bool debug) = 0;
    virtual void close() = 0;
    virtual void setKey(int key, QString icon, QString text) = 0;
    virtual void setBrightness(int percent) = 0;
    virtual void setUpdateEnabled(bool enabled) = 0;
    virtual int numKeys() = 0;
};

#define hidPlugIn_iid KORVANE_IID("hidPlugIn/1.1")
Q_DECLARE_INTERFACE(hidPlugIn, hidPlugIn_iid)
