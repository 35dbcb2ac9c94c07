#pragma once

#include "linkedtest.h"
#include "oapluginmain.h"
#include "signalrecorder.h"

#include <QStringList>

// A plug-in object whose signals are recorded, and library "lib" defined in
// lib.defs, in which tests seed designs through the kit.
class SchematicTest : public LinkedTest {
protected:
    SchematicTest();

    // A new view of "lib", open for writing, with its top block. closeSeeded()
    // closes what was opened this way.
    oaBlock* newView(const char* cell, const char* view = "schematic", oaReservedViewTypeEnum type = oacSchematic);
    void closeSeeded();
    // The signals recorded since the last call.
    QStringList sent();

    oaPlugInMain plugin;
    kvhost::SignalRecorder recorder;
    QString libDir;

private:
    std::vector<oaDesign*> seeded;
};

// What a block holds, one line per object: nets with their terminals and
// pins, shapes with layer, purpose, geometry, net, pin and properties,
// instances with master, placement, properties and connections.
QStringList describe(const oaBlock* block);
// The design of lib/cell/view as describe() gives it, or "no design".
QStringList describeView(const char* lib, const char* cell, const char* view);

oaName scalarName(const char* text);
oaScalarName kitName(const char* text);
// The bundle of one vector name, base[start:stop].
oaBundleName vectorBundle(const char* base, unsigned start, unsigned stop);
oaPointArray pointArray(std::initializer_list<oaPoint> points);
// A text on the layer's drawing purpose, in the stick font.
oaText* addText(oaBlock* block, unsigned layer, const char* content, oaPoint origin, unsigned height, oaTextAlignEnum align,
                oaOrientEnum orient = oacR0);
// The signals' transcript as one text, one signal a line, for failure messages.
std::string lines(const QStringList& signalLines);
