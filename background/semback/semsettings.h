#pragma once

// The plug-in's settings under the group "tescan" of Korvane's settings store,
// and the text form of the stored alignments.

#include "sembackconstants.h"

#include <QMap>
#include <QPolygonF>
#include <QString>
#include <QStringList>

class QSettings;

namespace semsettings {

using AlignMaps = QMap<QString, QPolygonF>;

struct Settings {
    int detector = 0;
    int dwellTime = semback::kDefaultDwellTimeNs;
    int imageSize = semback::kDefaultImageSize;
    int display = semback::kDefaultDisplayMode;
    AlignMaps alignMaps;
    int port = semback::kDefaultPort;
    QString host = QLatin1String(semback::kDefaultHost);
};

// Missing keys give the defaults; a stored value that is no number reads as 0.
Settings read(const QSettings& store);
void write(QSettings& store, const Settings& settings);

// Whether a stored scan can be used: a positive dwell time, an image size the
// panel offers at most, and a frame of no more than three seconds.
bool scanUsable(int dwellTimeNs, int imageSize);

// One entry per design: the name, then ";x;y" for every point.
QStringList formatAlignMaps(const AlignMaps& maps);
// Entries with fewer than four points are skipped; a later entry of the same
// name replaces an earlier one.
AlignMaps parseAlignMaps(const QStringList& entries);
// A name holding the separator would be read back as another design's
// alignment, with its numbers shifted.
bool storableDesignName(const QString& name);

} // namespace semsettings
