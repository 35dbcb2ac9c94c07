/*
 * Redirects HOME and the working directory to a temporary folder, turns each directory holding a
 * .oalib file into a lib.defs line there, and restores both settings on destruction.
 */
#include "corpushome.h"

#include "oakitcontrol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace oa;

CorpusHome::CorpusHome(const QString& corpus)
    : oldHome(qgetenv("HOME"))
    , oldCwd(QDir::currentPath())
{
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir::setCurrent(home.path());
    oakit::reset();
    // The Hidden flag is needed because a dot file would otherwise be skipped.
    QDirIterator it(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs << QFileInfo(it.next()).absolutePath();
    dirs.sort();
    QFile defs(home.filePath(QStringLiteral("lib.defs")));
    if (defs.open(QIODevice::WriteOnly))
        for (const QString& dir : dirs)
            defs.write(QStringLiteral("DEFINE %1 %2\n").arg(QFileInfo(dir).fileName(), dir).toUtf8());
}

CorpusHome::~CorpusHome()
{
    oakit::reset();
    // Leaves the folder before the member's destructor deletes it.
    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);
}
