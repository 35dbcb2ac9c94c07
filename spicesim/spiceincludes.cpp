#include "spiceincludes.h"
#include "spicefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace spice {

namespace {

// One ".include FILE" or ".lib FILE SECTION" line.
struct IncludeLine {
    QString path;        // as written, without quotes
    QString section;     // empty for ".include"
    qsizetype pathStart; // the path word in the line, quotes included
    qsizetype pathEnd;
};

qsizetype skipBlanks(const QString& line, qsizetype at)
{
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    return at;
}

// The word at `at`: up to the matching quote when it starts with one, else up
// to the next blank. Returns the end; `word` gets the text without quotes.
qsizetype readWord(const QString& line, qsizetype at, QString& word)
{
    const QChar first = at < line.size() ? line.at(at) : QChar();
    if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
        const qsizetype close = line.indexOf(first, at + 1);
        const qsizetype end = close < 0 ? line.size() : close + 1;
        word = line.mid(at + 1, (close < 0 ? line.size() : close) - at - 1);
        return end;
    }
    qsizetype end = at;
    while (end < line.size() && !line.at(end).isSpace())
        ++end;
    word = line.mid(at, end - at);
    return end;
}

// The engine takes every dot word that begins with ".inc" as an include, and
// ".lib" with a file and a section as a library section (with one word it
// opens a section inside a library file).
std::optional<IncludeLine> parseIncludeLine(const QString& line)
{
    qsizetype at = skipBlanks(line, 0);
    QString directive;
    at = readWord(line, at, directive);
    const bool include = directive.startsWith(QLatin1String(".inc"), Qt::CaseInsensitive);
    const bool library = directive.compare(QLatin1String(".lib"), Qt::CaseInsensitive) == 0;
    if (!include && !library)
        return std::nullopt;
    IncludeLine parsed;
    parsed.pathStart = skipBlanks(line, at);
    parsed.pathEnd = readWord(line, parsed.pathStart, parsed.path);
    if (parsed.path.isEmpty())
        return std::nullopt;
    if (library) {
        readWord(line, skipBlanks(line, parsed.pathEnd), parsed.section);
        if (parsed.section.isEmpty())
            return std::nullopt;
    }
    return parsed;
}

QString resolvePath(const QString& written, const QString& baseDir)
{
    // The engine expands a leading "~/" to the home folder.
    if (written.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::home().filePath(written.mid(2)));
    return QDir::cleanPath(QDir(baseDir).absoluteFilePath(written));
}


// A depth-first walk over the include graph; each file is read once.
class IncludeWalk {
public:
    explicit IncludeWalk(const IncludeLimits& limits) : m_limits(limits) {}

    bool visit(const QString& path, const QString& section, QString* err)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return true;
        if (!info.isFile())
            return failWith(err, QStringLiteral("included file is not a regular file: %1").arg(path));
        const QString key = info.canonicalFilePath() + QLatin1Char('\n') + section.toLower();
        const QString label = section.isEmpty() ? path : path + QLatin1Char(' ') + section;
        if (m_open.contains(key))
            return failWith(err, QStringLiteral("include cycle: %1").arg((m_chain + QStringList{label}).join(QLatin1String(" -> "))));
        if (m_done.contains(key))
            return true;
        if (m_chain.size() >= m_limits.maxDepth)
            return failWith(err, QStringLiteral("includes nested more than %1 deep at %2").arg(m_limits.maxDepth).arg(path));
        const QStringList* lines = linesOf(info, err);
        if (!lines)
            return false;

        m_open.insert(key);
        m_chain << label;
        const QString dir = info.absolutePath();
        bool inSection = section.isEmpty();
        for (const QString& line : *lines) {
            if (!section.isEmpty() && startsSection(line, section)) {
                inSection = true;
                continue;
            }
            if (!section.isEmpty() && line.trimmed().startsWith(QLatin1String(".endl"), Qt::CaseInsensitive)) {
                inSection = false;
                continue;
            }
            if (!inSection)
                continue;
            m_commandBlock = m_commandBlock || line.trimmed().startsWith(QLatin1String(".control"), Qt::CaseInsensitive);
            const std::optional<IncludeLine> nested = parseIncludeLine(line);
            if (nested && !visit(resolvePath(nested->path, dir), nested->section, err))
                return false;
        }
        m_chain.removeLast();
        m_open.remove(key);
        m_done.insert(key);
        return true;
    }

    // An included file opened a command block.
    bool sawCommandBlock() const { return m_commandBlock; }

private:
    static bool startsSection(const QString& line, const QString& section)
    {
        QString directive, name;
        const qsizetype at = readWord(line, skipBlanks(line, 0), directive);
        readWord(line, skipBlanks(line, at), name);
        return directive.compare(QLatin1String(".lib"), Qt::CaseInsensitive) == 0
            && name.compare(section, Qt::CaseInsensitive) == 0;
    }

    const QStringList* linesOf(const QFileInfo& info, QString* err)
    {
        const QString canonical = info.canonicalFilePath();
        const auto cached = m_files.constFind(canonical);
        if (cached != m_files.constEnd())
            return &cached.value();
        const qint64 room = m_limits.maxTotalBytes - m_totalBytes;
        QFile file(canonical);
        if (!file.open(QIODevice::ReadOnly)) {
            failWith(err, QStringLiteral("cannot read included file %1: %2").arg(info.filePath(), file.errorString()));
            return nullptr;
        }
        // Read one byte past the room, so that a file growing meanwhile counts too.
        const QByteArray bytes = file.read(room + 1);
        if (bytes.size() > room) {
            failWith(err, QStringLiteral("included files exceed %1 bytes together at %2").arg(m_limits.maxTotalBytes).arg(info.filePath()));
            return nullptr;
        }
        m_totalBytes += bytes.size();
        return &m_files.insert(canonical, QString::fromUtf8(bytes).split(QLatin1Char('\n'))).value();
    }

    const IncludeLimits m_limits;
    QHash<QString, QStringList> m_files; // canonical path -> lines
    qint64 m_totalBytes = 0;
    QStringList m_chain;                 // files being walked, outermost first
    QSet<QString> m_open;                // their keys: canonical path and section
    QSet<QString> m_done;                // keys already walked to the end
    bool m_commandBlock = false;
};

} // namespace

bool resolveSpiceIncludes(QList<QByteArray>& lines, const QString& baseDir, QString* err, bool* commandBlock,
                          const IncludeLimits& limits)
{
    IncludeWalk walk(limits);
    // The first line is the title, whatever it says.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray& bytes = lines[i];
        QString line = QString::fromUtf8(bytes);
        const std::optional<IncludeLine> include = parseIncludeLine(line);
        if (!include)
            continue;
        const QString path = resolvePath(include->path, baseDir);
        line.replace(include->pathStart, include->pathEnd - include->pathStart, QLatin1Char('"') + path + QLatin1Char('"'));
        bytes = line.toUtf8();
        if (!walk.visit(path, include->section, err))
            return false;
    }
    if (commandBlock)
        *commandBlock = walk.sawCommandBlock();
    return true;
}

} // namespace spice
