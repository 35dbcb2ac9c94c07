// data.dm properties and the layer map, on real library files and small
// fixtures; the root object is driven directly with its signals recorded.
#include "dmlines.h"
#include "oacellreader.h"
#include "oacellviewcontext.h"
#include "oalibraries.h"
#include "oanativepluginmain.h"
#include "oareadercommon.h"
#include "oawritedatabase.h"

#include "shareddata.h"
#include "signalrecorder.h"
#include "testdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// Joined into one string, two lists that differ are shown by gtest as a line-by-line difference.
std::string lines(const QStringList& l)
{
    return text(l.join(QLatin1Char('\n')));
}

// A file that cannot be opened gives the same empty result as an empty file, so a comparison means
// something only if the file is known to have content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dump's property sections of a cell whose data.dm is in `cellDir` (its
// view directory is empty, and its library `libDir` has none).
QString cellSections(const QString& libDir, const QString& cellDir)
{
    // The context is filled by hand instead of being found through lib.defs. The view path lies
    // directly below cellDir, which makes cellDir the cell's directory.
    oa::CellViewContext context;
    context.valid = true;
    context.libraryPath = libDir;
    context.viewPath = cellDir + QStringLiteral("/view");
    QDir().mkpath(context.viewPath);
    QString sections;
    QTextStream out(&sections);
    oa::appendDmPropertySections(out, context);
    // Makes sure that everything streamed has arrived in the string before it is returned.
    out.flush();
    return sections;
}

// `sections` with one more top-level property line at the end.
QString withLine(const QString& sections, const QString& line)
{
    // A cell without properties has no heading yet, so the first line brings it along: empty
    // sections and the line "KorvaneData(StringProp): korvane" give "cell properties:" followed by
    // that line.
    return (sections.isEmpty() ? QStringLiteral("cell properties:\n") : sections) + line + QLatin1Char('\n');
}

// `lines` (dmPropertyLines) with the design's cdfData holding `value`: in its
// place and type where it was, else a string property at the end.
QStringList withCdfData(QStringList lines, const QString& value)
{
    const QString quoted = QLatin1Char('"') + value + QLatin1Char('"');
    for (QString& line : lines) {
        // The space after the name keeps out properties whose names only begin with cdfData, and
        // the ending keeps out a cdfData that belongs to another owner.
        if (line.startsWith(QLatin1String("cdfData ")) && line.endsWith(QLatin1String(" in design"))) {
            // The second word is the type, and it is kept. With the value (korvane), the line
            // cdfData string "old" in design becomes cdfData string "(korvane)" in design.
            line = QStringLiteral("cdfData %1 %2 in design").arg(line.section(QLatin1Char(' '), 1, 1), quoted);
            return lines;
        }
    }
    return lines << QStringLiteral("cdfData string %1 in design").arg(quoted);
}

// The order of the members matters. They are built as declared, and the reader takes the plug-in's
// sink and the kept files, so both must come before it. The recorder is attached in the
// constructor body, once everything exists, so each fixture starts with an empty transcript.
struct ReaderFixture {
    oaNativePlugInMain plugin;
    OaKeptFiles keptFiles;
    OaCellReader reader{plugin.sink(), keptFiles};
    kvhost::SignalRecorder recorder;
    ReaderFixture() { recorder.attach(&plugin); }
    std::string transcript() const { return recorder.transcript().join(QLatin1Char('\n')).toStdString(); }
};

} // namespace

