#include "spicetext.h"

#include "spiceconstants.h"

namespace spice {

namespace {

const QString kStdoutPrefix = QStringLiteral("stdout ");
const QString kStderrPrefix = QStringLiteral("stderr ");

// What the engine writes when a netlist names a device or model it does not
// have. ngspice 39 words an unknown XSPICE model type as a missing model
// definition (the model card is dropped first), so that wording counts too.
const QLatin1String kUnknownModelMarkers[] = {
    QLatin1String("unknown device type"),
    QLatin1String("MIF-ERROR - unable to find definition of model"),
};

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
        if (line.startsWith(QLatin1String("Error"), Qt::CaseInsensitive)
            || line.contains(QLatin1String("unknown device type"), Qt::CaseInsensitive)
            || line.contains(QLatin1String("circuit not parsed"), Qt::CaseInsensitive))
            return line;
    }
    return {};
}

QString annotateSpiceError(const QString& error, const QString& log)
{
    for (const QLatin1String& marker : kUnknownModelMarkers)
        if (error.contains(marker, Qt::CaseInsensitive) || log.contains(marker, Qt::CaseInsensitive))
            return error + QLatin1Char('\n') + QLatin1String(kCodeModelHint);
    return error;
}

QList<QByteArray> spiceNetlistLines(const QStringList& lines)
{
    QList<QByteArray> kept;
    kept.reserve(lines.size());
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            kept << line.toUtf8();
    }
    return kept;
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
