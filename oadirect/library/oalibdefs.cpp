#include "oalibdefs.h"

#include "oaregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {

const char headerLine[] = "# OpenAccess library definitions (oadirect native plugin)\n";

// Where the comment of a line starts: the first "#", else the first "//".
qsizetype commentStart(const QString& line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    return hash >= 0 ? hash : line.indexOf(QLatin1String("//"));
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    return c.isLetterOrNumber();
}

// The value of variable `name`; nothing when it is unset (an empty value is set).
std::optional<QString> variableValue(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    if (name.compare(QLatin1String("HOME"), Qt::CaseInsensitive) == 0)
        return QDir::homePath();
    const QByteArray key = name.toLatin1();
    if (qEnvironmentVariableIsSet(key.constData()))
        return QString::fromLocal8Bit(qgetenv(key.constData()));
    if (name.compare(QLatin1String("VRQ_KIT_DIR"), Qt::CaseInsensitive) == 0)
        return QDir::homePath() + QStringLiteral("/Korvane");
    return std::nullopt;
}

// Replaces each $NAME and ${NAME} by its value. Only whole names are
// replaced, and an inserted value is never expanded again.
QString expandVariables(QString text)
{
    qsizetype pos = 0;
    while ((pos = text.indexOf(QLatin1Char('$'), pos)) >= 0) {
        QString name;
        qsizetype end; // just after the reference
        if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), pos + 2);
            if (close < 0)
                break; // unterminated: the rest stays as written
            name = text.mid(pos + 2, close - pos - 2);
            end = close + 1;
        } else {
            end = pos + 1;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            name = text.mid(pos + 1, end - pos - 1);
        }
        const std::optional<QString> value = variableValue(name);
        if (!value) {
            pos = qMax(end, pos + 1);
            continue;
        }
        text.replace(pos, end - pos, *value);
        pos += value->size();
    }
    return text;
}

} // namespace

QString OaLibDefs::findTopFilePath()
{
    const QString local = QDir::current().filePath(QStringLiteral("lib.defs"));
    const QString file = QFileInfo::exists(local) ? local : QDir(QDir::homePath()).filePath(QStringLiteral("lib.defs"));
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

bool OaLibDefs::ensureTopFile()
{
    topFile = findTopFilePath();
    if (!QFileInfo::exists(topFile)) {
        QFile file(topFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::NewOnly))
            return false;
        const qint64 size = qint64(sizeof headerLine - 1);
        if (file.write(headerLine, size) != size)
            return false;
    }
    return load(topFile);
}

bool OaLibDefs::load(const QString& file)
{
    topFile = file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    entries.clear();
    libraries.clear();
    warnings.clear();
    QSet<QString> visited;
    return parseFile(topFile, &entries, &libraries, &visited);
}

bool OaLibDefs::parseFile(const QString& file, QList<Entry>* entries, QMap<QString, QString>* libraries,
                          QSet<QString>* visited, int depth)
{
    // Each level is a stack frame: a long chain of includes must not overflow it.
    if (depth > kMaxIncludeDepth) {
        warnings << QStringLiteral("%1 not read: INCLUDE statements nested deeper than %2 levels")
                        .arg(file, QString::number(kMaxIncludeDepth));
        return false;
    }
    const QString identity = file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).canonicalFilePath());
    if (identity.isEmpty())
        return false;
    if (visited->contains(identity))
        return true; // read once per load; this also ends include cycles
    visited->insert(identity);
    // Only regular files: a device such as /dev/zero would never end.
    QFile in;
    if (oa::openRegularFile(in, file, QIODevice::ReadOnly | QIODevice::Text) != oa::FileOpening::Opened)
        return false;
    const QString baseDir = QFileInfo(file).absolutePath();

    QTextStream stream(&in);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const Entry entry = parseLine(stream.readLine(), baseDir);
        entries->append(entry);
        if (entry.kind == Define) {
            libraries->insert(entry.name, entry.path);
        } else if (entry.kind == Include || entry.kind == SoftInclude) {
            // An included file that is missing or unreadable is skipped.
            if (entry.kind == Include || QFileInfo::exists(entry.path)) {
                QList<Entry> included;
                parseFile(entry.path, &included, libraries, visited, depth + 1);
            }
        }
    }
    return true;
}

