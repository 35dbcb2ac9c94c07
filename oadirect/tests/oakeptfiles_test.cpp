// What the plug-in keeps of library files from read to read: kept while
// unchanged, taken again as soon as they change, and never kept while a
// write may still not show in their stamp.
#include "oakeptfiles.h"

#include "oadatabase.h"
#include "oadmfile.h"
#include "pcelldesigns.h"
#include "tableimages.h"
#include "testdirs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A technology that references one other technology by name: what it holds
// tells two images apart.
QByteArray referencingTechnology(const char* referenced)
{
    // The images differ in the referenced name alone, so names of equal length, such as other and
    // third, give images of equal size.
    oatest::TableImageBuilder image(1);
    image.setStrings({"_", referenced});
    image.addNameTable({referenced});
    image.addTable(0x10b, 21, 1, {{768, oatest::TableImageBuilder::refs({0})}});
    return image.build();
}

// Truncate rewrites an existing file in place instead of putting a new one there. The QFile closes
// on return, so the bytes are out before the next read. A failed ASSERT leaves this function but
// not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeDataDm(const QString& path, const QString& techLibName)
{
    // Loads what is there and changes one property. It also works where no data.dm exists yet:
    // load has to answer Read for that too.
    OaDmFile dm;
    QString error;
    ASSERT_EQ(dm.load(path, error), OaDmFile::Load::Read) << error.toStdString();
    // An empty name takes the property out; setText would leave it there as an empty string.
    if (techLibName.isEmpty())
        dm.remove(QStringLiteral("techLibName"));
    else
        ASSERT_TRUE(dm.setText(QStringLiteral("techLibName"), techLibName, error)) << error.toStdString();
    ASSERT_TRUE(dm.save(path, error)) << error.toStdString();
}

// Files written by the test have settled an hour later.
OaKeptFiles settledFiles()
{
    OaKeptFiles files;
    // The clock runs one hour (3,600,000 ms) ahead, so a file written a moment ago counts as old
    // enough to keep without the test having to wait.
    files.clock = [] { return QDateTime::currentMSecsSinceEpoch() + 3600 * 1000; };
    return files;
}

QStringList references(const OaKeptFiles::Technology& technology)
{
    // A technology that did not load gives (none), so a comparison fails with readable text
    // instead of following a null pointer.
    return technology.database ? technology.database->techReferences() : QStringList{QStringLiteral("(none)")};
}

} // namespace

TEST(OaKeptFiles, KeepsATechnologyUntilItsFileChanges)
{
    ScopedHome scope;
    const QString file = scope.path(QStringLiteral("tech.db"));
    writeBytes(file, referencingTechnology("pdk"));
    OaKeptFiles files = settledFiles();

    const OaKeptFiles::Technology first = files.technology(file);
    ASSERT_EQ(references(first), QStringList{QStringLiteral("pdk")}) << first.error.toStdString();
    // The same pointer means the kept database was handed out again; equal contents alone would
    // not show that.
    EXPECT_EQ(files.technology(file).database, first.database) << "an unchanged file is not read again";

    writeBytes(file, "not a database");
    const OaKeptFiles::Technology broken = files.technology(file);
    EXPECT_EQ(broken.database, nullptr);
    EXPECT_FALSE(broken.error.isEmpty());
    EXPECT_EQ(files.technology(file).error, broken.error) << "a file that does not load says so each time";

    // Another technology of another size, then one of the same size put in
    // its place as a new file.
    writeBytes(file, referencingTechnology("other"));
    EXPECT_EQ(references(files.technology(file)), QStringList{QStringLiteral("other")});
    const QString next = scope.path(QStringLiteral("next.db"));
    writeBytes(next, referencingTechnology("third"));
    // QFile::rename does not overwrite, so the old file goes first. third is as long as other, so
    // the size alone cannot show the change.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(next, file));
    EXPECT_EQ(references(files.technology(file)), QStringList{QStringLiteral("third")});

    ASSERT_TRUE(QFile::remove(file));
    const OaKeptFiles::Technology removed = files.technology(file);
    EXPECT_EQ(removed.database, nullptr);
    EXPECT_FALSE(removed.error.isEmpty()) << "a removed file is not kept";
}

TEST(OaKeptFiles, KeepsTheTechnologyLibraryADataDmNames)
{
    ScopedHome scope;
    const QString file = scope.path(QStringLiteral("data.dm"));
    OaKeptFiles files = settledFiles();
    EXPECT_EQ(files.techLibName(file).toStdString(), "") << "without a data.dm";

    writeDataDm(file, QStringLiteral("gpdk090"));
    EXPECT_EQ(files.techLibName(file).toStdString(), "gpdk090") << "the string's text, without its quotes";
    EXPECT_EQ(files.techLibName(file).toStdString(), "gpdk090");

    // The earlier name is kept by now, so each change below must replace it. Taking out the
    // property and then the whole file both have to end in an empty name.
    writeDataDm(file, QStringLiteral("gpdk045longer"));
    EXPECT_EQ(files.techLibName(file).toStdString(), "gpdk045longer");
    writeDataDm(file, QString());
    EXPECT_EQ(files.techLibName(file).toStdString(), "") << "one that names none any more";
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(files.techLibName(file).toStdString(), "");
}

