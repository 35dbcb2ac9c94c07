#pragma once

#include "oakitapi.h"
#include "oasignalsink.h"

#include <QString>

// Korvane's settings as the readers and writers use them; init and the
// set... operations change them.
struct oaLinkedSettings {
    int layerMax = 256; // layers and purposes at or beyond these arrive as 0
    int datatypeMax = 256;
    int schematicStyle = 0;
    bool layerMapNeeded = false; // whether a library without technology is reported
    // Korvane's pattern of global net names, matched against whole names.
    QString globalNodes;
};

// Everything the linked plug-in's readers and writers send to Korvane or ask
// of it: its signals, Korvane's answer to existCell and its settings. The
// root object implements it; a reader never sees the root.
class oaLinkedSink : public OaSignalSink {
public:
    // What Korvane answered (through setBool) to the existCell just sent.
    virtual bool existCellAnswer() const = 0;
    virtual const oaLinkedSettings& settings() const = 0;

    // The design's library, cell and view names and its pcell parameters as
    // cell data of the cell being read.
    void sendCellData(oaDesign* design);
};

// What a save holds open in the kit: the design being written, its top
// block, and the technology opened for the writers. The kit owns the
// objects; only abandon closes them.
struct oaSaveState {
    oaDesign* design = nullptr;
    oaBlock* block = nullptr;
    oaTech* tech = nullptr;

    // Closes a design a save left open without saveClose, and the technology
    // held for it, and forgets both.
    void abandon();
};
