#pragma once

#include "deckmodel.h"

#include <QByteArray>

namespace deck {

// hidapi paths are kept to this many characters, as Korvane's plug-ins always have.
constexpr int maxPathLength = 254;
// Entries of the vendor's device list looked at before giving up.
constexpr int maxEntriesExamined = 20;

struct discovery {
    const model* found = nullptr; // null: no device to drive
    QByteArray path;              // hidapi path of the device, at most maxPathLength bytes
};

// Initialises hidapi and looks for a key pad among the vendor's devices: the
// first MK2 or XL in the list; a mini before it is skipped with a message.
// With `debug`, every entry examined is printed on standard output.
discovery discoverDeck(bool debug);

} // namespace deck