OaLibDefs::Entry OaLibDefs::parseLine(const QString& line, const QString& baseDir)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    Entry entry;
    entry.line = line;
    const qsizetype comment = commentStart(line);
    const QString statement = (comment >= 0 ? line.left(comment) : line).trimmed();
    if (statement.isEmpty()) {
        entry.kind = line.trimmed().isEmpty() ? Blank : Verbatim;
        return entry;
    }
    const QStringList words = statement.split(space, Qt::SkipEmptyParts);
    const QString keyword = words.first().toUpper();
    // Statements too short to mean anything stay Verbatim, so a rewrite
    // keeps them as the user wrote them.
    if (keyword == QLatin1String("DEFINE") && words.size() >= 3) {
        entry.kind = Define;
        entry.name = words[1];
        entry.text = words.mid(2).join(QLatin1Char(' '));
        entry.path = expandPath(entry.text, baseDir);
    } else if ((keyword == QLatin1String("INCLUDE") || keyword == QLatin1String("SOFTINCLUDE")) && words.size() >= 2) {
        entry.kind = keyword == QLatin1String("INCLUDE") ? Include : SoftInclude;
        entry.text = words[1];
        entry.path = expandPath(entry.text, baseDir);
    } else {
        entry.kind = Verbatim;
    }
    return entry;
}

QString OaLibDefs::expandPath(const QString& text, const QString& baseDir)
{
    if (text.isEmpty())
        return {};
    QString path = text.trimmed();
    if (path.size() >= 2
        && ((path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            || (path.startsWith(QLatin1Char('\'')) && path.endsWith(QLatin1Char('\'')))))
        path = path.mid(1, path.size() - 2);
    path = expandVariables(path);
    if (QDir::isRelativePath(path))
        path = QDir(baseDir).absoluteFilePath(path);
    return QDir::cleanPath(path);
}

QStringList OaLibDefs::libraryNames() const
{
    QStringList names = libraries.keys();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString OaLibDefs::libraryPath(const QString& name) const
{
    return libraries.value(name);
}

bool OaLibDefs::hasLibrary(const QString& name) const
{
    return libraries.contains(name);
}

bool OaLibDefs::defineLibrary(const QString& name, const QString& path)
{
    if (name.isEmpty() || path.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(path);
    const auto winner = winningDefine(name);
    if (winner != entries.end()) {
        // Rewritten as a literal path; a trailing comment stays.
        const qsizetype comment = commentStart(winner->line);
        const QString trailing = comment >= 0 ? QLatin1Char(' ') + winner->line.mid(comment) : QString();
        winner->path = cleaned;
        winner->text = cleaned;
        winner->line.clear();
        winner->line = entryLine(*winner) + trailing;
    } else {
        Entry entry;
        entry.kind = Define;
        entry.name = name;
        entry.path = cleaned;
        entry.text = cleaned;
        entries.append(entry);
    }
    libraries.insert(name, cleaned);
    return !topFile.isEmpty() && writeFile(topFile, entries);
}

QList<OaLibDefs::Entry>::iterator OaLibDefs::winningDefine(const QString& name)
{
    // The last definition read wins. Only when no include follows the top
    // file's last DEFINE of the name is that line surely the one read last
    // (an included file may define the name again); otherwise a new line at
    // the end is.
    for (auto it = entries.end(); it != entries.begin();) {
        --it;
        if (it->kind == Include || it->kind == SoftInclude)
            return entries.end();
        if (it->kind == Define && it->name == name)
            return it;
    }
    return entries.end();
}

bool OaLibDefs::removeLibrary(const QString& name)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.kind == Define && e.name == name; }),
                  entries.end());
    libraries.remove(name);
    return save();
}

bool OaLibDefs::save() const
{
    return !topFile.isEmpty() && writeFile(topFile, entries);
}

QString OaLibDefs::entryLine(const Entry& entry) const
{
    if (!entry.line.isEmpty() || entry.kind == Verbatim || entry.kind == Blank)
        return entry.line;
    const QString operand = entry.text.isEmpty() ? entry.path : entry.text;
    switch (entry.kind) {
    case Define:
        return QStringLiteral("DEFINE %1 %2").arg(entry.name, operand);
    case Include:
        return QStringLiteral("INCLUDE %1").arg(operand);
    default:
        return QStringLiteral("SOFTINCLUDE %1").arg(operand);
    }
}

bool OaLibDefs::writeFile(const QString& file, const QList<Entry>& entries) const
{
    // Replace the file in one step; a linked lib.defs is written where it points.
    const QString real = QFileInfo(file).canonicalFilePath();
    QSaveFile out(real.isEmpty() ? file : real);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    for (const Entry& entry : entries)
        stream << entryLine(entry) << '\n';
    stream.flush();
    return stream.status() == QTextStream::Ok && out.commit();
}
