// Every real data.dm taken back as writer records and written again: the same
// properties read back, and application values are stored as the real files
// store them.

#include "corpusfiles.h"
#include "oadatabase.h"
#include "oawritebytes.h"
#include "oawritedatabase.h"
#include "oawriteconvert.h"
#include "shareddata.h"
#include "writetestutil.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace writetest;

namespace {

constexpr quint64 kPropTable = 12;
constexpr quint64 kAppPool = 786;
constexpr quint64 kAppHeap = 769;

// Each property: name, type, application type, value and its owner's name.
QString describe(const oa::OaDatabase& db)
{
    QHash<quint32, QString> nameOfRow;
    for (const oa::PropRecord& p : db.props())
        nameOfRow.insert(p.index - 1, db.text(p.name));
    QString text;
    for (const oa::PropRecord& p : db.props())
        text += QStringLiteral("%1 %2 %3 %4 in %5\n")
                    .arg(db.text(p.name), oa::propSubTypeName(p.subType), db.text(p.appType), db.text(p.value),
                        p.ownerType == 0 ? nameOfRow.value(p.ownerIndex) : QStringLiteral("design"));
    return text;
}

// The application values' column of the property table (empty when none).
QByteArray appHeapColumn(const QByteArray& file)
{
    oa::OaDatabase db;
    if (!db.loadData(file))
        return {};
    for (const oa::TocEntry& e : db.toc()) {
        if (e.dataId != kPropTable || e.empty)
            continue;
        const NestedTable table =
            parseNestedTable(file.mid(qsizetype(e.offset), qsizetype(e.size)), e.offset % 8, true);
        for (const NestedMember& m : table.members)
            if (m.id == kAppPool)
                return parseNestedTable(table.member(kAppPool), (e.offset + m.offset + 4) % 8, true).member(kAppHeap);
    }
    return {};
}

// The parts of an application values' column of `rows` values.
struct AppHeap {
    quint32 marker = 0;
    QList<quint32> offsets, lengths;
    quint32 allocated = 0, used = 0, last = 0, zero1 = 0, zero2 = 0, closing = 0;
    QByteArray bytes;

    AppHeap(const QByteArray& c, quint32 rows)
    {
        // A width word, then `rows` entries of that many bytes, then padding.
        auto entries = [&](qint64 at, QList<quint32>& out) {
            const quint32 width = u32At(c, at);
            for (quint32 r = 0; r < rows; ++r) {
                quint32 value = 0;
                for (quint32 b = 0; b < width && b < 4; ++b)
                    value |= quint32(quint8(c.at(at + 4 + r * width + b))) << (8 * b);
                out << value;
            }
            return (at + 4 + rows * width + 3) & ~qint64(3);
        };
        marker = u32At(c, 0);
        const qint64 heap = entries(entries(4, offsets), lengths);
        allocated = u32At(c, heap);
        used = u32At(c, heap + 4);
        last = u32At(c, heap + 8);
        zero1 = u32At(c, heap + 12);
        zero2 = u32At(c, heap + 16);
        bytes = c.mid(heap + 20, used);
        closing = u32At(c, (heap + 20 + used + 3) & ~qint64(3));
    }
    std::string text() const
    {
        QStringList o, l;
        for (quint32 v : offsets)
            o << QString::number(v);
        for (quint32 v : lengths)
            l << QString::number(v);
        return QStringLiteral("marker %1 offsets %2 lengths %3 allocated %4 used %5 last %6 zeros %7 %8 closing %9 "
                              "bytes %10")
            .arg(marker, 0, 16)
            .arg(o.join(','), l.join(','))
            .arg(allocated)
            .arg(used)
            .arg(last)
            .arg(zero1)
            .arg(zero2)
            .arg(closing)
            .arg(QString::fromLatin1(bytes.toHex()))
            .toStdString();
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(WriteDmCorpus, EveryDataDmWrittenAgainReadsTheSame)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    QTemporaryDir dir;
    const QString written = dir.filePath("data.dm");
    int files = 0, sameHeaps = 0;
    for (const oatest::CorpusFile& f : oatest::corpusDatabases(corpus)) {
        if (f.kind != QLatin1String("dm"))
            continue;
        const std::string where = f.path.toStdString();
        const QByteArray originalBytes = readAll(f.path);
        oa::OaDatabase original;
        ASSERT_TRUE(original.loadData(originalBytes)) << where;
        oa::WriteConnectivity c;
        QString error;
        ASSERT_TRUE(oa::toWriteProps(original, c.props, error)) << where << ": " << error.toStdString();
        oa::OaWriteDatabase writer;
        ASSERT_TRUE(writer.saveLayoutDesignWithShapes(written, "data", {}, {}, c)) << where;
        const QByteArray writtenBytes = readAll(written);
        oa::OaDatabase again;
        ASSERT_TRUE(again.loadData(writtenBytes)) << where;
        EXPECT_EQ(describe(again).toStdString(), describe(original).toStdString()) << where;
        ++files;

        // A heap written afresh (its value at its start, in the current
        // form) is what the writer writes; an older one keeps values that
        // were replaced, or stores them the 2.2 way.
        const quint32 rows = quint32(std::count_if(c.props.cbegin(), c.props.cend(),
            [](const oa::WritePropRecord& p) { return p.valueType == oa::WritePropType::App; }));
        const QByteArray heap = appHeapColumn(originalBytes);
        if (heap.isEmpty())
            continue;
        const AppHeap real(heap, rows), ours(appHeapColumn(writtenBytes), rows);
        if (real.marker != oa::kListMarker || real.last != 0)
            continue;
        EXPECT_EQ(ours.text(), real.text()) << where;
        ++sameHeaps;
    }
    EXPECT_GT(files, 360);
    EXPECT_GT(sameHeaps, 150);
}

} // namespace
