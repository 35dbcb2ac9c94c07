// Damaged files load or fail with an error, never crash: truncations and byte
// flips of one real file of every kind and of compressed images.

#include "corpusfiles.h"
#include "exercise.h"
#include "layoutfixture.h"
#include "oadatabase.h"
#include "shareddata.h"
#include "tableimages.h"
#include "testimages.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <random>

using namespace oatest;

namespace {

// Runs every mutation of `image`; returns how many loaded.
int mutateAndLoad(const QByteArray& image, const QString& what)
{
    int loaded = 0;
    auto check = [&](const QByteArray& mutated, const QString& how) {
        const QString error = exerciseDatabase(mutated);
        if (error.isEmpty())
            ++loaded;
        EXPECT_NE(error, "<load failed without a message>") << what.toStdString() << ' ' << how.toStdString();
    };
    const qint64 size = image.size();
    for (qint64 cut = 0; cut < qMin<qint64>(size, 48); ++cut)
        check(image.left(cut), QStringLiteral("cut at %1").arg(cut));
    for (int i = 1; i <= 64; ++i)
        check(image.left(size * i / 65), QStringLiteral("cut at %1").arg(size * i / 65));

    std::mt19937 random(12345);
    std::uniform_int_distribution<qint64> position(0, size - 1);
    const quint32 specials[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xC0000000u, 100001, 4000001};
    for (int i = 0; i < 150; ++i) {
        QByteArray mutated = image;
        for (int k = 0; k < 1 + i % 4; ++k)
            mutated[position(random)] ^= char(1 << (random() % 8));
        check(mutated, QStringLiteral("flips #%1").arg(i));
    }
    for (int i = 0; i < 150; ++i) {
        QByteArray mutated = image;
        const qint64 at = position(random) & ~qint64(3);
        if (at + 4 <= size) {
            const quint32 v = specials[random() % std::size(specials)];
            std::memcpy(mutated.data() + at, &v, 4);
        }
        check(mutated, QStringLiteral("word #%1").arg(i));
    }
    return loaded;
}

TEST(Robustness, CompressedImages)
{
    for (bool opposite : {false, true})
        for (Compression scheme : {Compression::WholeDatabase, Compression::PerMember}) {
            const QByteArray image = sampleDesign(opposite).build(scheme, 64);
            EXPECT_GT(mutateAndLoad(image, QStringLiteral("compressed sample")), 0);
        }
}

TEST(Robustness, TableFixtures)
{
    // Every table reader over small images, damaged in every way above.
    for (bool opposite : {false, true})
        for (const TableImageBuilder& b : {sampleTableDesign(opposite), sampleTableTech(opposite)})
            EXPECT_GT(mutateAndLoad(b.build(), QStringLiteral("table sample")), 0);
}

TEST(Robustness, ShapeAndDesignTables)
{
    // Undamaged, every row decodes.
    oa::OaDatabase layout;
    ASSERT_TRUE(layout.loadData(richLayoutImage()));
    EXPECT_EQ(layout.shapes().size(), 11);
    oa::OaDatabase design;
    ASSERT_TRUE(design.loadData(richDesignImage()));
    EXPECT_EQ(design.instances().size(), 4);
    EXPECT_EQ(design.vias().size(), 6);

    EXPECT_GT(mutateAndLoad(richLayoutImage(), QStringLiteral("built layout")), 0);
    EXPECT_GT(mutateAndLoad(richDesignImage(), QStringLiteral("built design")), 0);
}

// Layouts whose tables the smallest files lack: path segments, vias with
// parameters, arrays of instances, texts, and an older writer's sub-tables.
TEST(Robustness, RichCorpusDesigns)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    for (const char* file : {"micahsee-ee477/XOR_1X/layout/layout.oa", "elizhang-ece4740/finalProject/DFF_min/layout/layout.oa",
             "jmiller-neural-spike-detector/NeuralSpikeDetector/NAND2X1/symbol/symbol.oa"}) {
        QFile f(QDir(corpus).filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        EXPECT_GT(mutateAndLoad(f.readAll(), QString::fromLatin1(file)), 0) << file;
    }
}

TEST(Robustness, OneCorpusFileOfEveryKind)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    // The smallest file of each kind that is not tiny: small keeps this fast,
    // and each kind has its own layout of sections.
    QMap<QString, CorpusFile> chosen;
    for (const CorpusFile& f : corpusDatabases(corpus)) {
        if (f.size < 4096 && f.kind != QLatin1String("dm"))
            continue;
        if (!chosen.contains(f.kind) || f.size < chosen[f.kind].size)
            chosen[f.kind] = f;
    }
    ASSERT_GE(chosen.size(), 6);
    for (const CorpusFile& f : chosen) {
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray image = file.readAll();
        EXPECT_GT(mutateAndLoad(image, f.path), 0) << f.path.toStdString();
    }
}

// A file cut anywhere is refused with an error that says so: loaded, it would
// show a cell missing what lay past the cut, and saving it would lose that.
TEST(Robustness, EveryCutOfACorpusFileIsRefused)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const char* const files[] = {
        "aryanverma-stdcell65/amock/nand3/layout/layout.oa",
        "mohamed-4bit-fulladder/CCCMOS/CCCMOS/Cell2/schematic/sch.oa",
        "mohamed-4bit-fulladder/nand/nand/Cell1/symbol/symbol.oa",
        "jmiller-neural-spike-detector/NeuralSpikeDetector/INVX2/layout/layout.oa", // an older writer's
        "elizhang-ece4740/finalProject/DFF_min/layout/data.dm",
    };
    for (const char* name : files) {
        QFile file(QDir(corpus).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray image = file.readAll();
        oa::OaDatabase whole;
        ASSERT_TRUE(whole.loadData(image)) << name;
        int wrong = 0;
        for (qint64 cut = 0; cut < image.size() && wrong < 5; ++cut) {
            oa::OaDatabase db;
            const bool loaded = db.loadData(image.left(cut));
            const QString error = db.error();
            if (!loaded && (error.startsWith(QLatin1String("truncated file: "))
                            || error.startsWith(QLatin1String("file too small to be an OA database"))))
                continue;
            ++wrong;
            ADD_FAILURE() << name << " cut at " << cut << " of " << image.size() << ": "
                          << (loaded ? "loaded" : error.toStdString());
        }
    }
}

} // namespace