// Properties are read as a map from name to text. The last part fixes what the map holds in the
// edge cases: a missing file is a success with no properties, a damaged one is a failure, and both
// leave the map empty.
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
    // With the two checks above, this says that nothing else in the file is reported as a cell
    // property.
    EXPECT_EQ(props.size(), 2);

    // A hierarchical property and its members are no cell properties.
    const QString withHierarchy = corpus + QStringLiteral("/huytran-007-094-lib/NOR3_094/data.dm");
    // The same map is used again without being cleared, so the two checks that follow also rely on
    // the load replacing its content.
    ASSERT_TRUE(OaReaderCommon::loadDmProps(withHierarchy, props, error)) << text(error);
    EXPECT_FALSE(props.contains(QStringLiteral("dependency")));
    EXPECT_FALSE(props.contains(QStringLiteral("children")));

    ScopedHome scope;
    // The map still holds the previous cell's properties here. Loading a file that does not exist
    // has to drop them and still return true.
    ASSERT_TRUE(OaReaderCommon::loadDmProps(scope.path(QStringLiteral("none/data.dm")), props, error));
    EXPECT_TRUE(props.isEmpty());
    writeTextFile(scope.path(QStringLiteral("bad/data.dm")), QStringLiteral("garbage"));
    // Planted so that the failing load has something to clear; otherwise an empty map afterwards
    // would prove nothing.
    props.insert(QStringLiteral("stale"), QStringLiteral("x"));
    EXPECT_FALSE(OaReaderCommon::loadDmProps(scope.path(QStringLiteral("bad/data.dm")), props, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(props.isEmpty());
}

// Three cells stand for three situations: nodata has no data.dm, real has one without Korvane's
// text, and broken has one that cannot be parsed. After removals and writes that cannot take
// effect, the files must be as they were and no new one may appear.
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
    // Taken before any call, so that the later comparison would show even a rewrite that keeps the
    // same properties but changes the bytes.
    const QByteArray real = fileBytes(lib + QStringLiteral("/real/data.dm"));

    OaLibraries libraries;
    libraries.setDebug(true);
    // Done before the capture starts, so anything printed here stays out of the text whose lines
    // are counted below.
    libraries.ensureLibDefs();
    testing::internal::CaptureStdout();
    // There is nothing to remove from either cell, so the first call must not create a data.dm and
    // the second must not rewrite the one that is there.
    libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("nodata"));
    libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("real"));
    const QString unsaved =
        libraries.writeCdfData(QStringLiteral("lib"), QStringLiteral("broken"), QStringLiteral("cdf"));
    // Neither name leads to a cell: .. would step out of the library, and nolib is not in
    // lib.defs. Both writes have to end without a file and without a message.
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral(".."), QStringLiteral("data"));
    libraries.writeLayoutData(QStringLiteral("nolib"), QStringLiteral("nodata"), QStringLiteral("data"));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests only the start of the string, so this is a starts-with check.
    EXPECT_TRUE(out.rfind("oadirect: writeCdfData: read failed: ", 0) == 0) << out;
    EXPECT_TRUE(unsaved.startsWith(QStringLiteral("Cell data of lib/broken not saved (%1/broken/data.dm): ").arg(lib)))
        << text(unsaved);
    // One line in total: the unreadable file is reported, while the two removals and the two
    // writes with unusable names say nothing.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(QFile::exists(lib + QStringLiteral("/nodata/data.dm")));
    EXPECT_EQ(fileBytes(lib + QStringLiteral("/real/data.dm")), real);
    EXPECT_EQ(text(readTextFile(lib + QStringLiteral("/broken/data.dm"))), "not a database");
    // This is where a write to cell .. would have landed, one level above the library.
    EXPECT_FALSE(QFile::exists(scope.path(QStringLiteral("data.dm"))));
}

TEST(OaLayerMap, MapsLayersFromTheTechnology)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString withTech = corpus + QStringLiteral("/huytran-007-094-lib");
    ReaderFixture f;
    // Debug is switched on for the "oadirect layer" lines on standard output; the signals are
    // recorded separately.
    f.plugin.init(true);
    testing::internal::CaptureStdout();
    f.reader.readLayerMap(withTech, QString());
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const QStringList lines = f.recorder.transcript();
    // clearLayerMap comes first, so that no layers of an earlier map remain, and 74 more signals
    // follow it, beginning with layer 1.
    ASSERT_EQ(lines.size(), 75);
    EXPECT_EQ(text(lines[0]), "clearLayerMap()");
    EXPECT_EQ(text(lines[1]), "setLayerMap(1, \"NWELL\")");
    EXPECT_TRUE(out.rfind("oadirect layer 1 = NWELL\n", 0) == 0) << out;
}

