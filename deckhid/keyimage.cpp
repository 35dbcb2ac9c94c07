/*
 * Lays out a key's label, paints the face and encodes it for the device. Layout gets its text
 * measurements through a callback, so it needs no painter itself; drawKeyFace supplies one that
 * measures with the painter that later draws. Encoding is a separate step, so the face stays
 * upright until then.
 */
#include "keyimage.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImageWriter>
#include <QPainter>

namespace deck {

namespace {

constexpr int labelFlags = Qt::AlignCenter | Qt::TextSingleLine;
constexpr int splitPixelSize = 10;

// Boxes are given by their corner pixels, both included.
QRect box(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

labelLayout layoutLabel(const QString& text, const model& deck, const rightEdgeFunction& rightEdge)
{
    const int size = deck.imageSize;
    const int top = deck.textTop;
    // The fit test uses the same box on every model; only its width matters.
    const QRect fitBox = box(0, 60, size - 2, 92);
    const QRect labelBox = box(0, top, size - 2, top + 34);

    // Each smaller size is measured only if the one before ran over. On a 72-pixel key, right
    // edges of 90 at 20 px and 70 at 16 px settle on 16 without trying 12.
    int pixelSize = 20;
    int right = rightEdge(text, pixelSize, fitBox);
    for (int smaller : {16, 12}) {
        if (right <= size)
            break;
        pixelSize = smaller;
        right = rightEdge(text, pixelSize, fitBox);
    }
    if (right < size)
        return {pixelSize, {{text, labelBox}}};

    // A space wins over a slash wherever they stand: "CPU/GPU Load" becomes "CPU/GPU" and "Load".
    // The separator itself is dropped.
    qsizetype separator = text.indexOf(QLatin1Char(' '));
    if (separator < 0)
        separator = text.indexOf(QLatin1Char('/'));
    if (separator < 0)
        return {splitPixelSize, {{text, labelBox}}};
    // On the MK2 the top 36 gives 46 (46.8 cut down), on the XL 60 gives 78. The MK2 boxes share
    // some rows, but their centres lie 10 rows apart.
    const int secondTop = int(top * 1.3);
    return {splitPixelSize,
            {{text.left(separator), box(0, top, size - 2, top + 16)},
             {text.mid(separator + 1), box(0, secondTop, size - 2, secondTop + 16)}}};
}

QImage drawKeyFace(const model& deck, const QString& icon, const QString& text, labelLayout* usedLayout)
{
    QImage face(deck.imageSize, deck.imageSize, QImage::Format_RGB16);
    face.fill(QColor(40, 40, 40));
    QPainter painter(&face);
    if (!icon.isEmpty()) {
        const QImage picture(icon);
        if (!picture.isNull())
            painter.drawImage(deck.iconTopLeft, picture.scaled(deck.iconSize, deck.iconSize, Qt::IgnoreAspectRatio,
                                                               Qt::FastTransformation));
    }
    if (!text.isEmpty()) {
        painter.setPen(QColor(255, 255, 255));
        auto useSize = [&painter](int pixelSize) {
            QFont font = painter.font();
            font.setPixelSize(pixelSize);
            painter.setFont(font);
        };
        // Measuring changes the painter's font, so the chosen size has to be set again before
        // drawing.
        const labelLayout layout =
            layoutLabel(text, deck, [&](const QString& line, int pixelSize, const QRect& area) {
                useSize(pixelSize);
                return painter.boundingRect(area, labelFlags, line).right();
            });
        useSize(layout.pixelSize);
        for (const labelLine& line : layout.lines)
            painter.drawText(line.box, labelFlags, line.text);
        if (usedLayout)
            *usedLayout = layout;
    }
    // Painting must end before the image is handed to the caller.
    painter.end();
    return face;
}

QByteArray encodeKeyImage(const QImage& face)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(-1);
    // Mirroring both ways equals a half turn: on a 72-pixel face, pixel (0, 0) moves to (71, 71).
    if (!writer.write(face.mirrored(true, true)))
        return {};
    return bytes;
}

} // namespace deck
