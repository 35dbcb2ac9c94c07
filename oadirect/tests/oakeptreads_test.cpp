// Reads of real corpus views made with what the plug-in keeps of library
// files from earlier reads send what the first read of a fresh plug-in sends.
#include "oanativepluginmain.h"

#include "shareddata.h"
#include "signalrecorder.h"
#include "testdirs.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

std::string lines(const QStringList& l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

// Korvane as it is in a session: it holds every cell it was sent, and says so
// when the plug-in asks.
struct HoldingKorvane {
    oaNativePlugInMain& plugin;
    QSet<QString> held;

    QStringList read(const char* lib, const char* cell, const char* view)
    {
        kvhost::SignalRecorder recorder;
        recorder.onSignal("addCell", [&](const QVariantList& a) { held.insert(a.value(0).toString()); });
        recorder.onSignal("existCell", [&](const QVariantList& a) { plugin.setBool(held.contains(a.value(0).toString())); });
        recorder.attach(&plugin);
        plugin.openLayout(QString::fromLatin1(lib), QString::fromLatin1(cell), QString::fromLatin1(view), QString());
        return recorder.transcript();
    }
};

// Every corpus library in lib.defs, for a test that found the corpus.
struct CorpusLibraries {
    QString corpus = kvtest::oaCorpusDir();
    ScopedHome scope;
    CorpusLibraries()
    {
        defineCorpusLibraries(corpus, scope.home());
        // The technology library the neural spike detector's data.dm names.
        QFile libDefs(scope.home() + QStringLiteral("/lib.defs"));
        if (libDefs.open(QIODevice::Append))
            libDefs.write(QStringLiteral("DEFINE gpdk090 %1/huytran-007-094-lib\n").arg(corpus).toUtf8());
    }
};

} // namespace

// The technology, for one of the library's own and one its data.dm names.
TEST(OaKeptReads, AReadWithTheTechnologyKeptSendsWhatAFirstReadSends)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    CorpusLibraries libraries;
    const struct {
        const char *lib, *cell, *view;
    } views[] = {{"c9saunders-ece571comparator", "AND2_6x", "layout"},
                 {"NeuralSpikeDetector", "Abs_Value_Detector", "av_extracted"}};
    for (const auto& v : views) {
        oaNativePlugInMain fresh;
        const QStringList first = HoldingKorvane{fresh, {}}.read(v.lib, v.cell, v.view);
        ASSERT_GT(first.filter(QStringLiteral("setLayerMap(")).size(), 10) << v.cell << ": " << lines(first);
        oaNativePlugInMain kept;
        HoldingKorvane{kept, {}}.read(v.lib, v.cell, v.view);
        EXPECT_EQ(lines(HoldingKorvane{kept, {}}.read(v.lib, v.cell, v.view)), lines(first)) << v.cell;
    }
}

// The masters' evaluators and pcell defaults: a second read while Korvane
// holds the masters asks for them by the names a fresh plug-in gives them,
// plain layouts and pcell variants alike, and sends no master again.
TEST(OaKeptReads, AReadWithTheMastersKeptNamesThemAsAFirstRead)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    CorpusLibraries libraries;
    const struct {
        const char *lib, *cell;
    } views[] = {{"finalProject", "LFSR_8_0"}, {"NeuralSpikeDetector", "MX_CUSTOM"}};
    for (const auto& v : views) {
        oaNativePlugInMain kept;
        HoldingKorvane session{kept, {}};
        const QStringList first = session.read(v.lib, v.cell, "layout");
        ASSERT_GT(first.filter(QStringLiteral("existCell(")).size(), 1) << v.cell << ": the view places masters";
        const QStringList again = session.read(v.lib, v.cell, "layout");

        oaNativePlugInMain fresh;
        HoldingKorvane holding{fresh, session.held};
        EXPECT_EQ(lines(again), lines(holding.read(v.lib, v.cell, "layout"))) << v.cell;
        EXPECT_EQ(again.filter(QStringLiteral("addCell(")).size(), 1) << lines(again);
    }
}
