// data.dm properties and the layer map, on real library files and small
// fixtures; the root object is driven directly with its signals recorded.
#include "oacellreader.h"
#include "oalibraries.h"
#include "oanativepluginmain.h"
#include "oareadercommon.h"

#include "shareddata.h"
#include "signalrecorder.h"
#include "testdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReaderFixture {
    oaNativePlugInMain plugin;
    OaCellReader reader{&plugin};
    kvhost::SignalRecorder recorder;
    ReaderFixture() { recorder.attach(&plugin); }
    std::string transcript() const { return recorder.transcript().join(QLatin1Char('\n')).toStdString(); }
};

} // namespace

TEST(OaCellData, ReadsTheCellsOwnProperties)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    QHash<QString, QString> props;
    QString error;
    ASSERT_TRUE(OaReaderCommon::loadDmProps(corpus + QStringLiteral("/jmiller-neural-spike-detector/NeuralSpikeDetector/data.dm"),
                                            props, error))
        << text(error);
    EXPECT_EQ(text(props.value(QStringLiteral("techLibName"))), "\"gpdk090\"") << "texts come quoted";
    EXPECT_TRUE(props.value(QStringLiteral("cdfData")).startsWith(QLatin1String("\"(promptWidth nil")));
    EXPECT_EQ(props.size(), 2);

    // A hierarchical property and its members are no cell properties.
    const QString withHierarchy = corpus + QStringLiteral("/huytran-007-094-lib/NOR3_094/data.dm");
    ASSERT_TRUE(OaReaderCommon::loadDmProps(withHierarchy, props, error)) << text(error);
    EXPECT_FALSE(props.contains(QStringLiteral("dependency")));
    EXPECT_FALSE(props.contains(QStringLiteral("children")));

    ScopedHome scope;
    ASSERT_TRUE(OaReaderCommon::loadDmProps(scope.path(QStringLiteral("none/data.dm")), props, error));
    EXPECT_TRUE(props.isEmpty());
    writeTextFile(scope.path(QStringLiteral("bad/data.dm")), QStringLiteral("garbage"));
    props.insert(QStringLiteral("stale"), QStringLiteral("x"));
    EXPECT_FALSE(OaReaderCommon::loadDmProps(scope.path(QStringLiteral("bad/data.dm")), props, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(props.isEmpty());
}

TEST(OaCellData, UnquotesValuesOnePairAtATime)
{
    const QHash<QString, QString> read = {{QStringLiteral("s"), QStringLiteral("\"text\"")},
                                          {QStringLiteral("q"), QStringLiteral("\"\"quoted\"\"")},
                                          {QStringLiteral("n"), QStringLiteral("42")},
                                          {QStringLiteral("e"), QStringLiteral("\"\"")}};
    const QHash<QString, QString> unquoted = OaReaderCommon::unquoteDmProps(read);
    EXPECT_EQ(text(unquoted.value(QStringLiteral("s"))), "text");
    EXPECT_EQ(text(unquoted.value(QStringLiteral("q"))), "\"quoted\"");
    EXPECT_EQ(text(unquoted.value(QStringLiteral("n"))), "42");
    EXPECT_EQ(text(unquoted.value(QStringLiteral("e"))), "");
}

TEST(OaCellData, LeavesFilesAloneWhenThereIsNothingToWriteOrItCannotRead)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("nodata/layout/layout.oa"), QStringLiteral("broken/layout/layout.oa")});
    QDir().mkpath(lib + QStringLiteral("/real"));
    ASSERT_TRUE(QFile::copy(corpus + QStringLiteral("/jmiller-neural-spike-detector/NeuralSpikeDetector/data.dm"),
                            lib + QStringLiteral("/real/data.dm")));
    writeTextFile(lib + QStringLiteral("/broken/data.dm"), QStringLiteral("not a database"));
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE lib %1\n").arg(lib));
    const QByteArray real = fileBytes(lib + QStringLiteral("/real/data.dm"));

    OaLibraries libraries;
    libraries.setDebug(true);
    libraries.ensureLibDefs();
    testing::internal::CaptureStdout();
    libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("nodata"));
    libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("real"));
    libraries.writeCdfData(QStringLiteral("lib"), QStringLiteral("broken"), QStringLiteral("cdf"));
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral(".."), QStringLiteral("data"));
    libraries.writeLayoutData(QStringLiteral("nolib"), QStringLiteral("nodata"), QStringLiteral("data"));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.rfind("oadirect: writeCdfData: read failed: ", 0) == 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(QFile::exists(lib + QStringLiteral("/nodata/data.dm")));
    EXPECT_EQ(fileBytes(lib + QStringLiteral("/real/data.dm")), real);
    EXPECT_EQ(text(readTextFile(lib + QStringLiteral("/broken/data.dm"))), "not a database");
    EXPECT_FALSE(QFile::exists(scope.path(QStringLiteral("data.dm"))));
}

