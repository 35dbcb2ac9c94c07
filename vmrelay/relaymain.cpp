/*
 * Takes the relay through its whole life: configure, listen, start the guest, serve the main loop,
 * stop. A step runs only when the one before it succeeded, and each failure has its own exit code.
 */
#include "relaymain.h"

#include "relaylog.h"
#include "stopsignal.h"
#include "vmrelayrunner.h"

#include <QFile>

#include <signal.h>

#include <cerrno>

namespace vmrelay {

namespace {

std::string localPath(const QString& path)
{
    // Uses Qt's file name encoding, so names outside ASCII still match those on disk.
    return QFile::encodeName(path).toStdString();
}

const char* describe(const VmError& error)
{
    // The result may point into `error`, so it must be used while that object is alive and
    // unchanged.
    return error.description.empty() ? "?" : error.description.c_str();
}

// Signal 0 delivers nothing and only probes the process. A pid of 0 or below switches the check
// off; kill would take such a value as a process group.
bool parentGone(long long parentPid)
{
    // Only "no such process" counts: a probe refused for another reason
    // (another user's process) says the parent is still there.
    return parentPid > 0 && ::kill(static_cast<pid_t>(parentPid), 0) != 0 && errno == ESRCH;
}

} // namespace

int runRelay(const RelayOptions& options, VmrelayRunner& runner, VmPlatform& platform)
{
    VmError error;
    if (!runner.configureWithImageDir(localPath(options.imageDir), localPath(options.synopsysDir),
                                      localPath(options.scriptsDir), localPath(options.cacheDir), &error)) {
        relayPrint("fatal: configure failed: %s\n", describe(error));
        return kExitConfigureFailed;
    }
    if (!runner.listenHostPort(options.port, &error)) {
        relayPrint("fatal: listen failed: %s\n", describe(error));
        return kExitListenFailed;
    }
    if (!runner.startWithError(&error)) {
        relayPrint("fatal: VM start failed: %s\n", describe(error));
        // Listening has already succeeded here, so a failed start still goes through stop.
        runner.stop();
        return kExitStartFailed;
    }
    relayPrint("VM running \u2014 Ctrl+C to stop\n");
    // The main loop is served in 250 ms slices so that the stop flag and the parent are checked
    // between them.
    while (!g_stop) {
        platform.runMainLoop(kRunLoopSlice);
        if (parentGone(options.parentPid)) {
            relayPrint("parent %lld gone \u2014 stopping VM\n", options.parentPid);
            break;
        }
    }
    runner.stop();
    return 0;
}

} // namespace vmrelay
