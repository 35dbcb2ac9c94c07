#pragma once

// Limits, defaults and settings keys of the microscope plug-in.

#include <QtGlobal>

#include <cmath>

namespace semback {

// Scan geometry: the panel offers square scans up to this side.
constexpr int kMaxImageSize = 8192;
constexpr int kDefaultImageSize = 512;
constexpr int kDefaultDwellTimeNs = 500;
// A stored scan whose frame would take longer than this is replaced by the defaults.
constexpr double kMaxFrameSeconds = 3.0;

// Largest message bodies accepted from the microscope. Answers on the control
// channel are a few short strings; a scan-data block never holds more than a
// frame of the largest scan. A larger declared size is a protocol error.
constexpr quint32 kMaxControlBodySize = 1u << 20;
constexpr quint32 kMaxDataBodySize = 20u + 2u * quint32(kMaxImageSize) * quint32(kMaxImageSize); // 16-bit pixels

// The client polls position and view field, and retries the data-port
// registration, at this interval; it gives up the registration after this many
// retries and drops the connection.
constexpr int kPollIntervalMs = 500;
constexpr int kMaxRegistrationRetries = 20;
// The data socket is bound to an even port from this range upwards, trying the
// next even port while one is taken, this many times.
constexpr int kFirstDataPort = 40154;
constexpr int kDataPortSpread = 3000;
constexpr int kLastDataPort = 65534;
constexpr int kDataPortAttempts = 100;

// Stage moves and view fields outside these bounds are never sent: no stage
// travels a metre, and such targets come only from a broken alignment or view.
constexpr double kMaxStageTravelMm = 1000.0;
constexpr double kMaxViewFieldMm = 1000.0;
constexpr double kMaxStageAngleDeg = 360.0;

inline bool viewFieldAllowed(double mm)
{
    return mm > 0 && mm <= kMaxViewFieldMm; // false for NaN too
}

inline bool stageValueAllowed(double value, double limit)
{
    return std::abs(value) <= limit; // false for NaN and infinity too
}

// Korvane's keep-alive: without a getImage for this long the plug-in asks again.
constexpr int kRefreshIntervalMs = 5000;

// Designs with this many alignment points or more can be restored (two pairs).
constexpr int kMinRestoredPoints = 4;

constexpr int kDefaultPort = 8300;
constexpr const char* kDefaultHost = "127.0.0.1";
constexpr int kDefaultDisplayMode = 2; // cross

constexpr const char* kSupportAddress = "support@kvplugins.org";
constexpr const char* kPanelTitle = "TESCAN";
constexpr const char* kPluginName = "TeScan SEM";

namespace key {
constexpr const char* detector = "tescan/detector";
constexpr const char* dwellTime = "tescan/dwelltime";
constexpr const char* imageSize = "tescan/imageSize";
constexpr const char* display = "tescan/display";
constexpr const char* alignMap = "tescan/alignMap";
constexpr const char* port = "tescan/port";
constexpr const char* host = "tescan/host";
} // namespace key

} // namespace semback
