/*
 * Walks a corpus folder and lists the files that begin with the database magic number, each with
 * its size and a kind taken from its file name. Content alone decides whether a file is listed;
 * the name only sets the label.
 */
#include "corpusfiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace oatest {

namespace {

QString kindOf(const QString& name)
{
    // The whole suffix counts: "layout.oa-" is a backup, not a layout, while "tech.db-" ends up as
    // other.
    if (name.endsWith(QLatin1String(".oa-")))
        return QStringLiteral("backup");
    if (name == QLatin1String("layout.oa"))
        return QStringLiteral("layout");
    if (name == QLatin1String("sch.oa") || name == QLatin1String("schematic.oa"))
        return QStringLiteral("schematic");
    if (name == QLatin1String("symbol.oa"))
        return QStringLiteral("symbol");
    if (name == QLatin1String("tech.db"))
        return QStringLiteral("tech");
    if (name == QLatin1String("data.dm"))
        return QStringLiteral("dm");
    return QStringLiteral("other");
}

} // namespace

QList<CorpusFile> corpusDatabases(const QString& corpusDir)
{
    QList<CorpusFile> files;
    QDirIterator it(corpusDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray magic = file.read(4);
        // The same four bytes are accepted in either order. A file shorter than four bytes matches
        // neither and is skipped.
        if (magic != QByteArray::fromHex("67452301") && magic != QByteArray::fromHex("01234567"))
            continue;
        files.append({path, kindOf(QFileInfo(path).fileName()), file.size()});
    }
    // Directory iteration has no fixed order; sorting by path keeps reports comparable between
    // runs.
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
    return files;
}

} // namespace oatest
