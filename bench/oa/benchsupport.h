#pragma once

// What the codec benchmarks share: timing, the plain pass they compare with,
// and the corpus databases.

#include "oawriterecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace oabench {

// Wall time of one call, in seconds.
double seconds(const std::function<void()>& f);

// The median wall time of each call in `calls` (same order), the calls run
// in turn `rounds` times: on a shared machine, figures compared with each
// other are then measured under the same load. `settle`, where given, runs
// untimed after each call, so that every call starts from what it leaves.
QList<double> medianSeconds(int rounds, const QList<std::function<void()>>& calls,
                            const std::function<void()>& settle = {});

// `n` placements of `masters` masters (lib, cell0, cell1, ..., `view`), every
// second one named, in rows of a thousand, the orientations in turn.
QList<oa::WriteInstRecord> placements(int n, int masters, const QString& view);

// The plain pass: one read of every byte (a rotating xor checksum).
quint64 checksum(const QByteArray& bytes);

// The corpus folder (KV_SHARED_DIR, else ../shared beside the checkout).
QString corpusDir();

// Every database file of the corpus with its bytes, largest first; empty when
// the corpus is absent.
QList<std::pair<QString, QByteArray>> corpusDatabases();

} // namespace oabench
