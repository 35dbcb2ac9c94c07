/*
 * Sets up a temporary directory as HOME and working directory, and puts the old values back at the
 * end. The other methods build files below it: makeLibrary goes through write for the marker and
 * for each view file, and write creates the directories it needs.
 */
#include "scratchhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

ScratchHome::ScratchHome()
    : m_oldHome(qgetenv("HOME"))
    , m_oldCwd(QDir::currentPath())
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    QDir::setCurrent(m_dir.path());
}

ScratchHome::~ScratchHome()
{
    // The working directory is moved back first, because m_dir removes the scratch directory only
    // after this body has run.
    QDir::setCurrent(m_oldCwd);
    qputenv("HOME", m_oldHome);
}

QString ScratchHome::write(const QString& relative, const QByteArray& content) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // A failed open is recorded as a test failure, but the path is still returned and the test
    // goes on.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(content);
    return file;
}

QString ScratchHome::makeLibrary(const QString& relative, const QStringList& files, bool readOnly) const
{
    write(relative + QStringLiteral("/.oalib"),
          QByteArray("<?xml version=\"1.0\"?>\n<Library DMSystem=\"oaDMFileSys\">\n    <oaDMFileSys libReadOnly=\"")
              + (readOnly ? "Yes" : "No") + "\" origFileSystem=\"Unix\"/>\n</Library>\n");
    for (const QString& file : files)
        write(relative + QLatin1Char('/') + file);
    return path(relative);
}
