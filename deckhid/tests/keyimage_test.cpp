/*
 * Checks how a key's picture is made: a label is laid out, icon and label are drawn on a
 * background, and the face is turned by 180 degrees and encoded as JPEG. The layout is tested
 * apart from fonts, by passing in a made-up text measurer. The drawing tests use the real font and
 * compare pixels with the layout that drawKeyFace reports back. Both models are covered
 * throughout, because their sizes and label boxes differ.
 */
#include "keyimage.h"

#include "decktesting.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace deck;
using decktest::background;
using decktest::colourNear;

namespace {

// A QRect built from two points includes both corners, so box(0, 36, 70, 70) is 71 wide and 35
// high.
QRect box(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Rows and columns holding label pixels (near white); null when there are none.
QRect whiteArea(const QImage& image, const QRect& within)
{
    // A null rectangle united with another gives the other, so the first hit sets the area and
    // later ones widen it. The background has grey 40, far below the limit of 150.
    QRect area;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) > 150)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(KeyImage, LabelLayoutFollowsTheFitTest)
{
    // The fit test's right edge per pixel size, as the font would give it.
    const struct {
        const char* what;
        const model* deck;
        QString text;
        // Doubles as the list of sizes that may be measured: the layout must ask for exactly
        // these, from the largest down. With {20, 80} and {16, 71} the text is too wide at 20 and
        // fits at 16, so 12 is not asked for.
        QMap<int, int> rightEdge;
        int pixelSize;
        // On the MK2 the two line boxes overlap in rows 46 to 52; on the XL they are apart, with
        // rows 60 to 76 and 78 to 94.
        QList<labelLine> lines;
    } cases[] = {
        {"fits at 20", &mk2, "Run", {{20, 60}}, 20, {{"Run", box(0, 36, 70, 70)}}},
        {"too wide at 20, fits at 16", &mk2, "Settings", {{20, 80}, {16, 71}}, 16, {{"Settings", box(0, 36, 70, 70)}}},
        {"fits only at 12", &mk2, "Settings", {{20, 80}, {16, 75}, {12, 70}}, 12, {{"Settings", box(0, 36, 70, 70)}}},
        {"too wide at 12: split at the first space", &mk2, "Design Rule Check", {{20, 99}, {16, 90}, {12, 80}}, 10,
         {{"Design", box(0, 36, 70, 52)}, {"Rule Check", box(0, 46, 70, 62)}}},
        {"no space: split at the first slash", &mk2, "Layers/Metal/Via", {{20, 99}, {16, 90}, {12, 80}}, 10,
         {{"Layers", box(0, 36, 70, 52)}, {"Metal/Via", box(0, 46, 70, 62)}}},
        {"space wins over an earlier slash", &mk2, "a/b c", {{20, 99}, {16, 90}, {12, 80}}, 10,
         {{"a/b", box(0, 36, 70, 52)}, {"c", box(0, 46, 70, 62)}}},
        {"no separator: 10 px on one line", &mk2, "Supercalifragilistic", {{20, 99}, {16, 90}, {12, 80}}, 10,
         {{"Supercalifragilistic", box(0, 36, 70, 70)}}},
        {"right edge equal to the key width at 12 is split", &mk2, "Zoom Fit", {{20, 80}, {16, 75}, {12, 72}}, 10,
         {{"Zoom", box(0, 36, 70, 52)}, {"Fit", box(0, 46, 70, 62)}}},
        {"right edge equal to the key width at 20 is not shrunk", &mk2, "Zoom Fit", {{20, 72}}, 10,
         {{"Zoom", box(0, 36, 70, 52)}, {"Fit", box(0, 46, 70, 62)}}},
        {"XL fits at 20", &xl, "Run", {{20, 95}}, 20, {{"Run", box(0, 60, 94, 94)}}},
        {"XL split", &xl, "Design Rule Check", {{20, 130}, {16, 110}, {12, 100}}, 10,
         {{"Design", box(0, 60, 94, 76)}, {"Rule Check", box(0, 78, 94, 94)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> tested;
        // Answers from the table instead of measuring a font, and notes the size asked for. The
        // area it gets is the same at every size and is not a line box: for the MK2, whose image
        // is 72 wide, it is box(0, 60, 70, 92).
        const labelLayout layout = layoutLabel(c.text, *c.deck, [&](const QString& text, int pixelSize, const QRect& area) {
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(area, box(0, 60, c.deck->imageSize - 2, 92));
            EXPECT_TRUE(c.rightEdge.contains(pixelSize)) << "measured at " << pixelSize;
            tested << pixelSize;
            // A size missing from the map would give 0, which looks like a fit, hence the check
            // above.
            return c.rightEdge.value(pixelSize);
        });
        // QMap returns its keys in ascending order, while the sizes are tried in descending order.
        QList<int> triedInOrder = c.rightEdge.keys();
        std::reverse(triedInOrder.begin(), triedInOrder.end());
        EXPECT_EQ(tested, triedInOrder) << "sizes tried";
        EXPECT_EQ(layout.pixelSize, c.pixelSize);
        ASSERT_EQ(layout.lines.size(), c.lines.size());
        for (int i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(layout.lines[i].text, c.lines[i].text);
            EXPECT_EQ(layout.lines[i].box, c.lines[i].box) << "line " << i;
        }
    }
}

TEST(KeyImage, FaceHasTheModelsSizeBackgroundAndIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString red = decktest::writeIcon(dir.filePath("red.png"), Qt::red);
    const QString textFile = dir.filePath("notanimage.png");
    {
        // The inner scope closes the file, so its bytes are written out before drawKeyFace reads
        // it.
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    for (const model* deck : {&mk2, &xl}) {
        SCOPED_TRACE(deck->name);
        const QImage blank = drawKeyFace(*deck, QString(), QString());
        ASSERT_EQ(blank.size(), QSize(deck->imageSize, deck->imageSize));
        EXPECT_EQ(blank.format(), QImage::Format_RGB16);
        // RGB16 keeps 5 or 6 bits per channel, so 40 can come back as 41.
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x)
                ASSERT_TRUE(colourNear(blank, x, y, background, 2));

        // The icon, whatever its own shape, fills its square and nothing else.
        const QImage withIcon = drawKeyFace(*deck, red, QString());
        // writeIcon makes a 10 x 20 picture by default, so a square that is red to its edges rules
        // out a fit that keeps those proportions and leaves bars.
        const QRect iconArea(deck->iconTopLeft, QSize(deck->iconSize, deck->iconSize));
        for (int y = 0; y < withIcon.height(); ++y)
            for (int x = 0; x < withIcon.width(); ++x)
                ASSERT_TRUE(colourNear(withIcon, x, y, iconArea.contains(x, y) ? QColor(Qt::red) : background, 8));

        for (const QString& unreadable : {dir.filePath("missing.png"), textFile})
            EXPECT_EQ(drawKeyFace(*deck, unreadable, QString()), blank) << unreadable.toStdString();
    }
}

TEST(KeyImage, LabelIsDrawnWhereItsLayoutSays)
{
    // Texts from short to long, so that every size and both splits occur.
    QStringList texts = {"OK", "Design Rule Check", "Layers/Visibility", "Supercalifragilisticexpialidocious"};
    for (int n = 1; n <= 12; ++n)
        texts << QString(n, QLatin1Char('M'));
    for (const model* deck : {&mk2, &xl}) {
        SCOPED_TRACE(deck->name);
        QMap<int, int> sizesSeen;
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            labelLayout layout;
            const QImage face = drawKeyFace(*deck, QString(), text, &layout);
            // Two-line layouts are counted under the negative size, which keeps 10 px on one line
            // (10) apart from 10 px on two (-10).
            ++sizesSeen[layout.lines.size() == 2 ? -layout.pixelSize : layout.pixelSize];
            QRect allowed;
            for (const labelLine& line : layout.lines)
                allowed |= line.box;
            const QRect drawn = whiteArea(face, face.rect());
            ASSERT_FALSE(drawn.isNull());
            EXPECT_TRUE(allowed.contains(drawn)) << "label pixels outside the label boxes";
            if (layout.lines.size() == 2) {
                // Each part has pixels in its own box, below the other's rows where they overlap.
                EXPECT_FALSE(whiteArea(face, layout.lines[0].box).isNull());
                // On the MK2 the boxes overlap, so pixels below the first box are what proves that
                // the second part was drawn.
                EXPECT_GT(drawn.bottom(), layout.lines[0].box.bottom());
            }
            // Glyphs are about as tall as the size they were drawn at (descenders included).
            EXPECT_LE(whiteArea(face, layout.lines[0].box).height(), layout.pixelSize * 3 / 2);
            // For 20 px the two limits ask for a height of 10 to 30 rows, for 10 px 5 to 15.
            EXPECT_GE(whiteArea(face, layout.lines[0].box).height(), layout.pixelSize / 2);
        }
        // A measured right edge of 0 fits at any size, so the first size tried wins.
        EXPECT_EQ(layoutLabel("OK", *deck, [](const QString&, int, const QRect&) { return 0; }).pixelSize, 20);
        for (int size : {20, 16, 12, 10, -10})
            EXPECT_GT(sizesSeen.value(size), 0) << "no label drawn at " << size << (size < 0 ? " px in two lines" : " px");
    }
}

TEST(KeyImage, EncodedImageIsTheFaceTurnedAround)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString red = decktest::writeIcon(dir.filePath("red.png"), Qt::red);
    for (const model* deck : {&mk2, &xl}) {
        SCOPED_TRACE(deck->name);
        const QByteArray jpeg = encodeKeyImage(drawKeyFace(*deck, red, QString()));
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << "not a JPEG file";
        const QImage sent = QImage::fromData(jpeg, "JPG");
        ASSERT_EQ(sent.size(), QSize(deck->imageSize, deck->imageSize));
        // A half turn moves face pixel (x, y) to (last - x, last - y): with 72 pixels, (36, 20)
        // goes to (35, 51).
        const int last = deck->imageSize - 1;
        const QRect iconArea(deck->iconTopLeft, QSize(deck->iconSize, deck->iconSize));
        const QPoint inIcon = iconArea.center();
        const QPoint belowIcon(iconArea.center().x(), iconArea.bottom() + 10);
        EXPECT_TRUE(colourNear(sent, last - inIcon.x(), last - inIcon.y(), Qt::red, 40));
        EXPECT_TRUE(colourNear(sent, last - belowIcon.x(), last - belowIcon.y(), background));
        // On the face this spot is background, so red here rules out an image sent unturned.
        EXPECT_TRUE(colourNear(sent, belowIcon.x(), belowIcon.y(), Qt::red, 40)) << "icon not turned to the bottom";
    }
}
