/*
 * Gives tests a private file tree to work in, fills it with text files and library directories,
 * and reads it back as comparable text. A ScopedHome must exist before code that looks at HOME or
 * the working directory runs. Both are process-wide, so tests that use it can't run in parallel
 * threads.
 */
#include "testdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

ScopedHome::ScopedHome()
    : m_oldHome(qgetenv("HOME"))
    , m_oldCwd(QDir::currentPath())
{
    m_home = QDir(m_root.path()).filePath(QStringLiteral("home"));
    m_work = QDir(m_root.path()).filePath(QStringLiteral("work"));
    // The directories must exist before the switch, as setCurrent fails on a missing one.
    QDir().mkpath(m_home);
    QDir().mkpath(m_work);
    qputenv("HOME", QFile::encodeName(m_home));
    QDir::setCurrent(m_work);
}

ScopedHome::~ScopedHome()
{
    // The process leaves the tree here, before m_root is destroyed after this body and removes it.
    QDir::setCurrent(m_oldCwd);
    qputenv("HOME", m_oldHome);
}

void writeTextFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QString readTextFile(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads like an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void makeLibrary(const QString& dir, const QStringList& files, const QString& origFileSystem)
{
    writeTextFile(dir + QStringLiteral("/.oalib"),
                  QStringLiteral("<?xml version=\"1.0\"?>\n<Library DMSystem=\"oaDMFileSys\">\n"
                                 "    <oaDMFileSys libReadOnly=\"No\"\n                 origFileSystem=\"%1\"/>\n</Library>\n")
                      .arg(origFileSystem));
    for (const QString& file : files)
        writeTextFile(dir + QLatin1Char('/') + file, QString());
}

QStringList defineCorpusLibraries(const QString& corpus, const QString& home)
{
    QStringList dirs;
    // The marker's name starts with a dot, so the search needs QDir::Hidden to find it.
    QDirIterator it(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs << QFileInfo(it.next()).absolutePath();
    // The iterator promises no order; sorting makes lib.defs the same on every run.
    dirs.sort();
    QString defs;
    for (const QString& dir : dirs)
        defs += QStringLiteral("DEFINE %1 %2\n").arg(QFileInfo(dir).fileName(), dir);
    writeTextFile(home + QStringLiteral("/lib.defs"), defs);
    return dirs;
}

QString treeSnapshot(const QString& root)
{
    QStringList lines;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = base.relativeFilePath(info.filePath());
        // Links are tested first because isDir follows them and would report a link to a directory
        // as a directory.
        if (info.isSymLink())
            lines << relative + QStringLiteral(": link -> ") + info.symLinkTarget();
        else if (info.isDir())
            lines << relative + QStringLiteral(": dir");
        else
            lines << relative + QStringLiteral(": ") + readTextFile(info.filePath());
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

bool isCaseSensitiveFileSystem(const QString& dir)
{
    const QString lower = QDir(dir).filePath(QStringLiteral("case-probe"));
    writeTextFile(lower, QStringLiteral("x"));
    // The file exists only in lower case, so finding it in upper case means that case is ignored.
    const bool sensitive = !QFileInfo::exists(QDir(dir).filePath(QStringLiteral("CASE-PROBE")));
    QFile::remove(lower);
    return sensitive;
}
