#include "spicetext.h"

#include "spiceconstants.h"

#include <QRegularExpression>

namespace spice {

namespace {

const QString kStdoutPrefix = QStringLiteral("stdout ");
const QString kStderrPrefix = QStringLiteral("stderr ");

// ngspice 39 words an XSPICE model card of a type it does not have as a missing
// model definition: it drops the card without a word and then misses the model.
// A device naming a model that has no card at all gets the same error, after a
// "can't find model" warning for that name: that is a typo, not a code model.
const QRegularExpression kMissingModelDefinition(QStringLiteral("MIF-ERROR - unable to find definition of model (\\S+)"),
                                                 QRegularExpression::CaseInsensitiveOption);

bool namesUnknownCodeModel(const QString& text, const QString& log)
{
    if (text.contains(QLatin1String("unknown device type"), Qt::CaseInsensitive))
        return true;
    const QRegularExpressionMatch missing = kMissingModelDefinition.match(text);
    if (!missing.hasMatch())
        return false;
    const QString noCard = QStringLiteral("can't find model '%1'").arg(missing.captured(1));
    return !log.contains(noCard, Qt::CaseInsensitive);
}

bool isEndLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.compare(QLatin1String(".end"), Qt::CaseInsensitive) == 0
        || (trimmed.startsWith(QLatin1String(".end"), Qt::CaseInsensitive) && trimmed.at(4).isSpace());
}

} // namespace

QString stripSpiceLogPrefix(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& prefix : {kStdoutPrefix, kStderrPrefix})
        if (trimmed.startsWith(prefix))
            return trimmed.mid(prefix.size()).trimmed();
    return trimmed;
}

void appendSpiceLogLine(QString& log, const QString& text)
{
    if (!log.isEmpty() && !log.endsWith(QLatin1Char('\n')))
        log += QLatin1Char('\n');
    log += text.trimmed();
}

void applySpiceStatus(const QString& text, QString& statusText, double& percent)
{
    if (text.isEmpty()) {
        statusText.clear();
        percent = 0;
        return;
    }
    if (text == QLatin1String(kStatusReady)) {
        percent = 100;
        return;
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        statusText = text;
        percent = 0;
        return;
    }
    statusText = text.left(colon).trimmed();
    QString number = text.mid(colon + 1).trimmed();
    number.remove(QLatin1Char('%'));
    bool ok = false;
    const double value = number.toDouble(&ok); // always "." as decimal point
    if (ok)
        percent = value;
}

QString firstFatalSpiceLine(const QString& log)
{
    for (const QString& piece : log.split(QLatin1Char('\n'))) {
        const QString line = stripSpiceLogPrefix(piece);
        // A failed halt is reported by the operation that asked for it; its
        // line must not keep failing loads after the engine's thread has ended.
        if (line.contains(QLatin1String("Couldn't stop ngspice"), Qt::CaseInsensitive))
            continue;
        if (line.startsWith(QLatin1String("Error"), Qt::CaseInsensitive)
            || line.contains(QLatin1String("unknown device type"), Qt::CaseInsensitive)
            || line.contains(QLatin1String("circuit not parsed"), Qt::CaseInsensitive))
            return line;
    }
    return {};
}

namespace {

QString firstLineContaining(const QString& log, QLatin1String text)
{
    for (const QString& piece : log.split(QLatin1Char('\n'))) {
        const QString line = stripSpiceLogPrefix(piece);
        if (line.contains(text, Qt::CaseInsensitive))
            return line;
    }
    return {};
}

} // namespace

QString spiceNoJobLine(const QString& log)
{
    return firstLineContaining(log, QLatin1String("No job (tran, ac, op etc.) defined"));
}

QString spiceInterruptionLine(const QString& log)
{
    return firstLineContaining(log, QLatin1String("simulation interrupted"));
}

bool spiceEngineGaveUp(const QString& log)
{
    // Only the engine writes its error output: a netlist's echo goes to the
    // standard output and cannot stand for a give-up.
    const QString giveUp = QStringLiteral("stderr Error: ngspice.dll cannot recover and awaits to be detached");
    return log.split(QLatin1Char('\n')).contains(giveUp);
}

bool spiceReadCircuit(const QString& log)
{
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("stdout Circuit: ")) || line == QLatin1String("stdout Circuit:"))
            return true;
    return false;
}

QString annotateSpiceError(const QString& error, const QString& log)
{
    if (namesUnknownCodeModel(error, log) || namesUnknownCodeModel(log, log))
        return error + QLatin1Char('\n') + QLatin1String(kCodeModelHint);
    return error;
}

QList<QByteArray> spiceNetlistLines(const QStringList& lines)
{
    QList<QByteArray> kept;
    kept.reserve(lines.size() + 1);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (kept.isEmpty()) {
            // The first line is the title whatever it holds. The engine skips
            // blank lines before it takes the title, so a blank one would make
            // the first device the title.
            kept << (line.trimmed().isEmpty() ? QByteArray(kBlankTitle) : line.toUtf8());
        } else if (!line.trimmed().isEmpty() && !isEndLine(line)) {
            kept << line.toUtf8();
        }
    }
    // The engine reads up to the first ".end" and silently drops the rest, and
    // refuses a netlist without one; the batch simulator reads on to the end of
    // the file. So every ".end" goes, and one closes the netlist.
    if (!kept.isEmpty())
        kept << QByteArray(".end");
    return kept;
}

bool spiceHasCommandBlock(const QList<QByteArray>& lines)
{
    // The first line is the title, whatever it says.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].trimmed().toLower().startsWith(".control"))
            return true;
    return false;
}

bool spiceCommandStartsThread(const QString& command)
{
    // "bg_ctrl" only arms the command blocks ngspice 39 holds back (with
    // "controlswait") to run after the next background command: it starts
    // nothing itself, and a halt waiting for its thread would wait in vain.
    static const QLatin1String kNoThread[] = {QLatin1String("bg_halt"), QLatin1String("bg_pstop"), QLatin1String("bg_ctrl")};
    const QString trimmed = command.trimmed();
    if (!trimmed.startsWith(QLatin1String("bg_"), Qt::CaseInsensitive))
        return false;
    for (const QLatin1String& other : kNoThread)
        if (trimmed.compare(other, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QString spiceVectorType(int engineType)
{
    switch (engineType) {
    case 1: return QStringLiteral("time");
    case 2: return QStringLiteral("frequency");
    case 3: return QStringLiteral("voltage");
    case 4: return QStringLiteral("current");
    default: return QString::number(engineType);
    }
}

} // namespace spice
