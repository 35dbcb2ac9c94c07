/*
 * Checks how compressed database images are inflated, both as one whole body and section by
 * section. chunkOf() builds single chunks for the stream functions, while the image builders make
 * complete files for OaDatabase. The good cases compare the result with an uncompressed twin or
 * with the source bytes; the others damage one thing at a time and expect the exact error text. A
 * load limit on inflated bytes is tested from both sides, with data far too dense and with
 * ordinary data.
 */
#include "oacompression.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "testimages.h"

#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

using namespace oatest;

namespace {

// A chunk: uncompressed size, compressed size, zlib bytes, padding to 8.
QByteArray chunkOf(const QByteArray& plain, quint64 declaredSize = ~0ull)
{
    // zlib needs a buffer for the worst case and then writes the true length back into size, which
    // is why the array is cut down afterwards.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray z(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
        uLong(plain.size()));
    z.resize(qsizetype(size));
    OaImageBuilder b;
    // A declaredSize other than the default puts a false uncompressed size in front of sound zlib
    // data, which the damage tests use.
    QByteArray chunk = b.u8(declaredSize == ~0ull ? quint64(plain.size()) : declaredSize) + b.u8(quint64(z.size())) + z;
    // The outer modulo matters when the chunk already ends on a multiple of eight: without it
    // eight needless bytes would follow. A chunk of 29 bytes gets 3.
    chunk.append(QByteArray((8 - chunk.size() % 8) % 8, '\0'));
    return chunk;
}

// Section bytes by data ID, for comparing images.
QHash<quint64, QByteArray> sectionsOf(const oa::OaDatabase& db)
{
    QHash<quint64, QByteArray> out;
    // The bytes are keyed by ID and the offsets left out, so two images compare equal even when
    // their sections lie in different places. Empty entries, those inside the header body and
    // entry 1, the Header section, take no part.
    for (const oa::TocEntry& e : db.toc())
        if (!e.empty && !e.inHeaderBody && e.dataId != 1)
            out.insert(e.dataId, db.state().fileData.mid(qint64(e.offset), qint64(e.size)));
    return out;
}

TEST(Compression, CompressedTwinsLoadLikeTheUncompressedImage)
{
    for (bool opposite : {false, true}) {
        const OaImageBuilder builder = sampleDesign(opposite);
        oa::OaDatabase plain;
        ASSERT_TRUE(plain.loadData(builder.build()));
        for (Compression scheme : {Compression::WholeDatabase, Compression::PerMember}) {
            const QByteArray image = builder.build(scheme, 40);
            oa::OaDatabase db;
            ASSERT_TRUE(db.loadData(image)) << db.error().toStdString();
            const char* what = scheme == Compression::WholeDatabase ? "whole-database" : "per-member";
            // The compressed flag stays set after a successful inflation, so it tells how the file
            // was stored; bodyInflated tells whether the body can be read.
            EXPECT_TRUE(db.state().compressed) << what;
            EXPECT_TRUE(db.state().bodyInflated) << what << ": " << db.stringTableError().toStdString();
            EXPECT_EQ(db.byteSwapOnRead(), opposite);
            EXPECT_TRUE(db.stringsParsed()) << what;
            EXPECT_EQ(db.strings(), plain.strings()) << what;
            EXPECT_EQ(db.objectTableTypes(), plain.objectTableTypes()) << what;
            ASSERT_EQ(db.objectTables().size(), plain.objectTables().size()) << what;
            for (qsizetype i = 0; i < db.objectTables().size(); ++i) {
                const oa::ObjTable& a = db.objectTables()[i];
                const oa::ObjTable& b = plain.objectTables()[i];
                EXPECT_EQ(a.dataId, b.dataId) << what;
                EXPECT_EQ(a.usedRows, b.usedRows) << what;
                EXPECT_EQ(a.memberIds, b.memberIds) << what;
                EXPECT_EQ(a.hasMemberToc, b.hasMemberToc) << what;
            }
            EXPECT_EQ(sectionsOf(db), sectionsOf(plain)) << what;
            EXPECT_EQ(db.fileSize(), plain.fileSize()) << what;
        }
    }
}

