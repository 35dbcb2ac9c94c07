#pragma once

// Points the application's default settings store at a file in a fresh
// temporary folder for the lifetime of this object.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

class TempSettings {
public:
    TempSettings()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("kvtest"));
        QCoreApplication::setApplicationName(QStringLiteral("semback"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    QString fileName() const { return QSettings().fileName(); }
    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};
