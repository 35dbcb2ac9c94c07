/*
 * Moves the plug-in's settings between a Settings value and a QSettings store, key by key.
 * Alignments travel as a list of text entries that formatAlignMaps() writes and parseAlignMaps()
 * reads back. read() takes numbers as they are stored; scanUsable() is the separate test for dwell
 * time and image size.
 */
#include "semsettings.h"

#include "sembackconstants.h"

#include <QSettings>

using namespace semback;

namespace semsettings {

namespace {

constexpr QChar kSeparator = QLatin1Char(';');
// Name and four numbers: two points.
constexpr int kMinEntryParts = 9;

} // namespace

Settings read(const QSettings& store)
{
    Settings s;
    s.detector = store.value(QLatin1String(key::detector), s.detector).toInt();
    s.dwellTime = store.value(QLatin1String(key::dwellTime), s.dwellTime).toInt();
    s.imageSize = store.value(QLatin1String(key::imageSize), s.imageSize).toInt();
    s.display = store.value(QLatin1String(key::display), s.display).toInt();
    s.alignMaps = parseAlignMaps(store.value(QLatin1String(key::alignMap)).toStringList());
    s.port = store.value(QLatin1String(key::port), s.port).toInt();
    s.host = store.value(QLatin1String(key::host), s.host).toString();
    return s;
}

void write(QSettings& store, const Settings& s)
{
    store.setValue(QLatin1String(key::imageSize), s.imageSize);
    store.setValue(QLatin1String(key::port), s.port);
    store.setValue(QLatin1String(key::host), s.host);
    store.setValue(QLatin1String(key::detector), s.detector);
    store.setValue(QLatin1String(key::dwellTime), s.dwellTime);
    store.setValue(QLatin1String(key::display), s.display);
    store.setValue(QLatin1String(key::alignMap), formatAlignMaps(s.alignMaps));
}

bool scanUsable(int dwellTimeNs, int imageSize)
{
    if (dwellTimeNs <= 0 || imageSize < 1 || imageSize > kMaxImageSize)
        return false;
    // Computed in double: 3200 ns at 1024 × 1024 pixels is 3,355,443,200 ns, too much for a 32-bit
    // int. That is about 3.36 s; 1000 ns gives about 1.05 s.
    const double frameSeconds = double(dwellTimeNs) * double(imageSize) * double(imageSize) / 1e9;
    return frameSeconds <= kMaxFrameSeconds;
}

QStringList formatAlignMaps(const AlignMaps& maps)
{
    QStringList entries;
    for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
        QString entry = it.key();
        // Ten significant digits: 12345678.126 is stored as 12345678.13, so coordinates may come
        // back rounded.
        for (const QPointF& point : it.value())
            entry += kSeparator + QString::number(point.x(), 'g', 10) + kSeparator + QString::number(point.y(), 'g', 10);
        entries << entry;
    }
    return entries;
}

AlignMaps parseAlignMaps(const QStringList& entries)
{
    AlignMaps maps;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(kSeparator);
        // Nine parts are the name and eight numbers, which make four points; formatAlignMaps()
        // also writes shorter entries, and they are dropped here.
        if (parts.size() < kMinEntryParts)
            continue;
        QPolygonF points;
        // A number left over without its partner is ignored, and text that is no number counts as
        // 0.
        for (int i = 1; i + 1 < parts.size(); i += 2)
            points << QPointF(parts[i].toDouble(), parts[i + 1].toDouble());
        maps.insert(parts.first(), points);
    }
    return maps;
}

// formatAlignMaps() joins without escaping, so this test belongs before a name enters the maps.
bool storableDesignName(const QString& name)
{
    return !name.contains(kSeparator);
}

} // namespace semsettings
