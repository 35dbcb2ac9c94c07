#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QCoreApplication;

namespace vmrelay {

struct RelayOptions {
    QString imageDir;
    QString synopsysDir;
    QString scriptsDir;
    QString cacheDir; // accepted, has no effect
    std::uint16_t port = 0;
    long long parentPid = 0; // watched only when positive
};

inline constexpr int kExitUsage = 2;

// Reads the command line of `app`. Help and unknown options are answered by
// the parser, which ends the process itself. A missing required option or an
// unusable port prints why and gives nullopt (the caller exits with kExitUsage).
std::optional<RelayOptions> parseRelayOptions(const QCoreApplication& app);

// A decimal port from 0 to 65535 (0: the system picks a free one); anything
// else, including text that only starts with digits, is refused.
std::optional<std::uint16_t> parsePort(const QString& text);

// A decimal process id; text that is not a number gives 0 (nothing watched).
long long parseParentPid(const QString& text);

} // namespace vmrelay