TEST(OaLayerMap, MapsLayersFromTheTechnology)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString withTech = corpus + QStringLiteral("/huytran-007-094-lib");
    ReaderFixture f;
    f.reader.setDebug(true);
    testing::internal::CaptureStdout();
    f.reader.readLayerMap(withTech, QString());
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const QStringList lines = f.recorder.transcript();
    ASSERT_EQ(lines.size(), 75);
    EXPECT_EQ(text(lines[0]), "clearLayerMap()");
    EXPECT_EQ(text(lines[1]), "setLayerMap(1, \"NWELL\")");
    EXPECT_TRUE(out.rfind("oadirect layer 1 = NWELL\n", 0) == 0) << out;
}

TEST(OaLayerMap, SaysWhenLayersAreMappedByNumber)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QString plain = scope.path(QStringLiteral("libs/plain"));
    makeLibrary(plain);
    const QString broken = scope.path(QStringLiteral("libs/broken"));
    makeLibrary(broken);
    writeTextFile(broken + QStringLiteral("/tech.db"), QStringLiteral("not a database"));
    const QString techless = scope.path(QStringLiteral("libs/techless"));
    makeLibrary(techless);
    // A library whose data.dm names gpdk090 as its technology library.
    const QString spike = corpus + QStringLiteral("/jmiller-neural-spike-detector/NeuralSpikeDetector");
    const QString withTech = corpus + QStringLiteral("/huytran-007-094-lib");
    oa::OaDatabase brokenDb;
    brokenDb.load(broken + QStringLiteral("/tech.db"));

    const struct {
        const char* what;
        QString libDefs;
        QString libDir, libName;
        bool needLayerMap;
        QString transcript;
    } cases[] = {
        {"no technology at all", QString(), plain, QString(), true,
         QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"plain (%1/tech.db)\")").arg(plain)},
        {"no note when Korvane needs no layer map", QString(), plain, QString(), false, QString()},
        {"technology library unknown to lib.defs", QString(), spike, QStringLiteral("Spike"), true,
         QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"Spike \u2192 gpdk090 (not in lib.defs)\")")},
        {"technology library without tech.db", QStringLiteral("DEFINE gpdk090 %1\n").arg(techless), spike, QStringLiteral("Spike"), true,
         QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"Spike \u2192 gpdk090 (%1/tech.db)\")").arg(techless)},
        {"unreadable tech.db", QString(), broken, QStringLiteral("b"), true,
         QStringLiteral("reportError(\"%1\", 2, \"b (%2/tech.db)\")").arg(brokenDb.error(), broken)},
        {"unreadable tech.db, no layer map needed", QString(), broken, QStringLiteral("b"), false, QString()},
    };
    for (const auto& c : cases) {
        writeTextFile(scope.home() + QStringLiteral("/lib.defs"), c.libDefs);
        ReaderFixture f;
        f.reader.setNeedLayerMap(c.needLayerMap);
        f.reader.readLayerMap(c.libDir, c.libName);
        EXPECT_EQ(f.transcript(), text(c.transcript)) << c.what;
    }

    // Found through the technology library: its layers become the map.
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE gpdk090 %1\n").arg(withTech));
    ReaderFixture f;
    f.reader.readLayerMap(spike, QStringLiteral("Spike"));
    ASSERT_EQ(f.recorder.transcript().size(), 75);
    EXPECT_EQ(text(f.recorder.transcript().at(1)), "setLayerMap(1, \"NWELL\")");
}

