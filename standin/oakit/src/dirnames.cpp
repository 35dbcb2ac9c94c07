// Directory names of cells and views, and removing a directory without ever
// leaving the library it lies in.
#include "kitinternal.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace oakit {

namespace {

bool isPlain(char16_t c)
{
    // "#" is the escape character, so it is escaped itself.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
}

int hexAt(const QString& text, qsizetype pos, int digits)
{
    // The size is checked first because mid() would return a shorter piece at the end of the text,
    // and a cut-off escape such as "#4" would then pass as a number.
    if (pos + digits > text.size())
        return -1;
    bool ok = false;
    const int value = text.mid(pos, digits).toInt(&ok, 16);
    return ok ? value : -1;
}

} // namespace

QString toDirName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Works per UTF-16 unit: "a b" gives "a#20b", U+00E9 gives "#e9" and U+20AC gives
        // "#u20ac". A character beyond U+FFFF becomes two escapes, which fromDirName joins again.
        if (isPlain(u))
            out += c;
        else if (u <= 0xff)
            out += QStringLiteral("#%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("#u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString fromDirName(const QString& dirName)
{
    QString out;
    for (qsizetype i = 0; i < dirName.size();) {
        if (dirName[i] == QLatin1Char('#')) {
            const int wide = i + 1 < dirName.size() && dirName[i + 1] == QLatin1Char('u') ? hexAt(dirName, i + 2, 4) : -1;
            const int narrow = hexAt(dirName, i + 1, 2);
            // toDirName writes the wide form only above 0xff, so a smaller value such as "#u0041"
            // is no escape and stays as it stands.
            if (wide > 0xff) {
                out += QChar(char16_t(wide));
                i += 6;
                continue;
            }
            if (narrow > 0) {
                out += QChar(char16_t(narrow));
                i += 3;
                continue;
            }
        }
        // Reached by plain characters and by a "#" that starts no valid escape: "#zz" comes back
        // as "#zz".
        out += dirName[i++];
    }
    return out;
}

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
    // The slash keeps a sibling out: with the root /libs/a, the directory /libs/ab shares the
    // prefix but does not lie inside. Both paths are canonical, so ".." and links are already
    // resolved.
    if (canonical == canonicalRoot || !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        fail("refusing to remove " + kitPath(dir) + ": it is not inside the library " + kitPath(root));
    if (!QDir(canonical).removeRecursively())
        fail("cannot remove " + kitPath(dir));
}

} // namespace oakit
