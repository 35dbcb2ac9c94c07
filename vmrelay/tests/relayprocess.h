#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace relaytest {

// A guest image folder and the two shared folders, in a private temporary
// folder. The root disk tells the stand-in guest how to behave.
class GuestFolders {
public:
    explicit GuestFolders(const QString& rootDisk = QStringLiteral("mode=echo\n"),
                          const QStringList& imageFiles = {QStringLiteral("vmlinuz"), QStringLiteral("initrd.img")});
    QString imageDir() const { return dir_.filePath(QStringLiteral("image")); }
    QString synopsysDir() const { return dir_.filePath(QStringLiteral("synopsys")); }
    QString scriptsDir() const { return dir_.filePath(QStringLiteral("scripts")); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The three folder options.
    QStringList folderArguments() const;

private:
    QTemporaryDir dir_;
};

// The vmrelay program, run as Korvane would start it.
class RelayProcess {
public:
    ~RelayProcess();
    void start(const QStringList& arguments);
    // Starts with the folders of `folders` on a port the system picks, and
    // waits until the machine runs; false (with the output so far) otherwise.
    bool startRunning(const GuestFolders& folders, const QStringList& extra = {});
    // Waits until standard error holds `text`.
    bool waitForMessage(const QString& text, int timeoutMs = 20000);
    // Waits for the end; -1 when it did not end on its own in time.
    int waitForExit(int timeoutMs = 20000);
    void terminate() { process_.terminate(); }
    std::uint16_t port() const; // from the "listening on" message
    qint64 pid() const { return process_.processId(); }
    QString errorText();
    // The console log named in the "guest console" message.
    QString consoleLogPath();

private:
    QProcess process_;
    QString stderr_;
    qint64 pid_ = 0;
};

} // namespace relaytest
