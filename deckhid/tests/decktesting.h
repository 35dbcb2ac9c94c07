#pragma once

// Helpers shared by the deckhid tests.

#include "fakehid.h"
#include "keypages.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace decktest {

constexpr unsigned short elgato = 0x0FD9;
constexpr unsigned short mk2Product = 0x0080;
constexpr unsigned short xlProduct = 0x006C;
constexpr unsigned short miniProduct = 0x0063;
constexpr unsigned short otherProduct = 0x0060; // another product of the vendor

inline fakehid::DeviceEntry entry(unsigned short productId, const std::string& path, unsigned short vendorId = elgato)
{
    fakehid::DeviceEntry device;
    device.path = path;
    device.vendorId = vendorId;
    device.productId = productId;
    device.serialNumber = L"CL1234";
    device.manufacturer = L"Elgato";
    device.product = L"Stream Deck";
    device.releaseNumber = 0x0200;
    device.usagePage = 0x0C;
    device.usage = 0x01;
    return device;
}

// A key-state report of `length` bytes with these keys at 1.
inline std::vector<unsigned char> keyReport(std::initializer_list<int> pressed, size_t length = 1024)
{
    std::vector<unsigned char> report(length, 0);
    report[0] = 0x01;
    for (int key : pressed)
        report.at(size_t(4 + key)) = 1;
    return report;
}

// The key images in the backend's record, failing the test on a broken page.
inline std::vector<fakehid::KeyImage> sentImages(const fakehid::Record& record)
{
    std::vector<fakehid::KeyImage> images;
    std::string error;
    EXPECT_TRUE(fakehid::collectKeyImages(record.reports, &images, &error)) << error;
    return images;
}

inline int imagesSentTo(const fakehid::Record& record, int key)
{
    int count = 0;
    for (const fakehid::KeyImage& image : sentImages(record))
        count += image.key == key;
    return count;
}

inline QImage decodeJpeg(const std::vector<unsigned char>& bytes)
{
    return QImage::fromData(bytes.data(), int(bytes.size()), "JPG");
}

// JPEG and 16-bit colour leave colours only near what was drawn.
inline ::testing::AssertionResult colourNear(const QImage& image, int x, int y, QColor expected, int tolerance = 24)
{
    const QColor actual = image.pixelColor(x, y);
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.name().toStdString()
                                         << ", expected near " << expected.name().toStdString();
}

const QColor background(40, 40, 40);

// A solid image file of one colour.
inline QString writeIcon(const QString& path, QColor colour, int width = 10, int height = 20)
{
    QImage icon(width, height, QImage::Format_RGB32);
    icon.fill(colour);
    EXPECT_TRUE(icon.save(path)) << path.toStdString();
    return path;
}

} // namespace decktest

namespace decktest {

// An icon of random pixels: its key image does not fit in one page.
inline QString writeNoisyIcon(const QString& path)
{
    QImage icon(48, 48, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            icon.setPixel(x, y, seed >> 8);
        }
    EXPECT_TRUE(icon.save(path)) << path.toStdString();
    return path;
}

} // namespace decktest
