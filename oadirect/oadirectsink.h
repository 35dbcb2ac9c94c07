#pragma once

#include "oasignalsink.h"

#include <QString>

// Korvane's settings as the readers and writers use them; init and the
// set... operations change them.
struct OaHostSettings {
    bool debug = false;
    bool needLayerMap = true; // whether a library without technology gets a note
    int layerMax = 256;       // layers and purposes at or beyond these arrive as 0
    int datatypeMax = 256;
    int schematicStyle = 0;
    // Korvane's pattern of global net names: a regular expression matched
    // against whole names, case-sensitively.
    QString globalNodes;
};

// Everything the native plug-in's readers and writers send to Korvane or ask
// of it: its signals, Korvane's answer to existCell, its settings, and the
// library directories of lib.defs. The root object implements it; a reader
// never sees the root.
class OaDirectSink : public OaSignalSink {
public:
    // What Korvane answered (through setBool) to the existCell just sent.
    virtual bool existCellAnswer() const = 0;
    virtual const OaHostSettings& settings() const = 0;
    // The directory of a library given by name and/or path (lib.defs loaded
    // first); empty when it cannot be found.
    virtual QString resolveLibPath(const QString& name, const QString& path) = 0;
};
