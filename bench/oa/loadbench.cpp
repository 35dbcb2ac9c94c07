// Load speed of the OpenAccess codec against a plain pass over the same bytes
// (a checksum), measured in the same run: every corpus database, the largest
// layouts repeatedly, and built images of growing size to show linear cost.

#include "benchsupport.h"
#include "oadatabase.h"
#include "testimages.h"

#include <algorithm>
#include <cstdio>

namespace {

using oabench::checksum;
using oabench::seconds;

struct Figures {
    double plainMBs;
    double loadMBs;
};

// Runs both passes `repeat` times over `images`.
Figures measure(const QList<QByteArray>& images, int repeat, quint64& sink)
{
    qint64 bytes = 0;
    for (const QByteArray& image : images)
        bytes += image.size();
    const double plain = seconds([&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images)
                sink += checksum(image);
    });
    const double load = seconds([&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images) {
                oa::OaDatabase db;
                sink += db.loadData(image) ? quint64(db.strings().size()) : 0;
            }
    });
    const double mb = double(bytes) * repeat / 1e6;
    return {mb / plain, mb / load};
}

void report(const char* what, const Figures& f)
{
    std::printf("%-44s plain %9.1f MB/s   load %8.1f MB/s   load/plain time %6.2fx\n", what, f.plainMBs, f.loadMBs,
        f.plainMBs / f.loadMBs);
}

} // namespace

int main()
{
    quint64 sink = 0;
    const QList<std::pair<QString, QByteArray>> files = oabench::corpusDatabases();
    if (files.isEmpty()) {
        std::printf("corpus not found at %s: corpus figures skipped\n", qPrintable(oabench::corpusDir()));
    } else {
        QList<QByteArray> all;
        qint64 total = 0;
        for (const auto& f : files) {
            all.append(f.second);
            total += f.second.size();
        }
        std::printf("corpus: %lld databases, %.1f MB\n", qlonglong(files.size()), double(total) / 1e6);
        report("every corpus database (x5)", measure(all, 5, sink));

        int shown = 0;
        for (const auto& f : files) {
            if (!f.first.endsWith(QLatin1String("layout.oa")) || shown == 3)
                continue;
            ++shown;
            const QString what = QStringLiteral("largest layout #%1 (%2 KB, x50)").arg(shown).arg(f.second.size() / 1000);
            report(qPrintable(what), measure({f.second}, 50, sink));
        }

        // Cost by file size: load MB/s should not fall as files grow.
        const qint64 limits[] = {16 << 10, 128 << 10, 1 << 20, qint64(1) << 40};
        qint64 lower = 0;
        for (qint64 upper : limits) {
            QList<QByteArray> bucket;
            for (const auto& f : files)
                if (f.second.size() >= lower && f.second.size() < upper)
                    bucket.append(f.second);
            if (!bucket.isEmpty()) {
                const QString what = QStringLiteral("corpus files %1-%2 KB (%3 files)")
                                         .arg(lower >> 10)
                                         .arg(upper >= (qint64(1) << 40) ? QStringLiteral("max") : QString::number(upper >> 10))
                                         .arg(bucket.size());
                report(qPrintable(what), measure(bucket, 5, sink));
            }
            lower = upper;
        }
    }

    // Built images whose string table grows tenfold each step: MB/s should stay flat.
    for (int strings : {1000, 10000, 100000}) {
        oatest::OaImageBuilder b;
        QStringList texts;
        for (int i = 0; i < strings; ++i)
            texts << QStringLiteral("net_%1_name").arg(i);
        b.addStrings(texts);
        const QByteArray image = b.build();
        const QString what = QStringLiteral("built image, %1 strings (%2 KB)").arg(strings).arg(image.size() / 1000);
        report(qPrintable(what), measure({image}, std::max(1, 200000 / strings), sink));
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
