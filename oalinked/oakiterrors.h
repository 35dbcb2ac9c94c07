#pragma once

#include "oakitapi.h"

#include <QString>

#include <exception>
#include <optional>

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
// A trace line, printed when Korvane switched debugging on.
void trace(const QString& text);

// A failure a reader finds itself (a view that does not open): it ends the
// reading, and Korvane hears of it as "Aborted." and the reason.
struct ReadFailure {
    QString reason;
};

// Runs the body; what a failure inside it says, or none.
template <class Body>
std::optional<QString> failure(Body&& body) noexcept
{
    try {
        body();
        return std::nullopt;
    } catch (const oaException& e) {
        return message(e);
    } catch (const oaLang::oaLangException& e) {
        return message(e);
    } catch (char c) {
        return QString(QLatin1Char(c));
    } catch (const QString& text) {
        return text;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

template <class Result, class Body>
Result guarded(const char* label, Result fallback, Body&& body, const char* gap = " ") noexcept
{
    Result result = fallback;
    if (const std::optional<QString> text = failure([&] { result = body(); })) {
        printError(label, *text, gap);
        return fallback;
    }
    return result;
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
