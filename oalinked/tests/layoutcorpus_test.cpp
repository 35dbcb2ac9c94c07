// Every layout view of the real corpus through the linked plug-in loaded as
// Korvane loads it (the kit stand-in reads the files with the native
// reader): balanced cells, masters before their first use, only the reports
// the readers may make, every design closed again, a dump of every view;
// and, where the native plug-in reads layouts too, the two transcripts
// compared.
#include "corpushome.h"
#include "layouttranscript.h"
#include "oaPlugInCore.h"
#include "oakitcontrol.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "shareddata.h"

#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>

using namespace oa;

namespace {

struct View {
    QString lib, cell, view;
    QString text() const { return lib + QLatin1Char('/') + cell + QLatin1Char('/') + view; }
    // The name Korvane knows the view's cell by.
    QString cellName() const { return view == QLatin1String("layout") ? cell : cell + QLatin1Char('_') + view; }
};

// The layout views of every library; with `first`, only the first one.
QList<View> layoutViews(oaPlugInCore* core, bool first = false)
{
    QList<View> views;
    for (const QString& lib : core->getLibs())
        for (const QString& cell : core->getCellNames(lib))
            for (const QString& view : core->getViewNames(lib, cell))
                if (core->getViewType(lib, cell, view) == QLatin1String("maskLayout")) {
                    views << View{lib, cell, view};
                    if (first)
                        return views;
                }
    return views;
}

// A plug-in as Korvane loads it, answering existCell from the cells it
// received in the current read.
class Plugin {
public:
    bool load(const char* name, QString* error)
    {
        if (!handle.load(QString::fromLatin1(name), error))
            return false;
        root = handle.root();
        core = handle.as<oaPlugInCore>();
        core->init(false);
        return true;
    }
    ~Plugin() { delete root.data(); }

    QStringList open(const View& v)
    {
        kvhost::SignalRecorder recorder;
        QSet<QString> received;
        recorder.attach(root);
        recorder.onSignal(QStringLiteral("addCell"), [&](const QVariantList& args) { received.insert(args.value(0).toString()); });
        recorder.onSignal(QStringLiteral("existCell"),
                          [&](const QVariantList& args) { core->setBool(received.contains(args.value(0).toString())); });
        core->openLayout(v.lib, v.cell, v.view, QString());
        return recorder.transcript();
    }

    kvhost::PluginHandle handle;
    QPointer<QObject> root;
    oaPlugInCore* core = nullptr;
};

// What the readers may report about a layout of the corpus: masters and
// technologies that lie in libraries the corpus does not hold, libraries
// without a technology.
const QSet<QString> kExpectedReports = {QStringLiteral("library not found"), QStringLiteral("cell not found"),
                                        QStringLiteral("std via definition not found"), QStringLiteral("custom via not found"),
                                        QStringLiteral("No tech.db, map layer by number.")};

} // namespace

TEST(LinkedLayoutCorpus, OpensEveryLayoutViewAsABalancedCellTree)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    CorpusHome home(corpus);
    Plugin linked;
    QString error;
    ASSERT_TRUE(linked.load("oalinked", &error)) << error.toStdString();
    const QList<View> views = layoutViews(linked.core);
    ASSERT_GT(views.size(), 100);

    int cells = 0, shapes = 0, placements = 0, viaCells = 0;
    QMap<QString, int> reports;
    for (const View& v : views) {
        SCOPED_TRACE(v.text().toStdString());
        testing::internal::CaptureStdout();
        const QStringList sent = linked.open(v);
        const QString dump = linked.core->getViewDump(v.lib, v.cell, v.view);
        const std::string printed = testing::internal::GetCapturedStdout();
        const layouttranscript::CellTree tree = layouttranscript::checkCellTree(sent);
        EXPECT_TRUE(tree.problems.isEmpty()) << tree.problems.join(QLatin1String("; ")).toStdString();
        // A pcell's variant carries a hash of its parameters.
        const layouttranscript::Signal last = layouttranscript::parse(sent.value(sent.size() - 1));
        const QString current = layouttranscript::unquoted(last.args.value(0));
        EXPECT_TRUE(last.name == QLatin1String("setCurrentCell")
                    && (current == v.cellName() || current.startsWith(v.cellName() + QLatin1Char('~'))))
            << sent.value(sent.size() - 1).toStdString();
        for (auto it = tree.reports.cbegin(); it != tree.reports.cend(); ++it) {
            EXPECT_TRUE(kExpectedReports.contains(it.key())) << it.key().toStdString();
            reports[it.key()] += it.value();
        }
        EXPECT_TRUE(oakit::openDesigns().empty()) << "every design the read opened is closed";
        EXPECT_TRUE(dump.startsWith(QStringLiteral("OpenAccess dump of %1\ncell type: ").arg(v.text()))) << dump.left(300).toStdString();
        EXPECT_TRUE(dump.contains(QLatin1String("\nview type: maskLayout\n")));
        EXPECT_EQ(printed, "") << "no kit failure";
        cells += tree.cells;
        viaCells += int(sent.count(QStringLiteral("addCellData(\"oaType\", \"oaStdVia\")")));
        shapes += tree.shapes;
        placements += tree.placements;
    }
    std::printf("%d layout views: %d cells (%d standard via cells), %d shapes and texts, %d placements\n", int(views.size()),
                cells, viaCells, shapes, placements);
    for (auto it = reports.cbegin(); it != reports.cend(); ++it)
        std::printf("  %d x %s\n", it.value(), qPrintable(it.key()));
    EXPECT_GT(shapes, 20000);
    EXPECT_GT(placements, 300);
    EXPECT_GT(viaCells, 0) << "vias whose definition lies in their library's technology";
}

// The native plug-in's layout reader is compared with once it reads layouts:
// the differences the two are specified to make are taken out by
// layouttranscript::unexpectedDifference, anything else fails.
TEST(LinkedLayoutCorpus, SendsWhatTheNativePluginSendsButForTheSpecifiedDifferences)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    CorpusHome home(corpus);
    Plugin linked, native;
    QString error;
    ASSERT_TRUE(linked.load("oalinked", &error)) << error.toStdString();
    ASSERT_TRUE(native.load("oadirect", &error)) << error.toStdString();
    const QList<View> first = layoutViews(linked.core, true);
    ASSERT_FALSE(first.isEmpty());
    testing::internal::CaptureStdout();
    const bool nativeReads = native.open(first.first()).filter(QStringLiteral("addCell(")).size() > 0;
    testing::internal::GetCapturedStdout();
    if (!nativeReads)
        GTEST_SKIP() << "oadirect does not read layouts yet";
    const QList<View> views = layoutViews(linked.core);

    int compared = 0;
    for (const View& v : views) {
        testing::internal::CaptureStdout();
        const QStringList fromLinked = linked.open(v), fromNative = native.open(v);
        testing::internal::GetCapturedStdout();
        const QString difference = layouttranscript::unexpectedDifference(fromLinked, fromNative);
        EXPECT_TRUE(difference.isEmpty()) << v.text().toStdString() << ": " << difference.toStdString();
        ++compared;
    }
    std::printf("%d layout views compared\n", compared);
}
