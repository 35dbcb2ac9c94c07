#pragma once

#include <QList>
#include <QString>
#include <QThread>

// One call of Korvane's status callback, with the thread it came on.
struct StatusCall {
    QString status;
    double percent;
    Qt::HANDLE thread;
};

// A status callback that appends to the QList<StatusCall> given as user pointer.
inline void recordStatus(const QString& status, double percent, void* user)
{
    static_cast<QList<StatusCall>*>(user)->append({status, percent, QThread::currentThreadId()});
}