// Walks through the places where a technology can be missing: the library itself, the technology
// library named in its data.dm, and the one its tech.db references. The note has to name the place
// where the search ended. The last part shows that both indirect routes give a full map once
// lib.defs leads to a technology with layers.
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
    // A library whose tech.db holds no layers and references gpdk045.
    const QString referencing = corpus + QStringLiteral("/micahsee-ee477");
    // Loads the same damaged file directly to get the codec's own error text, so the expected
    // message follows its wording instead of repeating it here.
    oa::OaDatabase brokenDb;
    brokenDb.load(broken + QStringLiteral("/tech.db"));

    // An empty transcript means that silence is expected. Where libName is empty, the note takes
    // the directory's name instead, as with plain in the first case.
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
        {"referenced technology unknown to lib.defs", QString(), referencing, QStringLiteral("ee477"), true,
         QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"ee477 references gpdk045 (not in lib.defs)\")")},
        {"referenced technology without tech.db", QStringLiteral("DEFINE gpdk045 %1\n").arg(techless), referencing,
         QStringLiteral("ee477"), true,
         QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"ee477 references gpdk045 (%1/tech.db)\")").arg(techless)},
    };
    for (const auto& c : cases) {
        // Written before the fixture is made, so that its reader finds this case's definitions and
        // not those of the case before.
        writeTextFile(scope.home() + QStringLiteral("/lib.defs"), c.libDefs);
        // A fresh fixture for each case keeps signals and any state of the reader from carrying
        // over.
        ReaderFixture f;
        f.plugin.needLayermap(c.needLayerMap);
        f.reader.readLayerMap(c.libDir, c.libName);
        EXPECT_EQ(f.transcript(), text(c.transcript)) << c.what;
    }

    // Found through the technology library: its layers become the map.
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE gpdk090 %1\n").arg(withTech));
    // needLayermap is not called here, and the map is still expected in full.
    ReaderFixture f;
    f.reader.readLayerMap(spike, QStringLiteral("Spike"));
    ASSERT_EQ(f.recorder.transcript().size(), 75);
    EXPECT_EQ(text(f.recorder.transcript().at(1)), "setLayerMap(1, \"NWELL\")");

    // Found through the technology the library's own references.
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE gpdk045 %1\n").arg(withTech));
    // A second fixture is needed because the transcript of the first already holds its 75 signals.
    ReaderFixture referenced;
    referenced.reader.readLayerMap(referencing, QStringLiteral("ee477"));
    ASSERT_EQ(referenced.recorder.transcript().size(), 75);
    EXPECT_EQ(text(referenced.recorder.transcript().at(1)), "setLayerMap(1, \"NWELL\")");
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
    // With debug on, a failed write prints a message, which the search for "failed" at the end of
    // the test relies on.
    libraries.setDebug(true);
    // Takes the cell's directory name as it is on disk, not the name Korvane uses, so new.cell has
    // to be asked for as new#2ecell. It uses EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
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
    EXPECT_TRUE(read.value(QStringLiteral("cdfData")).startsWith(QLatin1String("\"(promptWidth nil")));
    // The two properties that were there before, plus KorvaneData.
    EXPECT_EQ(read.size(), 3);

    // Writing again has to replace the text and not add a second property beside it.
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("def"));
    EXPECT_EQ(text(props(QStringLiteral("real")).value(QStringLiteral("KorvaneData"))), "\"def\"");
    libraries.writeCdfData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("\"quoted\""));
    // These two writes do not touch cdfData, but each goes through the file that holds it. If
    // quotes were added or stripped on the way, the value would change with every write. The
    // second one also stores a text that is already there.
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("ghi"));
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("real"), QStringLiteral("ghi"));
    // The stored value is "quoted" with its own quotes, and the reader puts one more pair around
    // it, hence two on each side.
    EXPECT_EQ(text(props(QStringLiteral("real")).value(QStringLiteral("cdfData"))), "\"\"quoted\"\"") << "quotes survive rewrites";
    libraries.removeLayoutData(QStringLiteral("lib"), QStringLiteral("real"));
    read = props(QStringLiteral("real"));
    EXPECT_FALSE(read.contains(QStringLiteral("KorvaneData")));
    EXPECT_EQ(text(read.value(QStringLiteral("techLibName"))), "\"gpdk090\"");

    // A cell without a directory gets one, holding only the data.dm.
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("new.cell"), QStringLiteral("x"));
    // The dot in the cell name is written as #2e in the directory name.
    EXPECT_EQ(text(props(QStringLiteral("new#2ecell")).value(QStringLiteral("KorvaneData"))), "\"x\"");
    EXPECT_FALSE(libraries.cellNames(QStringLiteral("lib")).contains(QStringLiteral("new.cell"))) << "no view yet";
    // An empty text removes KorvaneData, which leaves this file without properties.
    libraries.writeLayoutData(QStringLiteral("lib"), QStringLiteral("new.cell"), QString());
    EXPECT_TRUE(props(QStringLiteral("new#2ecell")).isEmpty());
    // For cdfData an empty text is a value and is stored. The default "absent" in the next check
    // tells a stored empty string, read as two quotes, from a property that is not there.
    libraries.writeCdfData(QStringLiteral("lib"), QStringLiteral("new.cell"), QString());
    EXPECT_EQ(text(props(QStringLiteral("new#2ecell")).value(QStringLiteral("cdfData"), QStringLiteral("absent"))), "\"\"");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("failed"), std::string::npos);
}


