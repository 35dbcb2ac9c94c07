#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kvtest {

struct ProcessResult {
    bool finished = false; // ended on its own within the time limit
    int exitCode = -1;
    QString out, err;
};

// Runs a program with these arguments and waits for it; one still running
// at the time limit is killed.
ProcessResult runProgram(const QString& program, const QStringList& args, int timeoutMs = 120000,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// Runs the kvhost program ($KVHOST_BIN) the same way.
ProcessResult runKvhost(const QStringList& args, int timeoutMs = 120000,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace kvtest
