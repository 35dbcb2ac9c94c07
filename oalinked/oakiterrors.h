#pragma once

#include "oakitapi.h"

#include <QString>

#include <exception>

// How failures of kit work turn into output. The kit throws oaException; the
// plug-in throws a character ('e') to abandon an operation whose library or
// object is missing, or a text it raises itself. Each becomes one line on
// standard output, "ERROR (label): message \n", and the operation's empty
// result; nothing leaves an operation of the plug-in.
namespace oaKitErrors {

// The kit's message text as Korvane reads it.
QString message(const oaException& e);
QString message(const oaLang::oaLangException& e);

// Prints text as Latin-1, the form every message of the plug-in takes.
void print(const QString& text);
void printLine(const QString& text);

// One "ERROR (label):" line; `gap` is what separates the colon from a
// message (one blank, two for getLibraries).
void printError(const char* label, const QString& text, const char* gap = " ");
void printError(const char* label, char c);
// A trace line, printed when Korvane switched debugging on.
void trace(const QString& text);

// A failure a reader finds itself (a view that does not open): it ends the
// reading, and Korvane hears of it as "Aborted." and the reason.
struct ReadFailure {
    QString reason;
};

template <class Result, class Body>
Result guarded(const char* label, Result fallback, Body&& body, const char* gap = " ") noexcept
{
    try {
        return body();
    } catch (const oaException& e) {
        printError(label, message(e), gap);
    } catch (const oaLang::oaLangException& e) {
        printError(label, message(e), gap);
    } catch (char c) {
        printError(label, c);
    } catch (const QString& text) {
        printError(label, text, gap);
    } catch (const std::exception& e) {
        printError(label, QString::fromLocal8Bit(e.what()), gap);
    } catch (...) {
        printError(label, QStringLiteral("unknown failure"), gap);
    }
    return fallback;
}

template <class Body>
void guarded(const char* label, Body&& body, const char* gap = " ") noexcept
{
    guarded(label, 0, [&] {
        body();
        return 0;
    }, gap);
}

} // namespace oaKitErrors
