// Every library of the real corpus browsed through both OpenAccess plug-ins:
// the linked one (through the kit stand-in, which reads the files with the
// native reader) must see what the native one sees.
#include "corpushome.h"
#include "oaPlugInCore.h"
#include "oakitcontrol.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "shareddata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

using namespace oa;

namespace {

// Puts the linked plug-in's lists into the case-insensitive order in which the native one already
// returns cells and views, so a difference in order alone does not fail the test.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

// Returns the layer map calls that an import triggers. The recorder is attached before the import
// because the result arrives as signals on the plug-in's root object, not as a return value; other
// signals are filtered out.
QStringList layerMap(QObject* root, oaPlugInCore* core, const QString& lib)
{
    kvhost::SignalRecorder recorder;
    recorder.attach(root);
    core->importLayer(lib, 256, true);
    return recorder.transcript().filter(QStringLiteral("setLayerMap("));
}

} // namespace

TEST(LinkedCorpus, SeesEveryLibraryAsTheNativePluginDoes)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    // Must exist before the plug-ins are initialised, since it sets up the lib.defs that both of
    // them read.
    const CorpusHome home(corpus);
    const QStringList& dirs = home.libraryDirs();

    kvhost::PluginHandle linkedHandle, nativeHandle;
    QString error;
    ASSERT_TRUE(linkedHandle.load(QStringLiteral("oalinked"), &error)) << error.toStdString();
    ASSERT_TRUE(nativeHandle.load(QStringLiteral("oadirect"), &error)) << error.toStdString();
    // Guarded pointers turn null if a root is destroyed earlier, and deleting null at the end does
    // nothing.
    QPointer<QObject> linkedRoot = linkedHandle.root(), nativeRoot = nativeHandle.root();
    oaPlugInCore* linked = linkedHandle.as<oaPlugInCore>();
    oaPlugInCore* native = nativeHandle.as<oaPlugInCore>();
    linked->init(false);
    native->init(false);

    const QStringList libs = linked->getLibs();
    // Stops the test here if a definition was lost, as when two directories share a name, since
    // the comparisons below would then cover less than the corpus.
    ASSERT_EQ(libs.size(), dirs.size());
    EXPECT_EQ(sorted(libs), sorted(native->getLibs()));
    int views = 0;
    for (const QString& lib : libs) {
        SCOPED_TRACE(lib.toStdString());
        EXPECT_EQ(linked->getLibPath(lib), native->getLibPath(lib));
        EXPECT_TRUE(linked->existLib(linked->getLibPath(lib)));
        const QStringList cells = linked->getCellNames(lib);
        // Asserted rather than expected, because the loops below ask both plug-ins about names
        // taken from the linked one's list.
        ASSERT_EQ(sorted(cells), native->getCellNames(lib));
        for (const QString& cell : cells) {
            const QStringList cellViews = linked->getViewNames(lib, cell);
            ASSERT_EQ(sorted(cellViews), native->getViewNames(lib, cell)) << cell.toStdString();
            for (const QString& view : cellViews) {
                EXPECT_EQ(linked->getViewType(lib, cell, view), native->getViewType(lib, cell, view))
                    << (cell + QLatin1Char('/') + view).toStdString();
                ++views;
            }
        }
        EXPECT_EQ(sorted(linked->getComponents(lib, QString(), false)), sorted(native->getComponents(lib, QString(), false)));
        EXPECT_EQ(layerMap(linkedRoot, linked, lib), layerMap(nativeRoot, native, lib));

        // Defining, finding and the cell texts work on every real tree.
        const QString dir = linked->getLibPath(lib);
        EXPECT_TRUE(linked->checkLib(lib, dir, false));
        EXPECT_EQ(linked->registerLibrary(dir), QString());
        if (QFile::exists(dir + QStringLiteral("/tech.db"))) {
            EXPECT_EQ(linked->importLayer(dir + QStringLiteral("/tech.db"), 256, true), QString());
        }
        QDirIterator files(dir, {QStringLiteral("*.oa")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // Accepts files at cell/view/file.oa, which has two slashes; "tech.oa" at the top has
            // none and is skipped. The break below ends the search after one such file per
            // library.
            if (QDir(dir).relativeFilePath(file).count(QLatin1Char('/')) != 2)
                continue;
            QString name, libDir;
            EXPECT_TRUE(linked->isOaLibrary(file, &name, &libDir)) << file.toStdString();
            EXPECT_EQ(name, lib);
            EXPECT_EQ(libDir, dir);
            break;
        }
        // (The kit changes cell texts only where it may write.)
        if (!cells.isEmpty() && QFileInfo(dir).isWritable()) {
            // These methods report a failure by printing it, so empty output is the sign of
            // success. The write comes before the removal to give it something to remove.
            testing::internal::CaptureStdout();
            linked->writeLayoutData(lib, cells.first(), QStringLiteral("korvane data"));
            linked->writeCdfData(lib, cells.first(), QStringLiteral("cdf"));
            linked->removeLayoutData(lib, cells.first());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no kit failure";
        }
    }
    // Without a lower bound, a corpus with hardly any views would pass with almost nothing
    // compared.
    EXPECT_GT(views, 300);

    // Deleted here while both handles are still in scope, so the roots are gone before the handles
    // are destroyed.
    delete linkedRoot.data();
    delete nativeRoot.data();
}
