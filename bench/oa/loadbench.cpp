// Load speed of the OpenAccess codec against a plain pass over the same bytes
// (a checksum), measured in the same run: every corpus database together and
// one by one, the largest layouts repeatedly, and built images of growing size
// to show linear cost. Targets: load at most 10x the plain pass for every file
// and image, load and tables at most 20x.
// The table group is measured the same way: load plus its decode, for the
// largest schematics and technology databases and for built designs whose
// tables grow tenfold each step.

#include "benchsupport.h"
#include "oadatabase.h"
#include "tableimages.h"
#include "testimages.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using oabench::checksum;

struct Figures {
    double plainMBs;
    double loadMBs;
    double tablesMBs = 0; // load and decode of the table group; 0 when not measured
};

// Runs the passes `repeat` times over `images`: plain, load and, with
// `tables`, load with the table group's decode; each the median of five
// rounds that run the passes in turn.
Figures measure(const QList<QByteArray>& images, int repeat, quint64& sink, bool tables = false)
{
    qint64 bytes = 0;
    for (const QByteArray& image : images)
        bytes += image.size();
    auto plain = [&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images)
                sink += checksum(image);
    };
    auto load = [&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images) {
                oa::OaDatabase db;
                sink += db.loadData(image) ? quint64(db.strings().size()) : 0;
            }
    };
    auto loadTables = [&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images) {
                oa::OaDatabase db;
                if (db.loadData(image))
                    sink += quint64(db.props().size() + db.nets().size() + db.techLayers().size());
            }
    };
    QList<std::function<void()>> passes{plain, load};
    if (tables)
        passes.append(loadTables);
    const QList<double> t = oabench::medianSeconds(5, passes);
    const double mb = double(bytes) * repeat / 1e6;
    return {mb / t[0], mb / t[1], tables ? mb / t[2] : 0};
}

void report(const char* what, const Figures& f)
{
    std::printf("%-44s plain %9.1f MB/s   load %8.1f MB/s   load/plain time %6.2fx", what, f.plainMBs, f.loadMBs,
        f.plainMBs / f.loadMBs);
    if (f.tablesMBs > 0)
        std::printf("   load+tables %8.1f MB/s   /plain %6.2fx", f.tablesMBs, f.plainMBs / f.tablesMBs);
    std::printf("\n");
}

// A design whose tables hold `rows` nets, terminals, instance terminals and
// properties, with a tenth as many connect definitions and global members
// (the lookups nets make into both).
QByteArray builtTableDesign(quint32 rows)
{
    oatest::TableImageBuilder b(0);
    QStringList texts{QStringLiteral("_"), QStringLiteral("power_a"), QStringLiteral("p")};
    QStringList names;
    for (quint32 i = 0; i < rows; ++i)
        names << QStringLiteral("net_%1").arg(i);
    b.setStrings(texts + names);
    b.addNameTable(names);
    QList<quint32> refs;
    QList<quint32> keys;
    QList<quint32> pools;
    QList<quint32> defaults;
    for (quint32 i = 0; i < rows; ++i) {
        refs.append(2 * i);
        keys.append(b.key(QStringLiteral("p")));
        pools.append(i % 64);
        if (i % 10 == 0)
            defaults.append(b.key(names[i]));
    }
    const quint32 tenth = quint32(defaults.size());
    QList<qint32> values(64, 7);
    b.addTable(0x101, 12, rows, {{777, oatest::TableImageBuilder::refs(refs)}});
    b.addTable(0x103, 14, rows, {{768, oatest::TableImageBuilder::refs(refs)}});
    b.addTable(0x109, 20, rows, {{768, oatest::TableImageBuilder::refs(refs)}, {773, oatest::TableImageBuilder::refs(refs)}});
    b.addTable(0x100, 0, rows,
        {{768, oatest::TableImageBuilder::refs(keys)}, {260, oatest::TableImageBuilder::refs(pools)},
            {774, b.pool({{768, QByteArray(4, '\0') + b.words(values)}})}});
    b.addTable(0x10a, 21, tenth, {{769, oatest::TableImageBuilder::stored(QList<quint32>(tenth, b.key(QStringLiteral("power_a"))))},
                                     {770, oatest::TableImageBuilder::stored(defaults)}});
    b.addTable(0x13c, 71, tenth, {{770, oatest::TableImageBuilder::refs(refs.mid(0, tenth))}});
    return b.build();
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
        report("every corpus database (x5)", measure(all, 5, sink, true));

        int shown = 0;
        for (const auto& f : files) {
            if (!f.first.endsWith(QLatin1String("layout.oa")) || shown == 3)
                continue;
            ++shown;
            const QString what = QStringLiteral("largest layout #%1 (%2 KB, x50)").arg(shown).arg(f.second.size() / 1000);
            report(qPrintable(what), measure({f.second}, 50, sink));
        }
        for (const char* kind : {"sch.oa", "tech.db"}) {
            shown = 0;
            for (const auto& f : files) {
                if (!f.first.endsWith(QLatin1String(kind)) || shown == 3)
                    continue;
                ++shown;
                const QString what = QStringLiteral("largest %1 #%2 (%3 KB, x50)")
                                         .arg(QLatin1String(kind)).arg(shown).arg(f.second.size() / 1000);
                report(qPrintable(what), measure({f.second}, 50, sink, true));
            }
        }

        // Each file on its own: the worst load/plain ratios (target: 10x).
        QList<std::pair<double, QString>> ratios;
        for (const auto& f : files) {
            const Figures one = measure({f.second}, int(std::max<qsizetype>(1, (2 << 20) / f.second.size())), sink);
            ratios.append({one.plainMBs / one.loadMBs, f.first.mid(oabench::corpusDir().size() + 1)});
        }
        std::sort(ratios.begin(), ratios.end(), std::greater<>());
        const auto over = std::count_if(ratios.cbegin(), ratios.cend(), [](const auto& r) { return r.first > 10; });
        std::printf("corpus files one by one: %lld of %lld load above 10x plain; the worst:\n", qlonglong(over),
            qlonglong(ratios.size()));
        for (qsizetype i = 0; i < ratios.size() && i < 5; ++i)
            std::printf("  %6.2fx  %s\n", ratios[i].first, qPrintable(ratios[i].second));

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
    // Built designs whose tables grow tenfold each step: MB/s should stay flat.
    for (quint32 rows : {1000u, 10000u, 100000u}) {
        const QByteArray image = builtTableDesign(rows);
        const QString what = QStringLiteral("built design, %1 rows a table (%2 KB)").arg(rows).arg(image.size() / 1000);
        report(qPrintable(what), measure({image}, std::max(1u, 200000 / rows), sink, true));
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