// Every data.dm of the corpus as a cell's: Korvane's text added, removed
// again, then the cell's cdfData set. The dump's property sections and every
// property as read (type, application type, value, owner) are the original's
// with exactly that change: hierarchical properties keep their members and
// application values their type.
TEST(OaCellData, ChangesOnlyKorvanesTextsInEveryRealDataDm)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib);
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE lib %1\n").arg(lib));
    // Debug stays off; the calls return an empty string on success and the reason otherwise, and
    // that is what is checked for each file.
    OaLibraries libraries;
    const QString cellDir = lib + QStringLiteral("/cell");
    const QString copy = cellDir + QStringLiteral("/data.dm");
    const QString libName = QStringLiteral("lib"), cell = QStringLiteral("cell");
    // Counted so that the test can show at the end that the corpus really contained the difficult
    // kinds of property.
    int files = 0, hierarchical = 0, application = 0;
    QDirIterator it(corpus, {QStringLiteral("data.dm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString original = it.next();
        const std::string where = text(original);
        // QFile::copy does not overwrite an existing file, so the copy from the round before has
        // to go first.
        QFile::remove(copy);
        QDir().mkpath(cellDir);
        ASSERT_TRUE(QFile::copy(original, copy)) << where;
        // Both readings are taken before the first change and serve as the reference for the whole
        // round. They complement each other: the sections show the nesting of hierarchical
        // properties, the lines show type, value and owner.
        const QString sections = cellSections(lib, cellDir);
        const QStringList props = dmPropertyLines(copy);

        EXPECT_EQ(text(libraries.writeLayoutData(libName, cell, QStringLiteral("korvane"))), "") << where;
        EXPECT_EQ(text(cellSections(lib, cellDir)),
                  text(withLine(sections, QStringLiteral("KorvaneData(StringProp): korvane"))))
            << where;
        // The new property must be the last line, with the others before it unchanged and in the
        // same order.
        EXPECT_EQ(lines(dmPropertyLines(copy)),
                  lines(props + QStringList{QStringLiteral("KorvaneData string \"korvane\" in design")}))
            << where;

        // After the removal both readings must equal the reference again, so adding and removing
        // leaves no trace in the properties. The bytes of the file are not compared.
        EXPECT_EQ(text(libraries.removeLayoutData(libName, cell)), "") << where;
        EXPECT_EQ(text(cellSections(lib, cellDir)), text(sections)) << where;
        EXPECT_EQ(lines(dmPropertyLines(copy)), lines(props)) << where;

        EXPECT_EQ(text(libraries.writeCdfData(libName, cell, QStringLiteral("(korvane)"))), "") << where;
        // The file is back at its starting properties here, so the expected lines can be derived
        // from the reference: an existing cdfData keeps its place and type, a missing one is added
        // as a string.
        EXPECT_EQ(lines(dmPropertyLines(copy)), lines(withCdfData(props, QStringLiteral("(korvane)")))) << where;
        if (HasFailure())
            break; // the first file that fails says enough

        ++files;
        // The comparison adds 0 or 1, so a file counts once however many such properties it has.
        hierarchical += sections.contains(QLatin1String("(HierProp): {"));
        application += !props.filter(QStringLiteral(" app:")).isEmpty();
    }
    // Without these lower bounds the test would pass on an empty corpus, where the loop checks
    // nothing at all.
    EXPECT_GT(files, 360);
    EXPECT_GT(hierarchical, 150);
    EXPECT_GT(application, 250);
}

// A file with something a rewrite would not keep is left as it is, and
// Korvane hears why its text was not stored.
TEST(OaCellData, LeavesAFileItCannotKeepWholeAndSaysWhy)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("rounded/layout/layout.oa"), QStringLiteral("skill/layout/layout.oa")});
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE lib %1\n").arg(lib));
    // Makes a data.dm by saving a design that has no shapes or instances, only the one property.
    // Each cell therefore holds exactly the thing that stands in the way of a rewrite.
    const auto write = [&](const QString& cell, const oa::WritePropRecord& prop) {
        oa::WriteConnectivity c;
        c.props = {prop};
        oa::OaWriteDatabase writer;
        const QString path = QStringLiteral("%1/%2/data.dm").arg(lib, cell);
        EXPECT_TRUE(writer.saveLayoutDesignWithShapes(path, QStringLiteral("data"), {}, {}, c));
        return path;
    };
    // A double whose text the reader rounds; a cdfData of SKILL list bytes.
    oa::WritePropRecord ratio;
    ratio.name = QStringLiteral("ratio");
    ratio.valueType = oa::WritePropType::Double;
    // As a double this sum is 0.30000000000000004 and not 0.3, so a text with fewer digits gives
    // back a different number.
    ratio.doubleValue = 0.1 + 0.2;
    const QString rounded = write(QStringLiteral("rounded"), ratio);
    oa::WritePropRecord cdf;
    cdf.name = QStringLiteral("cdfData");
    // An application property carries a type name and raw bytes instead of a string, so a new text
    // has to be turned into bytes of that kind.
    cdf.valueType = oa::WritePropType::App;
    cdf.appType = QStringLiteral("ILList");
    cdf.appValue = "(nil)";
    const QString skill = write(QStringLiteral("skill"), cdf);
    // Read after both files are complete and before the plug-in touches them; the refused writes
    // must leave exactly these bytes.
    const QByteArray roundedBytes = fileBytes(rounded), skillBytes = fileBytes(skill);

    ReaderFixture f;
    // Debug brings the reasons to standard output, while the same refusals reach Korvane as
    // reportError signals. The test checks both ways.
    f.plugin.init(true);
    testing::internal::CaptureStdout();
    // The text itself is harmless here; the write is refused because of ratio, a property it has
    // nothing to do with, which would change when the file is written again.
    f.plugin.writeLayoutData(QStringLiteral("lib"), QStringLiteral("rounded"), QStringLiteral("text"));
    // The euro sign is U+20AC, above U+00FF where Latin-1 ends, so it does not fit into a single
    // byte of the ILList value.
    f.plugin.writeCdfData(QStringLiteral("lib"), QStringLiteral("skill"), QStringLiteral("(\u20ac)"));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileBytes(rounded), roundedBytes);
    EXPECT_EQ(fileBytes(skill), skillBytes);
    const QString doubleReason =
        QStringLiteral("property \"ratio\": its double value would not be written back the same");
    const QString latin1Reason =
        QStringLiteral("\"cdfData\" holds ILList bytes, and the text has characters beyond Latin-1");
    // Both refusals are in the same captured text, so each message is searched for and not
    // expected at the start.
    EXPECT_NE(out.find(text("oadirect: writeLayoutData: not rewritten: " + doubleReason + "\n")), std::string::npos)
        << out;
    EXPECT_NE(out.find(text("oadirect: writeCdfData: not rewritten: " + latin1Reason + "\n")), std::string::npos) << out;
    const QStringList transcript = f.recorder.transcript();
    // One signal for each refused write, in the order of the calls, and nothing else.
    ASSERT_EQ(transcript.size(), 2) << f.transcript();
    EXPECT_TRUE(
        transcript[0].startsWith(QStringLiteral("reportError(\"Cell data of lib/rounded not saved (%1): ").arg(rounded)))
        << f.transcript();
    // The signal ends with severity argument 1 and the cell's name, so the message can be traced
    // to the cell that was not saved.
    EXPECT_TRUE(transcript[1].endsWith(QStringLiteral("\", 1, \"skill\")"))) << f.transcript();
}
