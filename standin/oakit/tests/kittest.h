#pragma once

#include "oakitcontrol.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// Each test starts from an empty kit with the design database started, in a
// scratch directory that also serves as HOME and working directory.
class KitTest : public ::testing::Test {
protected:
    KitTest();
    ~KitTest() override;

    QString path(const QString& relative) const;
    // Writes a file (directories made as needed) and returns its path.
    QString write(const QString& relative, const QByteArray& content = {});
    // A library directory with .oalib and, for each "cell/view/file", that file.
    QString makeLibrary(const QString& relative, const QStringList& files = {}, bool readOnly = false);

    QTemporaryDir dir;

private:
    QByteArray m_oldHome;
    QString m_oldCwd;
};

oaScalarName name(const char* text);
std::string text(const oaString& s);
std::string text(const oaScalarName& n);
