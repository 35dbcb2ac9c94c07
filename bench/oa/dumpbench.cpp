// Full-dump speed of the OpenAccess codec beside a plain pass over the same
// file bytes (a checksum), measured in the same run: the largest corpus
// layouts and schematics, every corpus database, and built databases of
// growing size to show that the dump's cost grows linearly with the records.

#include "benchsupport.h"
#include "dumpfixture.h"
#include "oadatabase.h"
#include "oadumpsections.h"
#include "testimages.h"

#include <algorithm>
#include <cstdio>

namespace {

using oabench::checksum;
using oabench::seconds;

oa::DumpOptions fullDump()
{
    oa::DumpOptions options;
    options.includeToc = true;
    options.includeTables = true;
    options.includeStrings = true;
    return options;
}

// Dumps `images` `repeat` times: each time a fresh database (load, decode,
// dump), then the dump alone again on the decoded database.
void measure(const char* what, const QList<QByteArray>& images, int repeat, quint64& sink)
{
    qint64 bytes = 0;
    for (const QByteArray& image : images)
        bytes += image.size();
    const double plain = seconds([&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images)
                sink += checksum(image);
    });
    qint64 textChars = 0;
    double dumpOnly = 0;
    const double full = seconds([&] {
        for (int r = 0; r < repeat; ++r)
            for (const QByteArray& image : images) {
                oa::OaDatabase db;
                db.loadData(image, QStringLiteral("bench.oa"));
                textChars += db.dumpText(fullDump()).size();
                dumpOnly += seconds([&] { sink += quint64(db.dumpText(fullDump()).size()); });
            }
    });
    const double fileMB = double(bytes) * repeat / 1e6;
    const double textMB = double(textChars) / 1e6;
    const double firstDumps = full - dumpOnly;
    std::printf("%-40s plain %8.1f MB/s  load+dump %7.1f MB/s (%6.2fx plain)  text %6.2f MB, %6.1f MB/s again\n",
        what, fileMB / plain, fileMB / firstDumps, plain > 0 ? firstDumps / plain : 0.0, textMB / repeat,
        textMB / dumpOnly);
}

// `n` of each connectivity record, every reference resolved through the
// dump's name lookups.
void fillConnectivity(oa::TableLists& t, int n)
{
    for (int i = 0; i < n; ++i) {
        const quint32 row = quint32(i);
        oa::NetRecord net;
        net.index = row + 1;
        net.name = t.texts.add(QStringLiteral("net%1").arg(i));
        t.nets.append(net);
        oa::TermRecord term;
        term.index = row + 1;
        term.name = t.texts.add(QStringLiteral("t%1").arg(i));
        t.terms.append(term);
        oa::InstTermRecord it;
        it.index = row + 1;
        it.net = quint32(n - i); // the far end of the lists too
        it.term = quint32(n - 1 - i);
        t.instTerms.append(it);
        oa::PinRecord pin;
        pin.index = row + 1;
        pin.term = row;
        t.pins.append(pin);
        oa::GuideRecord guide;
        guide.index = row + 1;
        guide.net = row + 1;
        t.guides.append(guide);
        oa::ConnectDefRecord def;
        def.index = row + 1;
        def.net = row;
        t.connectDefs.append(def);
    }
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
        for (const auto& f : files)
            all.append(f.second);
        measure(qPrintable(QStringLiteral("every corpus database (%1, x2)").arg(all.size())), all, 2, sink);
        for (const char* name : {"layout.oa", "sch.oa"}) {
            int shown = 0;
            for (const auto& f : files) {
                if (!f.first.endsWith(QLatin1Char('/') + QLatin1String(name)) || shown == 3)
                    continue;
                ++shown;
                const QString what = QStringLiteral("largest %1 #%2 (%3 KB, x20)").arg(QLatin1String(name)).arg(shown)
                                         .arg(f.second.size() / 1000);
                measure(qPrintable(what), {f.second}, 20, sink);
            }
        }
    }

    // Built databases whose string table grows tenfold each step: text MB/s
    // should stay flat.
    for (int strings : {1000, 10000, 100000}) {
        oatest::OaImageBuilder b;
        QStringList texts;
        for (int i = 0; i < strings; ++i)
            texts << QStringLiteral("net_%1_name").arg(i);
        b.addStrings(texts);
        const QString what = QStringLiteral("built database, %1 strings").arg(strings);
        measure(qPrintable(what), {b.build()}, std::max(1, 100000 / strings), sink);
    }
    // Connectivity records growing tenfold: the cost per record should stay
    // flat, as every reference is one indexed lookup.
    for (int n : {1000, 10000, 100000}) {
        oatest::DumpFixture f(oa::DbType::Design, {12}); // a table, so the block is written
        fillConnectivity(f.db.tables, n);
        qint64 chars = 0;
        const double s = seconds([&] { chars = f.tableBlock().size(); });
        std::printf("%-40s %8.3f s  %7.2f us/record  text %6.1f MB/s\n",
            qPrintable(QStringLiteral("built connectivity, %1 of each").arg(n)), s, s * 1e6 / (6.0 * n),
            double(chars) / 1e6 / s);
        sink += quint64(chars);
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
