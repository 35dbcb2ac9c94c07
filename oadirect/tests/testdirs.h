#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary HOME and working directory for the duration of a test, so that
// lib.defs lookups never see the real ones; both are restored afterwards.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    QString home() const { return m_home; }
    QString work() const { return m_work; }
    // A path inside the temporary tree (neither home nor work).
    QString path(const QString& relative) const { return m_root.filePath(relative); }

private:
    QTemporaryDir m_root;
    QString m_home, m_work;
    QByteArray m_oldHome;
    QString m_oldCwd;
};

// Writes a text file, creating its directory.
void writeTextFile(const QString& path, const QString& text);
QString readTextFile(const QString& path);

// A library directory with .oalib and, for each "cell/view/file" entry, an
// empty file there (listing reads only names).
void makeLibrary(const QString& dir, const QStringList& files = {}, const QString& origFileSystem = QStringLiteral("Unix"));

// Everything below `root`, hidden entries included, one line per entry in
// path order: the relative path and "dir", "link -> target" or the file's
// text. Links are not followed.
QString treeSnapshot(const QString& root);

// Whether the file system holding `dir` tells "a" from "A".
bool isCaseSensitiveFileSystem(const QString& dir);

// Defines every library directory of the corpus (those holding a library
// marker) in `home`/lib.defs under its directory's name; returns the
// directories, sorted.
QStringList defineCorpusLibraries(const QString& corpus, const QString& home);
