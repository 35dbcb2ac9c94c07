/*
 * Finds the test data folders, with environment variables taking precedence over the built-in
 * locations.
 */
#include "shareddata.h"

#include <QDir>
#include <QFileInfo>

namespace kvtest {

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("KV_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KV_DEFAULT_SOURCE_DIR) : fromEnv;
}

QString sharedDir()
{
    QString dir = qEnvironmentVariable("KV_SHARED_DIR");
    if (dir.isEmpty())
        dir = QDir(sourceDir()).absoluteFilePath(QStringLiteral("../shared"));
    const QFileInfo info(dir);
    // The canonical path has links and ".." resolved; a folder that does not exist gives an empty
    // string, which oaCorpusDir() checks for.
    return info.isDir() ? info.canonicalFilePath() : QString();
}

QString oaCorpusDir()
{
    const QString shared = sharedDir();
    if (shared.isEmpty())
        return {};
    const QFileInfo info(shared + QStringLiteral("/oa-corpus"));
    return info.isDir() ? info.canonicalFilePath() : QString();
}

} // namespace kvtest
