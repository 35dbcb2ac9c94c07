/*
 * Times callables, builds synthetic placement records, and loads benchmark input from disk. The
 * median timer is built on the single-call timer, and the database list on the folder lookup. No
 * state is kept between calls, so each corpus request walks the folder and reads the files again.
 */
#include "benchsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace oabench {

double seconds(const std::function<void()>& f)
{
    using Clock = std::chrono::steady_clock;
    // The steady clock never jumps when the system time is adjusted.
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QList<double> medianSeconds(int rounds, const QList<std::function<void()>>& calls,
                            const std::function<void()>& settle)
{
    QList<QList<double>> times(calls.size());
    for (int r = 0; r < rounds; ++r)
        for (qsizetype i = 0; i < calls.size(); ++i) {
            times[i].append(seconds(calls[i]));
            if (settle)
                settle();
        }
    QList<double> medians;
    for (QList<double>& t : times) {
        std::sort(t.begin(), t.end());
        // Needs at least one round, since index 0 of an empty list is out of range. Five rounds
        // pick index 2; four also pick index 2, the upper of the middle two.
        medians.append(t[t.size() / 2]);
    }
    return medians;
}

QList<oa::WriteInstRecord> placements(int n, int masters, const QString& view)
{
    QList<oa::WriteInstRecord> insts;
    insts.reserve(n);
    for (int i = 0; i < n; ++i) {
        oa::WriteInstRecord r;
        r.name = i % 2 ? QString() : QStringLiteral("I%1").arg(i);
        r.library = QStringLiteral("lib");
        r.cell = QStringLiteral("cell%1").arg(i % masters);
        r.view = view;
        // Record 2345 lands at (345 * 200, 2 * 200) = (69000, 400).
        r.origin = {(i % 1000) * 200, (i / 1000) * 200};
        r.orientation = quint8(i % 8);
        insts.append(r);
    }
    return insts;
}

quint64 checksum(const QByteArray& bytes)
{
    quint64 sum = 0;
    const char* p = bytes.constData();
    const qsizetype words = bytes.size() / 8;
    for (qsizetype i = 0; i < words; ++i) {
        quint64 w;
        // Copying avoids an unaligned read through a cast pointer.
        std::memcpy(&w, p + 8 * i, 8);
        // Rotating left by one bit makes the result depend on word order; with xor alone, two
        // equal words would cancel out.
        sum = (sum << 1 | sum >> 63) ^ w;
    }
    for (qsizetype i = words * 8; i < bytes.size(); ++i)
        sum += quint8(p[i]);
    return sum;
}

QString corpusDir()
{
    const QByteArray shared = qgetenv("KV_SHARED_DIR");
    const QString base = shared.isEmpty() ? QStringLiteral(KV_SOURCE_DIR "/../shared") : QString::fromLocal8Bit(shared);
    return QDir(base).filePath(QStringLiteral("oa-corpus"));
}

QList<std::pair<QString, QByteArray>> corpusDatabases()
{
    QList<std::pair<QString, QByteArray>> files;
    QDirIterator it(corpusDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Chosen by the first four bytes, whatever the file's name.
        if (bytes.startsWith(QByteArray::fromHex("67452301")))
            files.append({file.fileName(), bytes});
    }
    std::stable_sort(files.begin(), files.end(),
        [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    return files;
}

} // namespace oabench
