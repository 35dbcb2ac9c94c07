/*
 * Turns texts from the microscope client into what the panel shows. A status text may choose the
 * page by its first nine characters and ends up in the status box or, for "info:" texts, in the
 * growing text of the connect page. The detector map is parsed into a list that replaces the one
 * before.
 */
#include "semcontrol.h"

#include "sembackconstants.h"

#include <QMap>
#include <QRegularExpression>
#include <QSignalBlocker>

semControl::semControl(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    stackedWidget->setCurrentIndex(ConnectPage);
}

void semControl::setStatus(QString status)
{
    // Nine characters keep "connecting..." apart from "connected": it cuts to "connectin", which
    // matches neither word and leaves the page as it is.
    const QString head = status.left(9);
    if (head == QLatin1String("disconnec"))
        stackedWidget->setCurrentIndex(ConnectPage);
    else if (head == QLatin1String("connected"))
        stackedWidget->setCurrentIndex(ControlPage);
    if (!status.startsWith(QLatin1String("info:"))) {
        statusDisplay->setText(status);
        return;
    }
    // The label itself is the store: the introduction goes in while it is empty, and mid(6) drops
    // "info: " from each text added.
    QString info = infoText->text();
    if (info.isEmpty())
        info = QStringLiteral("Under Development\n\nPlease mail a screen copy\nof this dialog to\n")
               + QLatin1String(semback::kSupportAddress)
               + QStringLiteral("\nto support its development\n\nThanks you!\n");
    infoText->setText(info + QLatin1Char('\n') + status.mid(6));
}

void semControl::detectorInfo(QString text, int selected)
{
    // An unordered map of "det.N.name" and "det.N.detector" lines; any other key
    // is for later revisions and ignored.
    static const QRegularExpression key(QStringLiteral("^det\\.(\\d+)\\.(name|detector)$"));
    QMap<int, QString> names;
    QMap<int, int> numbers;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QRegularExpressionMatch match = key.match(line.left(equals));
        if (equals < 0 || !match.hasMatch())
            continue;
        bool ok = false;
        const int n = match.captured(1).toInt(&ok);
        const QString value = line.mid(equals + 1);
        if (!ok)
            continue;
        if (match.captured(2) == QLatin1String("name")) {
            names.insert(n, value);
        } else if (const int number = value.trimmed().toInt(&ok); ok) {
            numbers.insert(n, number);
        }
    }
    QStringList entries;
    int index = 0;
    // QMap iterates by ascending N, whatever the order of the lines; an N without both a name and
    // a readable number gives no entry.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        if (!names.contains(it.key()))
            continue;
        // Taken before the append, so the size is the position the entry is about to get.
        if (it.value() == selected)
            index = int(entries.size());
        entries << QString::number(it.value()) + QStringLiteral(" - ") + names.value(it.key());
    }
    // The list is the microscope's, replaced whole; filling it selects nothing
    // on the microscope, which has the selected detector already.
    const QSignalBlocker quiet(detector);
    detector->clear();
    detector->addItems(entries);
    detector->setCurrentIndex(entries.isEmpty() ? -1 : index);
}
