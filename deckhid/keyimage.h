#pragma once

// Drawing a key: a square of RGB(40, 40, 40) with an optional icon and an
// optional white label, then encoded the way the key pad wants it (turned by
// 180 degrees, JPEG).

#include "deckmodel.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace deck {

struct labelLine {
    QString text;
    QRect box; // the text is centred in it, on one line
};

struct labelLayout {
    int pixelSize = 0;
    QList<labelLine> lines;
};

// Right-most pixel column of `text` laid out centred in `box` at `pixelSize`.
using rightEdgeFunction = std::function<int(const QString& text, int pixelSize, const QRect& box)>;

// Where a label goes: the largest of 20, 16 and 12 px at which it fits the key
// width; else 10 px, split in two lines at its first space (or first "/").
labelLayout layoutLabel(const QString& text, const model& deck, const rightEdgeFunction& rightEdge);

// The key face as the user sees it. An icon file that cannot be read is left
// out. `usedLayout`, when given, receives where the label went.
QImage drawKeyFace(const model& deck, const QString& icon, const QString& text, labelLayout* usedLayout = nullptr);

// The face turned by 180 degrees (the keys' displays are mounted that way up)
// and encoded as JPEG; empty when encoding failed.
QByteArray encodeKeyImage(const QImage& face);

} // namespace deck
