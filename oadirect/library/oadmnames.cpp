/*
 * Converts logical names to directory names and back, under the rules of the name space that the
 * library's .oalib file selects. Both name spaces write characters outside letters, digits, "_"
 * and "@" as "#" escapes. The Windows one also puts "%" before each capital, so names differing
 * only in case stay apart on a file system that ignores case, and "%%" before device names. The
 * two directions mirror each other, so a change to one needs the matching change in the other.
 */
#include "oadmnames.h"

#include "oaregularfile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Device names of the Windows name space; their directories get a "%%" prefix.
bool isReservedDeviceName(const QString& lowerName)
{
    static const QStringList simple = {QStringLiteral("aux"), QStringLiteral("con"), QStringLiteral("nul"),
                                       QStringLiteral("prn")};
    if (simple.contains(lowerName))
        return true;
    // Matches com0 to com9 and lpt0 to lpt9. The length test comes first, so index 3 exists and
    // longer names such as "com10" do not match.
    return lowerName.size() == 4 && (lowerName.startsWith(QLatin1String("com")) || lowerName.startsWith(QLatin1String("lpt")))
           && lowerName[3] >= QLatin1Char('0') && lowerName[3] <= QLatin1Char('9');
}

bool isPlain(QChar c)
{
    const char16_t u = c.unicode();
    // "#" is the escape character and therefore always escaped itself, so that
    // two logical names never share a directory.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '@';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Value of `digits` hexadecimal digits at `pos`, or -1.
int hexAt(const QString& text, qsizetype pos, int digits)
{
    // Too few characters left counts as no escape, so a name cut off after "#" is never read past
    // its end.
    if (pos + digits > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hexValue(text[pos + i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// "-" becomes "#2d" and U+20AC becomes "#u20ac". A character beyond U+FFFF is two code units in a
// QString and gets two escapes.
void appendEscape(QString& out, char16_t code)
{
    // Two digits carry U+0001..U+00FF; wider code units get "#u" and four
    // digits, a form no two-digit escape can be confused with.
    if (code <= 0xff)
        out += QLatin1Char('#') + QStringLiteral("%1").arg(int(code), 2, 16, QLatin1Char('0'));
    else
        out += QLatin1String("#u") + QStringLiteral("%1").arg(int(code), 4, 16, QLatin1Char('0'));
}

} // namespace

oaDmNames::FileSystem oaDmNames::origFileSystem(const QString& libDir)
{
    if (libDir.isEmpty())
        return Unix;
    QFile marker;
    if (oa::openRegularFile(marker, libDir + QStringLiteral("/.oalib"), QIODevice::ReadOnly | QIODevice::Text)
        != oa::FileOpening::Opened)
        return Unix;
    static const QRegularExpression attribute(QStringLiteral("origFileSystem\\s*=\\s*\"([^\"]+)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = attribute.match(QString::fromUtf8(marker.readAll()));
    if (!match.hasMatch())
        return Unix;
    // Only the start of the value counts, in any case: "Windows" and "win32" both select Windows,
    // anything else Unix.
    return match.captured(1).trimmed().toLower().startsWith(QLatin1String("win")) ? Windows : Unix;
}

QString oaDmNames::toFsName(const QString& name, FileSystem fs)
{
    if (name.isEmpty())
        return {};
    // "Con" becomes "%%Con", its case kept without markers. No other result starts with "%%",
    // because a literal "%" is escaped as "#25" and a marker is followed by its capital.
    if (fs == Windows && isReservedDeviceName(name.toLower()))
        return QStringLiteral("%%") + name;
    QString out;
    out.reserve(name.size() * 2);
    for (const QChar c : name) {
        if (!isPlain(c)) {
            appendEscape(out, c.unicode());
            continue;
        }
        // For Windows, "Ab-1" becomes "%Ab#2d1"; for Unix it becomes "Ab#2d1".
        if (fs == Windows && c.unicode() >= 'A' && c.unicode() <= 'Z')
            out += QLatin1Char('%');
        out += c;
    }
    return out;
}

QString oaDmNames::toLogicalName(const QString& name, FileSystem fs)
{
    if (name.isEmpty())
        return {};
    if (fs == Windows && name.startsWith(QLatin1String("%%")) && isReservedDeviceName(name.mid(2).toLower()))
        return name.mid(2);
    QString out;
    out.reserve(name.size());
    bool markersSeen = false;
    qsizetype i = 0;
    while (i < name.size()) {
        const QChar c = name[i];
        if (c == QLatin1Char('#')) {
            const int wide = (i + 1 < name.size() && name[i + 1] == QLatin1Char('u')) ? hexAt(name, i + 2, 4) : -1;
            const int narrow = hexAt(name, i + 1, 2);
            // The wide form counts only above 0xff, the range toFsName writes it for. "#u0041"
            // therefore stays as it stands, as does "#00"; "u" is no hexadecimal digit, so the two
            // forms cannot overlap.
            if (wide > 0xff) {
                out += QChar(char16_t(wide));
                i += 6;
            } else if (narrow > 0) {
                out += QChar(char16_t(narrow));
                i += 3;
            } else {
                out += c;
                i += 1;
            }
            continue;
        }
        if (fs == Windows && c == QLatin1Char('%')) {
            if (!markersSeen) {
                // A name with markers is lower case except where they say
                // otherwise; non-ASCII characters, which only escapes carry,
                // keep their case.
                markersSeen = true;
                // Goes back over what was read before the first marker: "AB%c" has "AB" in out
                // here, which turns to "ab", and the result is "abC".
                for (QChar& earlier : out)
                    if (earlier.unicode() < 0x80)
                        earlier = earlier.toLower();
            }
            if (i + 1 < name.size() && name[i + 1].isLetter()) {
                out += name[i + 1].toUpper();
                i += 2;
            } else {
                // A "%" with no letter after it is dropped.
                i += 1;
            }
            continue;
        }
        const bool lowerAscii = fs == Windows && markersSeen && c.unicode() < 0x80;
        out += lowerAscii ? c.toLower() : c;
        i += 1;
    }
    return out;
}

QString oaDmNames::toFsNameForLib(const QString& libDir, const QString& name)
{
    // Reads the marker file on each call; for many names of one library, call origFileSystem once
    // and pass its result to toFsName.
    return toFsName(name, origFileSystem(libDir));
}

QString oaDmNames::toLogicalNameForLib(const QString& libDir, const QString& name)
{
    return toLogicalName(name, origFileSystem(libDir));
}
