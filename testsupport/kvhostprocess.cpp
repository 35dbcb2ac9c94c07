/*
 * Runs a program to its end or its time limit and returns its exit code and both output streams
 * decoded as UTF-8.
 */
#include "kvhostprocess.h"

#include <QProcess>

namespace kvtest {

ProcessResult runProgram(const QString& program, const QStringList& args, int timeoutMs,
                         const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    ProcessResult result;
    // A crash counts as not finished, just like a timeout or a failed start, and gives exit code
    // -1.
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished)
        process.kill();
    // kill() does not wait, so this gives the process up to five seconds to go.
    process.waitForFinished(5000);
    result.exitCode = result.finished ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ProcessResult runKvhost(const QStringList& args, int timeoutMs, const QProcessEnvironment& environment)
{
    return runProgram(qEnvironmentVariable("KVHOST_BIN"), args, timeoutMs, environment);
}

} // namespace kvtest
