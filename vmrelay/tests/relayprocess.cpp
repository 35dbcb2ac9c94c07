/*
 * Runs the real relay program as a child process on temporary folders and follows it through what
 * it prints to standard error. Reads of that stream are gathered in one growing text, which the
 * waiting calls and the lookups of port and console log search. A test starts the process, waits
 * for a message or for the exit, and leaves the ending to the destructor if it is still running.
 */
#include "relayprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

namespace relaytest {

GuestFolders::GuestFolders(const QString& rootDisk, const QStringList& imageFiles)
{
    QDir root(dir_.path());
    for (const char* folder : {"image", "synopsys", "scripts"})
        root.mkdir(QString::fromLatin1(folder));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    for (const QString& name : imageFiles)
        write(imageDir() + QLatin1Char('/') + name, "stand-in " + name.toUtf8() + "\n");
    // A null string leaves rootfs.img out altogether, while an empty but non-null one creates an
    // empty file.
    if (!rootDisk.isNull())
        write(imageDir() + QStringLiteral("/rootfs.img"), rootDisk.toUtf8());
}

QStringList GuestFolders::folderArguments() const
{
    return {QStringLiteral("--image-dir"), imageDir(), QStringLiteral("--synopsys-dir"), synopsysDir(),
            QStringLiteral("--scripts-dir"), scriptsDir()};
}

RelayProcess::~RelayProcess()
{
    // Ended the way Korvane ends it, so the relay stops its machine and tidies up.
    if (process_.state() != QProcess::NotRunning) {
        // On Unix this sends SIGTERM; the kill follows only after 10 seconds without an exit.
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    if (pid_ > 0)
        QFile::remove(QStringLiteral("/tmp/vmrelay-console-%1.log").arg(pid_));
}

void RelayProcess::start(const QStringList& arguments)
{
    process_.setProgram(QStringLiteral(KV_VMRELAY_BIN));
    process_.setArguments(arguments);
    process_.start();
    process_.waitForStarted(10000);
    // Kept because QProcess gives 0 once the process has ended, and the destructor still needs the
    // number for the log's name.
    pid_ = process_.processId();
}

bool RelayProcess::startRunning(const GuestFolders& folders, const QStringList& extra)
{
    // Port 0 lets the system pick, so runs do not collide; port() finds the number later.
    start(folders.folderArguments() + QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extra);
    return waitForMessage(QStringLiteral("VM running"));
}

QString RelayProcess::errorText()
{
    // Reading empties QProcess's buffer, so the text is added to what came before and earlier
    // messages can still be found.
    stderr_ += QString::fromUtf8(process_.readAllStandardError());
    return stderr_;
}

bool RelayProcess::waitForMessage(const QString& text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!errorText().contains(text)) {
        // Looks once more, since the message may have arrived just before the process ended.
        if (timer.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
            return errorText().contains(text);
        process_.waitForReadyRead(100);
    }
    return true;
}

int RelayProcess::waitForExit(int timeoutMs)
{
    // waitForFinished also gives false for a process that has already ended, so only one still
    // running counts as a timeout.
    if (!process_.waitForFinished(timeoutMs) && process_.state() != QProcess::NotRunning)
        return -1;
    // Gathers the last output for later lookups.
    errorText();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

std::uint16_t RelayProcess::port() const
{
    // Searches only text gathered so far, so errorText or a waiting call must come first; without
    // a match the port is 0.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(stderr_);
    return match.hasMatch() ? static_cast<std::uint16_t>(match.captured(1).toUInt()) : 0;
}

QString RelayProcess::consoleLogPath()
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("guest console: (\\S+)")).match(errorText());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace relaytest
