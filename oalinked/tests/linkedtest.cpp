/*
 * Resets the kit before and after each test, so that none inherits another's libraries or designs,
 * and turns what an operation prints into text that can be compared.
 */
#include "linkedtest.h"

#include <cstdio>

LinkedTest::LinkedTest()
{
    // The home member is built before this body runs, so the kit starts with the scratch HOME in
    // place.
    oakit::reset();
    oaConvert::debug = false;
    oaConvert::init();
}

LinkedTest::~LinkedTest()
{
    oaConvert::debug = false;
    oakit::reset();
}

void LinkedTest::defineLibraries(const QStringList& lines)
{
    write(QStringLiteral("lib.defs"), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    oaLibDefList::openLibs();
}

std::string text(const QString& s)
{
    return s.toStdString();
}

std::string printed(const std::function<void()>& body)
{
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
