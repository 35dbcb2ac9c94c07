#pragma once

#include "korvaneiid.h"

#include <QString>
#include <QtPlugin>

// Korvane's script-running interface. Korvane hands in its script-API table
// once with setApi, then runs script files with run.
class scriptPlugIn2 {
public:
    virtual ~scriptPlugIn2() {}
    // Runs the script file; output receives the script's captured standard
    // output and error, exitCode its exit code. The three opaque pointers are
    // passed on to Korvane's run hooks untouched. Either out-parameter may be null.
    virtual bool run(QString scriptPath, QString* output, void* opaque1, void* opaque2, void* opaque3,
                     int* exitCode) = 0;
    // The table of Korvane's script-API functions; Korvane keeps it alive.
    virtual void setApi(const void* table) = 0;
};

#define scriptPlugIn2_iid KORVANE_IID("scriptPlugIn/2.0")
Q_DECLARE_INTERFACE(scriptPlugIn2, scriptPlugIn2_iid)
