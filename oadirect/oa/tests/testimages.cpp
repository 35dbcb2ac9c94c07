/*
 * Makes test images by two routes. sampleDesign fills an OaImageBuilder and returns the builder,
 * not bytes, so a caller can still change it; its index columns come from indexColumn. rawTocImage
 * writes each field at a fixed offset without the builder and takes the entries unchecked, so they
 * may point outside the image.
 */
#include "testimages.h"

#include <QtEndian>

#include <array>

namespace oatest {

QByteArray indexColumn(const QList<quint32>& entries, quint32 width)
{
    QByteArray column = OaImageBuilder::le4(0) + OaImageBuilder::le4(0xC0000000u) + OaImageBuilder::le4(width);
    for (quint32 e : entries) {
        // Low byte first: 0x0102 at width 2 gives 02 01. Widths above 4 keep zeros at the end, and
        // the limit of 4 keeps the shift below 32 bits.
        QByteArray v(int(width), '\0');
        for (quint32 i = 0; i < width && i < 4; ++i)
            v[i] = char((e >> (8 * i)) & 0xFF);
        column += v;
    }
    return column;
}

OaImageBuilder sampleDesign(bool opposite)
{
    OaImageBuilder b(opposite);
    b.addHeaderBodySection(28, b.u2(0) + OaImageBuilder::cstring("2.2-p001 or above"));
    b.addHeaderBodySection(29, b.u2(6) + b.u2(6) + b.u2(684) + b.u2(0) + OaImageBuilder::cstring("22.62.024")
            + OaImageBuilder::cstring("22.62.024") + OaImageBuilder::cstring("linux_rhel70_gcc93x_64"));
    b.addHeaderBodySection(4, b.u4(0x400));
    b.addHeaderBodySection(25, b.u8(1609459200));
    b.addStrings({QStringLiteral("inv"), QStringLiteral("VDD!"), QStringLiteral("GND!"), QStringLiteral("layout")});
    // After the prefix come two boxes, (0, 0, 100, 50) and (-20, -10, 20, 10); -20 is stored as
    // 0xFFFFFFEC.
    const QByteArray boxes = OaImageBuilder::le4(0) + b.u4(0) + b.u4(0) + b.u4(100) + b.u4(50) + b.u4(quint32(-20)) + b.u4(quint32(-10))
        + b.u4(20) + b.u4(10);
    b.addObjectTable(0x100, 0, {b.countColumn(2, 2), b.countColumn(3, 2), {768, indexColumn({1, 2})}});
    b.addObjectTable(0x101, 12, {b.countColumn(2, 2), b.countColumn(3, 2), {768, indexColumn({5, 10})}});
    b.addObjectTable(0x102, 26, {b.countColumn(2, 2), b.countColumn(3, 2), {260, indexColumn({1, 2})}, {772, boxes}});
    return b;
}

QByteArray rawTocImage(quint16 dbType, const QList<std::array<quint64, 3>>& entries, qint64 fileSize)
{
    // Bytes 8 to 15 keep this zero fill.
    QByteArray image(24 + 24 * entries.size(), '\0');
    char* p = image.data();
    qToLittleEndian<quint32>(0x01234567u, p);
    qToLittleEndian<quint16>(dbType, p + 4);
    qToLittleEndian<quint16>(99, p + 6);
    qToLittleEndian<quint32>(quint32(entries.size()), p + 16);
    qToLittleEndian<quint32>(quint32(entries.size()), p + 20);
    // Stored by column: with two entries, IDs start at byte 24, offsets at 40, sizes at 56.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        qToLittleEndian<quint64>(entries[i][0], p + 24 + 8 * i);
        qToLittleEndian<quint64>(entries[i][1], p + 24 + 8 * (entries.size() + i));
        qToLittleEndian<quint64>(entries[i][2], p + 24 + 8 * (2 * entries.size() + i));
    }
    // A smaller fileSize never truncates. Appending may reallocate, so p must not be used
    // afterwards.
    if (image.size() < fileSize)
        image.append(QByteArray(fileSize - image.size(), '\0'));
    return image;
}

} // namespace oatest