TEST(Compression, DamagedChunksGiveTheirTexts)
{
    const QByteArray plain(300, 'a');
    const QByteArray good = chunkOf(plain);
    // The second word of a chunk is its compressed size. Reading it here keeps the expected
    // message right whatever length zlib produces.
    const qint64 zlibBytes = qFromLittleEndian<quint64>(good.constData() + 8);
    QByteArray badZlib = good;
    // Byte 17 is the second byte of the zlib data, behind two size words of eight bytes. Changing
    // it breaks zlib's header check, hence the data error -3.
    badZlib[17] = char(0xFF);
    struct Case {
        const char* name;
        QByteArray stream;
        QString error;
    };
    // For "short output" zlib itself succeeds, so zerr is 0, and only the count of 300 bytes
    // against the declared 310 gives the fault away. In the last case a pair of zero sizes ends
    // the stream before the good chunk is reached, and a stream without a single chunk is an
    // error.
    const Case cases[] = {
        {"truncated", good.left(20), "truncated zlib chunk at offset 8"},
        {"short output", chunkOf(plain, 310), "zlib uncompress failed at offset 8 (zerr=0)"},
        {"bad zlib data", badZlib, "zlib uncompress failed at offset 8 (zerr=-3)"},
        {"2 GiB declared", chunkOf(plain, 0x80000000ull), "compressed chunk uncompressed size too large"},
        {"more than zlib can inflate", chunkOf(plain, 64 << 20),
            QStringLiteral("compressed chunk at offset 8 declares 67108864 bytes from %1 compressed bytes").arg(zlibBytes)},
        {"end marker first", QByteArray(16, '\0') + good, "no compressed chunks decoded"},
    };
    for (const Case& c : cases) {
        // Eight bytes stand in front of the stream, so the first chunk is at offset 8, as the
        // messages say.
        const QByteArray image = QByteArray(8, 'h') + c.stream;
        QByteArray out;
        QString error;
        EXPECT_FALSE(oa::decompressOaChunkStream(image, 8, false, out, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    QByteArray out;
    QString error;
    EXPECT_FALSE(oa::decompressOaChunkStream(good, good.size(), false, out, error));
    EXPECT_EQ(error, "compressed body start out of range");
    // Without an end marker the stream ends with the image.
    ASSERT_TRUE(oa::decompressOaChunkStream(good + good, 0, false, out, error));
    EXPECT_EQ(out, plain + plain);
}

// Each chunk may be near deflate's own limit, but the load as a whole may
// not inflate more than a fixed multiple of the file.
TEST(Compression, ManyDenseChunksStopAtTheLoadsLimit)
{
    const QByteArray megabyte(1 << 20, '\0');
    QByteArray stream;
    for (int i = 0; i < 8; ++i)
        stream += chunkOf(megabyte);
    const QByteArray image = QByteArray(8, 'h') + stream;
    // The limit grows with the file. A megabyte of zeros shrinks to roughly a kilobyte, so eight
    // of them make a file of some 8 KiB with a limit near 2 MiB. The assertion keeps the test
    // meaningful: all eight together must be above the limit.
    const qint64 limit = image.size() * 256 + 4096;
    ASSERT_LT(limit, 8 << 20);
    QByteArray out;
    QString error;
    EXPECT_FALSE(oa::decompressOaChunkStream(image, 8, false, out, error));
    // Only the start is compared, since the offset that follows depends on how long zlib makes
    // each chunk.
    EXPECT_TRUE(error.startsWith(QStringLiteral("inflated data would exceed the limit for this file (%1 bytes) at offset ").arg(limit)))
        << error.toStdString();
    // Data that compresses as real tables do inflates whole.
    QByteArray table(1 << 20, '\0');
    quint32 state = 1;
    // Every fourth byte is pseudo-random and the other three are zero, so the data shrinks to
    // about a quarter at best, far from the factor of 256. The fixed seed gives the same bytes on
    // every run.
    for (qsizetype i = 0; i < table.size(); i += 4) {
        state = state * 1664525u + 1013904223u;
        table[i] = char(state >> 24);
    }
    const QByteArray dense = QByteArray(8, 'h') + chunkOf(table) + chunkOf(table);
    ASSERT_TRUE(oa::decompressOaChunkStream(dense, 8, false, out, error)) << error.toStdString();
    EXPECT_EQ(out, table + table);
}

TEST(Compression, FailedInflationKeepsTheLoadAndNamesTheStringTable)
{
    OaImageBuilder b;
    b.addStrings({QStringLiteral("abc")});
    QByteArray image = b.build(Compression::WholeDatabase);
    image.chop(24); // cut into the last chunk (the end marker and part of the data)
    oa::OaDatabase db;
    // The load succeeds although the body cannot be inflated. Callers must look at bodyInflated or
    // stringsParsed() before they rely on the contents.
    ASSERT_TRUE(db.loadData(image));
    EXPECT_FALSE(db.state().bodyInflated);
    EXPECT_FALSE(db.stringsParsed());
    EXPECT_EQ(db.stringTableError(), "database is compressed (zFlags=0x101); body inflation failed or was skipped");
}

TEST(Compression, WholeDatabaseBodyChecks)
{
    QByteArray image(64, '\0');
    QString error;
    // Each call gets one check further than the one before: flags of 0 mean no compression, 0x100
    // is not the whole-database scheme, and 0x101 passes both and fails on the missing table of
    // contents. The per-member function turns the same 0x101 away.
    EXPECT_FALSE(oa::decompressWholeDatabaseBody(image, false, 0, error));
    EXPECT_EQ(error, "database is not compressed");
    EXPECT_FALSE(oa::decompressWholeDatabaseBody(image, false, 0x100, error));
    EXPECT_EQ(error, "not a whole-database compressed file");
    EXPECT_FALSE(oa::decompressWholeDatabaseBody(image, false, 0x101, error));
    EXPECT_EQ(error, "missing file TOC");
    QList<oa::TocEntry> toc;
    EXPECT_FALSE(oa::decompressPerMemberDatabaseBody(image, false, 0x101, toc, error));
    EXPECT_EQ(error, "not a per-member compressed file");

    // A Header section ending exactly at the end of the file leaves no body.
    QByteArray headerOnly = rawTocImage(0, {{1, 48, 16}}, 64);
    // The section starts at 48 and has 16 bytes, so the body would begin at 64, the size of the
    // file.
    EXPECT_FALSE(oa::decompressWholeDatabaseBody(headerOnly, false, 0x101, error));
    EXPECT_EQ(error, "compressed body start out of range");
    // An offset with all bits set counts as no section at all, so this gives another error than a
    // body out of range.
    QByteArray noHeader = rawTocImage(0, {{1, ~0ull, 16}}, 64);
    EXPECT_FALSE(oa::decompressWholeDatabaseBody(noHeader, false, 0x101, error));
    EXPECT_EQ(error, "missing database header section");
}

TEST(Compression, UnsupportedSchemaWithoutHeaderEntry)
{
    // ZFlags non-zero but no Header entry: no scheme is selected.
    QByteArray image = rawTocImage(0, {{42, 56, 4}}, 64);
    // The flags go into the four bytes that entry 42 points to. The value is the one the
    // whole-database function accepts above, so the missing Header entry is what makes the
    // difference.
    qToLittleEndian<quint32>(0x101, image.data() + 56);
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    EXPECT_TRUE(db.state().compressed);
    EXPECT_EQ(db.stringTableError(), "unsupported compression schema 1");
}

TEST(Compression, SingleSectionInflation)
{
    const QByteArray plain(200, 'q');
    const QByteArray one = chunkOf(plain);
    QByteArray out;
    QString error;
    ASSERT_TRUE(oa::decompressOaMemberSection(one, 0, one.size(), false, out, error)) << error.toStdString();
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(oa::looksLikeOaCompressedStream(one, 0, one.size(), false));
    // The zlib bytes start at 16, so a length of 23 cuts into them and is not taken for a stream.
    EXPECT_FALSE(oa::looksLikeOaCompressedStream(one, 0, 23, false));

    // A single section may hold just one chunk. A second one behind it is refused, and the message
    // names the start of the section, not of the second chunk.
    const QByteArray two = one + one;
    EXPECT_FALSE(oa::decompressOaMemberSection(two, 0, two.size(), false, out, error));
    EXPECT_EQ(error, "per-member section at 0 has embedded compression (not supported inline)");
    EXPECT_FALSE(oa::decompressOaMemberSection(QByteArray(64, 'x'), 8, 40, false, out, error));
    EXPECT_EQ(error, "no compressed chunks in section at 8");
    EXPECT_FALSE(oa::decompressOaMemberSection(one, 0, one.size() + 1, false, out, error));
    EXPECT_EQ(error, "section out of range");
}

TEST(Compression, PerMemberSectionsShiftTheTableOfContents)
{
    // Two chunked sections with a section without chunks between them.
    const QByteArray first(96, 'a'), second(64, 'b'), plainBytes(32, 'c');
    const QByteArray s1 = chunkOf(first), s3 = chunkOf(second);
    const qint64 base = 128;
    // The offsets describe the compressed layout, so their order must match the order in which the
    // image is put together below.
    const QList<std::array<quint64, 3>> entries = {{0x100, quint64(base), quint64(s1.size())},
        {0x101, quint64(base + s1.size()), 32}, {0x102, quint64(base + s1.size() + 32), quint64(s3.size())},
        {0x103, quint64(base + s1.size() + 32 + s3.size()), 8}};
    QByteArray image = rawTocImage(0, entries, base) + s1 + plainBytes + s3 + QByteArray(8, 'z');
    QList<oa::TocEntry> toc;
    for (const auto& e : entries)
        toc.append({e[0], e[1], e[2], false, false});
    QString error;
    // Both the image and the table change in place. The first section stays at 128 and grows to 96
    // bytes, which moves the untouched one to 224, the third to 256 and the last to 320.
    ASSERT_TRUE(oa::decompressPerMemberSections(image, false, toc, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(toc[0].size, 96u);
    EXPECT_EQ(toc[1].offset, quint64(base + 96));
    EXPECT_EQ(toc[2].offset, quint64(base + 96 + 32));
    EXPECT_EQ(toc[2].size, 64u);
    EXPECT_EQ(toc[3].offset, quint64(base + 96 + 32 + 64));
    EXPECT_EQ(image.mid(base), first + plainBytes + second + QByteArray(8, 'z'));

    // A section of plain bytes holds no chunks. When no section could be inflated the call reports
    // failure instead of passing the image through unchanged.
    QByteArray nothing = rawTocImage(0, {}, 0) + QByteArray(64, 'x');
    QList<oa::TocEntry> plainToc{{0x100, 8, 48, false, false}};
    EXPECT_FALSE(oa::decompressPerMemberSections(nothing, false, plainToc, error));
    EXPECT_EQ(error, "no per-member sections decompressed");
}

} // namespace
