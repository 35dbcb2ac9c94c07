#include "semcontrol.h"

#include "sembackconstants.h"

semControl::semControl(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    stackedWidget->setCurrentIndex(ConnectPage);
}

void semControl::setStatus(QString status)
{
    const QString head = status.left(9);
    if (head == QLatin1String("disconnec"))
        stackedWidget->setCurrentIndex(ConnectPage);
    else if (head == QLatin1String("connected"))
        stackedWidget->setCurrentIndex(ControlPage);
    if (!status.startsWith(QLatin1String("info:"))) {
        statusDisplay->setText(status);
        return;
    }
    QString info = infoText->text();
    if (info.isEmpty())
        info = QStringLiteral("Under Development\n\nPlease mail a screen copy\nof this dialog to\n")
               + QLatin1String(semback::kSupportAddress)
               + QStringLiteral("\nto support its development\n\nThanks you!\n");
    infoText->setText(info + QLatin1Char('\n') + status.mid(6));
}

void semControl::detectorInfo(QString text, int selected)
{
    QString name;
    QStringList entries;
    int index = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        if (parts[0].contains(QLatin1String(".name"))) {
            name = parts[1];
            continue;
        }
        entries << parts[1] + QStringLiteral(" - ") + name;
        if (parts[1].toInt() == selected)
            index = selected;
    }
    detector->addItems(entries);
    detector->setCurrentIndex(index);
}
