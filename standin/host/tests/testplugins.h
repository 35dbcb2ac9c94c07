#pragma once

#include <QDir>
#include <QString>

// Paths of the plug-ins built only for these tests.
inline QString testPluginPath(const QString& name)
{
    return QDir(QStringLiteral(KV_TEST_PLUGIN_DIR)).absoluteFilePath(QStringLiteral("lib%1.so").arg(name));
}
