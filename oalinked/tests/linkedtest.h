#pragma once

#include "oaconvert.h"
#include "oakitcontrol.h"
#include "scratchhome.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace oa;

// Each test starts from an empty kit, started once per process as the
// plug-in starts it, in a scratch HOME and working directory. Debugging is
// off unless a test switches it on.
class LinkedTest : public ::testing::Test {
protected:
    LinkedTest();
    ~LinkedTest() override;

    QString path(const QString& relative) const { return home.path(relative); }
    QString write(const QString& relative, const QByteArray& content = {}) { return home.write(relative, content); }
    QString makeLibrary(const QString& relative, const QStringList& files = {}, bool readOnly = false)
    {
        return home.makeLibrary(relative, files, readOnly);
    }
    // $HOME/lib.defs with these lines, read by the kit.
    void defineLibraries(const QStringList& lines);

    ScratchHome home;
};

std::string text(const QString& s);
// Texts as gtest prints them in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// What `body` prints on standard output.
std::string printed(const std::function<void()>& body);
