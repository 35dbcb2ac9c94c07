/*
 * Turns kit exceptions into Qt text and writes messages, trace lines included, to standard output
 * as Latin-1.
 */
#include "oakiterrors.h"

#include "oaconvert.h"

#include <cstdio>

namespace oaKitErrors {

QString message(const oaException& e)
{
    const oaString& msg = e.getMsg();
    return QString::fromUtf8(static_cast<const char*>(msg), int(msg.getLength()));
}

QString message(const oaLang::oaLangException& e)
{
    const oaString& msg = e.getMsg();
    return QString::fromUtf8(static_cast<const char*>(msg), int(msg.getLength()));
}

void print(const QString& text)
{
    std::fputs(text.toLatin1().constData(), stdout);
}

void printLine(const QString& text)
{
    print(text + QLatin1Char('\n'));
}

void printError(const char* label, const QString& text, const char* gap)
{
    // The three values are filled in by one arg() call, so a "%1" inside the message text is
    // printed as it stands.
    print(QStringLiteral("ERROR (%1):%2%3 \n").arg(QLatin1String(label), QLatin1String(gap), text));
}

void trace(const QString& text)
{
    if (oaConvert::debug)
        print(text);
}

} // namespace oaKitErrors
