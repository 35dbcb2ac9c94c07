#pragma once

#include "ownprocess.h"
#include "pluginhandle.h"

#include <ngspicePlugIn.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace spicetest {

// The plug-in loaded the way Korvane loads it, pointed at this build's engine
// data tree.
struct LoadedSpice {
    kvhost::PluginHandle handle;
    ngspicePlugIn* spice = nullptr;
};

// Loads spicesim and, when `start` is set, starts its engine; a failure fails
// the test (wrap the call in ASSERT_NO_FATAL_FAILURE).
void loadSpice(LoadedSpice& loaded, bool start = true);

// Loads `netlist` (lines separated by "\n") and runs it; a failure fails the test.
void loadAndRun(ngspicePlugIn& spice, const char* netlist, int timeoutMs = 60000);

QStringList netlistLines(const char* netlist);

// The real values of a vector; fails the test when the engine has no such vector.
QList<double> realValues(ngspicePlugIn& spice, const QString& name);

// Netlists used by several tests.
// RC low-pass, time constant 1 ms, step input, 5 ms.
extern const char kRcTransient[];
// The same RC low-pass, swept from 1 Hz to 1 MHz.
extern const char kRcAcSweep[];
// A transient of many seconds, for time-outs and stops.
extern const char kLongTransient[];
// A transient of about a second that reports its progress.
extern const char kSecondTransient[];

} // namespace spicetest

// Runs the current test in its own process with the engine started, and
// declares `spice` as the plug-in's interface.
#define START_SPICE_IN_OWN_PROCESS(spice)                                   \
    SPICE_TEST_IN_OWN_PROCESS();                                            \
    spicetest::LoadedSpice loadedSpice;                                     \
    ASSERT_NO_FATAL_FAILURE(spicetest::loadSpice(loadedSpice));             \
    ngspicePlugIn& spice = *loadedSpice.spice
