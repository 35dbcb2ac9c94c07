#pragma once

#include "oakitcontrol.h"
#include "scratchhome.h"

#include <gtest/gtest.h>

#include <string>

using namespace oa;

// Each test starts from an empty kit with the design database started, in a
// scratch HOME and working directory.
class KitTest : public ::testing::Test {
protected:
    KitTest();
    ~KitTest() override;

    QString path(const QString& relative) const { return home.path(relative); }
    QString write(const QString& relative, const QByteArray& content = {}) { return home.write(relative, content); }
    QString makeLibrary(const QString& relative, const QStringList& files = {}, bool readOnly = false)
    {
        return home.makeLibrary(relative, files, readOnly);
    }

    ScratchHome home;
};

oaScalarName name(const char* text);
std::string text(const oaString& s);
std::string text(const oaScalarName& n);
