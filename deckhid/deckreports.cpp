/*
 * Builds the byte buffers sent to the key pad and reads pressed keys out of the reports it
 * returns. Outgoing buffers start zero-filled at their full fixed length, so a byte that is not
 * set goes out as 0. No state is kept and nothing is sent here.
 */
#include "deckreports.h"

#include <QtGlobal>

namespace deck {

namespace {

QByteArray featureReport(char command, char value)
{
    QByteArray report(featureReportLength, '\0');
    report[0] = 0x03;
    report[1] = command;
    report[2] = value;
    return report;
}

void putLittleEndian16(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

} // namespace

QByteArray resetReport()
{
    return featureReport(0x02, 0);
}

QByteArray brightnessReport(int percent)
{
    Q_ASSERT(percent >= 0 && percent <= 100);
    return featureReport(0x08, char(percent));
}

QByteArray blankKeysReport()
{
    QByteArray report(imageReportLength, '\0');
    report[0] = 0x02;
    return report;
}

QList<QByteArray> imagePages(int key, const QByteArray& jpeg)
{
    QList<QByteArray> pages;
    qsizetype offset = 0;
    // A 2000-byte JPEG makes two pages: index 0 with 1016 bytes and last-page flag 0, then index 1
    // with 984 bytes and flag 1.
    for (int index = 0; offset < jpeg.size(); ++index) {
        const qsizetype count = qMin<qsizetype>(jpeg.size() - offset, imagePageCapacity);
        QByteArray page(imageReportLength, '\0');
        page[0] = 0x02;
        page[1] = 0x07;
        page[2] = char(key);
        page[3] = offset + count == jpeg.size() ? 1 : 0;
        putLittleEndian16(page, 4, int(count));
        putLittleEndian16(page, 6, index);
        // Removing and inserting the same number of bytes keeps the page at imageReportLength.
        page.replace(imageReportHeaderLength, count, jpeg.constData() + offset, count);
        pages << page;
        offset += count;
    }
    return pages;
}

QList<int> pressedKeys(const QByteArray& report, int keyCount)
{
    QList<int> pressed;
    // Negative for a report shorter than the offset (an empty one gives -4), so the loop below
    // does not run.
    const qsizetype examined = qMin<qsizetype>(keyCount, report.size() - keyStateOffset);
    for (int key = 0; key < examined; ++key)
        if (report[keyStateOffset + key] == 1)
            pressed << key;
    return pressed;
}

} // namespace deck
