#pragma once

// Texts and engine commands of the SPICE plug-in, in one place.
namespace spice {

// Error texts handed to Korvane.
inline constexpr char kInitFailed[] = "ngSpice_Init failed";
inline constexpr char kNotInitialized[] = "ngspice plugin not initialized";
inline constexpr char kCommandFailed[] = "ngspice command failed: %1";
inline constexpr char kNetlistRejected[] = "ngspice rejected the netlist";
inline constexpr char kReadTimedOut[] = "ngspice timed out reading the netlist";
inline constexpr char kReadStopped[] = "ngspice stopped reading the netlist";
inline constexpr char kTimedOut[] = "ngspice simulation timed out";
inline constexpr char kHaltFailed[] = "ngspice could not halt the running simulation: try again when it has ended";
inline constexpr char kEngineQuit[] = "ngspice has quit and cannot simulate again until Korvane restarts";
inline constexpr char kDidNotStart[] = "ngspice simulation did not start";
inline constexpr char kExitMessage[] = "ngspice exit %1";
inline constexpr char kRunInProgress[] = "ngspice simulation in progress: wait for run to return or call stop";
inline constexpr char kCodeModelHint[] =
    "Unknown XSPICE code model. Built-in analog/digital models are linked into spicesim.";

// Engine commands the plug-in sends itself.
inline constexpr char kCmdNoMoreMode[] = "set nomoremode";
inline constexpr char kCmdBgRun[] = "bg_run";
inline constexpr char kCmdBgHalt[] = "bg_halt";
inline constexpr char kCmdBgSource[] = "bg_source ";
// A netlist's quit (and exit, its alias in spinit) would tear the engine down
// for good: in Korvane there is no batch run for it to end, so it only says so.
// %1 is the command word in one of its spellings.
inline constexpr char kCmdDisarmQuit[] = "alias %1 echo quit ignored: the engine stays loaded";
inline constexpr char kCmdDestroyAll[] = "destroy all";

// Title line given to the engine for a netlist whose first line is blank.
inline constexpr char kBlankTitle[] = "*";

// Status text the engine sends when a simulation has ended.
inline constexpr char kStatusReady[] = "--ready--";

// Engine data tree below the resource directory, first match wins.
inline constexpr char kDataTreeBundled[] = "ngspice/share/ngspice";
inline constexpr char kDataTreePlain[] = "share/ngspice";

// Timing of run's wait loop.
inline constexpr int kWaitStepMs = 50;
inline constexpr int kStartGraceMs = 500;
// How long a halt waits for a background thread that was asked for to start.
inline constexpr int kBackgroundStartWaitMs = 2000;
// How long loadCircuit, which has no time-out of its own, waits for the engine
// to read a netlist.
inline constexpr int kReadTimeoutMs = 60000;

} // namespace spice
