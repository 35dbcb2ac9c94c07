#pragma once

#include "oaconvert.h"
#include "oakitcontrol.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Each test starts from an empty kit, started once per process as the
// plug-in starts it, in a scratch directory that serves as HOME and working
// directory. Debugging is off unless a test switches it on.
class LinkedTest : public ::testing::Test {
protected:
    LinkedTest();
    ~LinkedTest() override;

    QString path(const QString& relative) const;
    QString write(const QString& relative, const QByteArray& content = {});
    // A library directory with .oalib and an empty file for each "cell/view/file".
    QString makeLibrary(const QString& relative, const QStringList& files = {}, bool readOnly = false);
    // $HOME/lib.defs with these lines, read by the kit.
    void defineLibraries(const QStringList& lines);

    QTemporaryDir dir;

private:
    QByteArray m_oldHome;
    QString m_oldCwd;
};

std::string text(const QString& s);
// What `body` prints on standard output.
std::string printed(const std::function<void()>& body);
