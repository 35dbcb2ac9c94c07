// Every library of the real corpus, defined in a scratch lib.defs and browsed
// through the plug-in as Korvane browses it.
#include "oaPlugInCore.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "goldentext.h"
#include "shareddata.h"
#include "testdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Lets a failed comparison print readable text instead of a QString's bytes.
std::string text(const QString& s)
{
    return s.toStdString();
}

} // namespace

// Checks each library's name, path and directory through the plug-in and gathers its layers, cells
// and views into one listing, compared with a golden file at the end. Most checks are EXPECTs, so
// one bad library does not hide the results of the others.
TEST(OaCorpus, ListsEveryLibrary)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QStringList dirs = defineCorpusLibraries(corpus, scope.home());
    // With no libraries the loop would check nothing, so an empty corpus has to stop the test
    // here.
    ASSERT_FALSE(dirs.isEmpty());

    kvhost::PluginHandle handle;
    QString error;
    ASSERT_TRUE(handle.load(QStringLiteral("oadirect"), &error)) << text(error);
    // The pointer turns null if the root is destroyed earlier, which makes the delete at the end
    // do nothing in that case.
    QPointer<QObject> root = handle.root();
    oaPlugInCore* core = handle.as<oaPlugInCore>();
    ASSERT_EQ(core->getLibs().size(), dirs.size()) << "library names must be unique";

    kvhost::SignalRecorder recorder;
    recorder.attach(root);
    QString listing;
    const QDir base(corpus);
    for (const QString& dir : dirs) {
        const QString name = QFileInfo(dir).fileName();
        // The path is written relative to the corpus, so the golden file does not depend on where
        // the corpus lies.
        listing += QStringLiteral("%1 (%2)\n").arg(name, base.relativeFilePath(dir));
        EXPECT_EQ(text(core->getLibPath(name)), text(dir));
        EXPECT_TRUE(core->checkLib(name, QString(), false)) << text(name);
        EXPECT_TRUE(core->existLib(dir)) << text(name);
        QString libName, libDir;
        EXPECT_TRUE(core->isOaLibrary(dir, &libName, &libDir)) << text(name);
        EXPECT_EQ(text(libName), text(name));
        EXPECT_EQ(text(libDir), text(dir));
        // Layers from the library's own tech.db, 64 Korvane layers.
        recorder.clear();
        const QString imported = core->importLayer(name, 64, false);
        // An empty result means the import went through, and the signals recorded since the clear
        // are counted. Otherwise the returned message goes into the listing, so a library whose
        // layers cannot be imported is part of the expected text too.
        listing += imported.isEmpty() ? QStringLiteral("  layers: %1 mapped, %2 enabled, %3 in the stack\n")
                                            .arg(recorder.count(QStringLiteral("setLayerMap")))
                                            .arg(recorder.count(QStringLiteral("enableLayer")))
                                            .arg(recorder.count(QStringLiteral("technologyLayerConductor"))
                                                 + recorder.count(QStringLiteral("technologyLayerVia")))
                                      : QStringLiteral("  layers: %1\n").arg(imported);
        for (const QString& cell : core->getCellNames(name)) {
            const QStringList views = core->getViewNames(name, cell);
            if (views.isEmpty())
                listing += QStringLiteral("  %1: no view with a file\n").arg(cell);
            for (const QString& view : views) {
                const QString type = core->getViewType(name, cell, view);
                EXPECT_FALSE(type.isEmpty()) << text(name + QLatin1Char('/') + cell + QLatin1Char('/') + view);
                listing += QStringLiteral("  %1/%2 %3\n").arg(cell, view, type);
            }
        }
    }
    EXPECT_TRUE(kvtest::matchesGolden(listing, QStringLiteral("oadirect/tests/golden/corpus_libraries.txt")));
    // Deleted while handle is still in scope, and so before its destructor runs.
    delete root.data();
}
