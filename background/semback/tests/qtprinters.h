/*
 * Prints strings quoted and lists in brackets; GoogleTest finds these overloads by
 * argument-dependent lookup, hence the global namespace.
 */
#pragma once

// Readable Qt values in test failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}
