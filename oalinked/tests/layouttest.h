#pragma once

#include "schematictest.h"

#include <QSet>

// Layouts seeded through the kit in library "lib" (and "lib2" when a test
// asks), read by a plug-in object whose signals are recorded, with Korvane's
// answer to existCell: whether it received the cell, or holds it already.
class LayoutTest : public SchematicTest {
protected:
    LayoutTest();

    oaBlock* layout(const char* cell, const char* lib = "lib");
    void defineSecondLibrary();
    // Reads a view with the first openLayout; the signals it sent.
    QStringList read(const char* cell, const char* view = "layout");
    // The same with the second openLayout; the name it returned is first.
    QStringList readVariant(const char* cell, const QStringList& names, const QStringList& values);

    // A technology of "lib" with layers 10 and 12 and the standard via V12
    // between them: a 2 x 2 cut on layer 11, enclosed by 1 on layer 10.
    oaStdViaDef* viaTechnology(const oaVector& layer2Enc = oaVector());

    QSet<QString> held; // cells Korvane has
};

oaScalarName name(const char* text);
oaParamArray params(std::initializer_list<oaParam> list);
// The signals sent between addCell(name) and its endCell, both included.
QStringList cellOf(const QStringList& signalLines, const QString& name);
