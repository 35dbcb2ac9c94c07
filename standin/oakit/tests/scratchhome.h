#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A scratch directory that is HOME and the working directory while it lives,
// with helpers for the library trees tests build in it. Shared by the tests
// of the kit stand-in and of the linked plug-in.
class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes a file, making its directories, and returns its path.
    QString write(const QString& relative, const QByteArray& content = {}) const;
    // A library directory with .oalib and an empty file for each "cell/view/file".
    QString makeLibrary(const QString& relative, const QStringList& files = {}, bool readOnly = false) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QString m_oldCwd;
};
