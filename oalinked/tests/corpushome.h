#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A scratch HOME and working directory whose lib.defs defines every library
// of the real corpus under its directory's name; the kit stand-in starts
// empty and is emptied again at the end.
class CorpusHome {
public:
    explicit CorpusHome(const QString& corpus);
    ~CorpusHome();
    CorpusHome(const CorpusHome&) = delete;
    CorpusHome& operator=(const CorpusHome&) = delete;

    // The library directories, sorted.
    const QStringList& libraryDirs() const { return dirs; }

private:
    QTemporaryDir home;
    QByteArray oldHome;
    QString oldCwd;
    QStringList dirs;
};
