/*
 * Overloads that gtest finds by argument type, printing a QString in quotes and a QStringList with
 * one quoted entry per line.
 */
#pragma once

// Readable gtest messages for Qt texts.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "[\n";
    for (const QString& text : list)
        *out << "  \"" << text.toStdString() << "\"\n";
    *out << "]";
}
