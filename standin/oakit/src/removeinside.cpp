// Removing a directory without ever leaving the library it lies in.
#include "kitinternal.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace oa {

namespace oakit {

void removeInside(const QString& root, const QString& dir)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QFileInfo target(dir);
    if (canonicalRoot.isEmpty() || !target.exists())
        return;
    // A link in the library is removed as a link, never followed.
    if (target.isSymLink()) {
        QFile::remove(dir);
        return;
    }
    const QString canonical = target.canonicalFilePath();
    if (canonical == canonicalRoot || !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        fail("refusing to remove " + kitPath(dir) + ": it is not inside the library " + kitPath(root));
    if (!QDir(canonical).removeRecursively())
        fail("cannot remove " + kitPath(dir));
}

} // namespace oakit

} // namespace oa
