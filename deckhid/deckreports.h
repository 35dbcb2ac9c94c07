#pragma once

// The reports exchanged with a Stream Deck MK2 or XL: two feature reports
// (reset, brightness), two output reports (blank keys, one page of a key
// image) and the key-state input report. Byte 0 of each buffer is the report
// id; numbers are little-endian.

#include <QByteArray>
#include <QList>

namespace deck {

constexpr int featureReportLength = 5;
constexpr int imageReportLength = 1024;       // every output report, the last image page too
constexpr int imageReportHeaderLength = 8;
constexpr int imagePageCapacity = imageReportLength - imageReportHeaderLength;
constexpr int inputReportLength = 1024;
constexpr int keyStateOffset = 4;              // byte of key 0 in a key-state report

QByteArray resetReport();
// `percent` must lie in 0-100; callers check it.
QByteArray brightnessReport(int percent);
QByteArray blankKeysReport();

// The pages that carry one JPEG key image for `key` (0-31); none for no bytes.
QList<QByteArray> imagePages(int key, const QByteArray& jpeg);

// Keys whose state byte is 1, ascending. Only keys whose byte lies inside the
// report are examined: a short report presses nothing beyond its end.
QList<int> pressedKeys(const QByteArray& report, int keyCount);

} // namespace deck