TEST(OaKeptFiles, KeepsTheEvaluatorADesignNames)
{
    ScopedHome scope;
    const QString file = scope.path(QStringLiteral("layout.oa"));
    writeBytes(file, pyCellDesign(QStringLiteral("inv")));
    OaKeptFiles files = settledFiles();

    // Receives the design when the evaluator had to be read from it. It is reset before the next
    // call so that a null afterwards shows nothing was loaded.
    std::shared_ptr<oa::OaDatabase> loaded;
    EXPECT_EQ(files.pcellEvaluator(file, &loaded).toStdString(), "cnPcellProxy");
    ASSERT_NE(loaded, nullptr) << "the design loaded for it is handed on";
    EXPECT_EQ(loaded->pcellEvaluatorName().toStdString(), "cnPcellProxy");
    loaded.reset();
    EXPECT_EQ(files.pcellEvaluator(file, &loaded).toStdString(), "cnPcellProxy");
    EXPECT_EQ(loaded, nullptr) << "a kept evaluator loads nothing";

    writeBytes(file, "not a design");
    EXPECT_EQ(files.pcellEvaluator(file, &loaded).toStdString(), "");
    EXPECT_EQ(loaded, nullptr);
    // The same bytes as at the start. The failed read in between has replaced the kept answer, so
    // the design is loaded again.
    writeBytes(file, pyCellDesign(QStringLiteral("inv")));
    EXPECT_EQ(files.pcellEvaluator(file, &loaded).toStdString(), "cnPcellProxy");
    EXPECT_NE(loaded, nullptr);
}

TEST(OaKeptFiles, KeepsTheFileAMasterTagNames)
{
    ScopedHome scope;
    const QString view = scope.path(QStringLiteral("cell/layout"));
    ASSERT_TRUE(QDir().mkpath(view));
    const QString tag = view + QStringLiteral("/master.tag");
    OaKeptFiles files = settledFiles();
    // No value, rather than an empty name, means there is no tag.
    EXPECT_FALSE(files.masterTagName(view).has_value()) << "without a master.tag";

    writeBytes(tag, "-- Master.tag File, Rev:1.0\nlayout.oa\n");
    EXPECT_EQ(files.masterTagName(view).value_or(QStringLiteral("(none)")).toStdString(), "layout.oa");
    EXPECT_EQ(files.masterTagName(view).value_or(QStringLiteral("(none)")).toStdString(), "layout.oa");
    // Ten bytes follow the header line, as before: layout.oa with one line end, now other.oa with
    // two. The size is unchanged, and the extra blank line must not be taken for the name.
    writeBytes(tag, "-- Master.tag File, Rev:1.0\nother.oa\n\n");
    EXPECT_EQ(files.masterTagName(view).value_or(QStringLiteral("(none)")).toStdString(), "other.oa");
    ASSERT_TRUE(QFile::remove(tag));
    EXPECT_FALSE(files.masterTagName(view).has_value()) << "a removed master.tag is not kept";
}

// A second write in the same tick of the file system's clock would leave the
// stamp as it was: a file written just now is read again each time.
TEST(OaKeptFiles, ReadsAFileWrittenJustNowEachTime)
{
    ScopedHome scope;
    const QString file = scope.path(QStringLiteral("tech.db"));
    writeBytes(file, referencingTechnology("pdk"));
    // Runs on the real clock, unlike settledFiles(), so the files below are too fresh to keep.
    OaKeptFiles files;
    const OaKeptFiles::Technology first = files.technology(file);
    ASSERT_NE(first.database, nullptr) << first.error.toStdString();
    EXPECT_NE(files.technology(file).database, first.database);

    // In place, the same size: the stamp may not tell.
    writeBytes(file, referencingTechnology("kdp"));
    EXPECT_EQ(references(files.technology(file)), QStringList{QStringLiteral("kdp")});

    const QString view = scope.path(QStringLiteral("cell/layout"));
    ASSERT_TRUE(QDir().mkpath(view));
    // Here the tag has no header line and its first line is the name. layout.oa and sketch.oa have
    // equal length, so the second write leaves the size as it was.
    writeBytes(view + QStringLiteral("/master.tag"), "layout.oa\n");
    EXPECT_EQ(files.masterTagName(view).value_or(QString()).toStdString(), "layout.oa");
    writeBytes(view + QStringLiteral("/master.tag"), "sketch.oa\n");
    EXPECT_EQ(files.masterTagName(view).value_or(QString()).toStdString(), "sketch.oa");

    const QString dataDm = scope.path(QStringLiteral("data.dm"));
    writeDataDm(dataDm, QStringLiteral("gpdk090"));
    EXPECT_EQ(files.techLibName(dataDm).toStdString(), "gpdk090");
    writeDataDm(dataDm, QStringLiteral("gpdk045"));
    EXPECT_EQ(files.techLibName(dataDm).toStdString(), "gpdk045");
}