// Korvane's texts written into data.dm files, on copies of real ones, and read
// back through the reader.
TEST(OaCellData, WritesReplacesAndRemovesKorvanesTexts)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("real/layout/layout.oa")});
    ASSERT_TRUE(QFile::copy(corpus + QStringLiteral("/jmiller-neural-spike-detector/NeuralSpikeDetector/data.dm"),
                            lib + QStringLiteral("/real/data.dm")));
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE lib %1\n").arg(lib));
    OaLibraries libraries;
    libraries.setDebug(true);
    const auto props = [&](const QString& cell) {
        QHash<QString, QString> read;
        QString error;
        EXPECT_TRUE(OaReaderCommon::loadDmProps(QDir(lib).filePath(cell + QStringLiteral("/data.dm")), read, error)) << text(error);
        return read;
    };

    testing::internal::CaptureStdout();
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("abc"));
    QHash<QString, QString> read = props(QStringLiteral("real"));
    EXPECT_EQ(text(read.value(QStringLiteral("KorvaneData"))), "\"abc\"");
    EXPECT_EQ(text(read.value(QStringLiteral("techLibName"))), "\"gpdk090\"");
    EXPECT_TRUE(read.value(QStringLiteral("cdfData")).startsWith(QLatin1String("\"(promptWidth nil"))) << "kept, as a string";
    EXPECT_EQ(read.size(), 3);

    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("def"));
    EXPECT_EQ(text(props(QStringLiteral("real")).value(QStringLiteral("KorvaneData"))), "\"def\"");
    libraries.writeCdfData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("\"quoted\""));
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("ghi"));
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("ghi"));
    EXPECT_EQ(text(props(QStringLiteral("real")).value(QStringLiteral("cdfData"))), "\"\"quoted\"\"") << "quotes survive rewrites";
    libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("real"));
    read = props(QStringLiteral("real"));
    EXPECT_FALSE(read.contains(QStringLiteral("KorvaneData")));
    EXPECT_EQ(text(read.value(QStringLiteral("techLibName"))), "\"gpdk090\"");

    // A cell without a directory gets one, holding only the data.dm.
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("new.cell"), QStringLiteral("x"));
    EXPECT_EQ(text(props(QStringLiteral("new#2ecell")).value(QStringLiteral("KorvaneData"))), "\"x\"");
    EXPECT_FALSE(libraries.cellNames(QStringLiteral("lib")).contains(QStringLiteral("new.cell"))) << "no view yet";
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("new.cell"), QString());
    EXPECT_TRUE(props(QStringLiteral("new#2ecell")).isEmpty());
    libraries.writeCdfData(QStringLiteral("lib"), QStringLiteral("new.cell"), QString());
    EXPECT_EQ(text(props(QStringLiteral("new#2ecell")).value(QStringLiteral("cdfData"), QStringLiteral("absent"))), "\"\"");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("failed"), std::string::npos);
}

// Every data.dm of the corpus, copied as a cell's data.dm: Korvane's text is
// added and removed again, and every other property of the cell survives as
// a string property with the same text.
TEST(OaCellData, KeepsTheOtherPropertiesOfEveryRealDataDm)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib);
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE lib %1\n").arg(lib));
    OaLibraries libraries;
    const QString copy = lib + QStringLiteral("/cell/data.dm");
    int files = 0, properties = 0;
    QDirIterator it(corpus, {QStringLiteral("data.dm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString original = it.next();
        QHash<QString, QString> before, after;
        QString error;
        if (!OaReaderCommon::loadDmProps(original, before, error))
            continue; // what the reader cannot read is never rewritten
        QFile::remove(copy);
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(original, copy));
        libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("cell"), QStringLiteral("korvane"));
        ASSERT_TRUE(OaReaderCommon::loadDmProps(copy, after, error)) << text(original) << ": " << text(error);
        EXPECT_EQ(text(after.take(QStringLiteral("KorvaneData"))), "\"korvane\"") << text(original);
        before.remove(QStringLiteral("KorvaneData"));
        for (auto p = before.cbegin(); p != before.cend(); ++p) {
            const bool quoted = p->size() >= 2 && p->startsWith(QLatin1Char('"')) && p->endsWith(QLatin1Char('"'));
            const QString asString = quoted ? *p : QLatin1Char('"') + *p + QLatin1Char('"');
            EXPECT_EQ(text(after.value(p.key())), text(asString)) << text(original) << " " << text(p.key());
        }
        EXPECT_EQ(after.size(), before.size()) << text(original);
        libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("cell"));
        ASSERT_TRUE(OaReaderCommon::loadDmProps(copy, after, error)) << text(original) << ": " << text(error);
        EXPECT_FALSE(after.contains(QStringLiteral("KorvaneData"))) << text(original);
        EXPECT_EQ(after.size(), before.size()) << text(original);
        ++files;
        properties += before.size();
    }
    EXPECT_GT(files, 300);
    EXPECT_GT(properties, 100);
}
