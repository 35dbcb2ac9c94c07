// Pcell recognition through the library: which views go to an external
// evaluator, on designs made by the codec's test image builder.
#include "oacellreader.h"
#include "oanativepluginmain.h"
#include "oareadercommon.h"
#include "oareadercommon_p.h"
#include "oatablelists.h"

#include "oaimagebuilder.h"
#include "pcelldesigns.h"
#include "shareddata.h"
#include "signalrecorder.h"
#include "tableimages.h"
#include "testdirs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The smallest design that counts as a SKILL pcell here: the evaluator's name among its strings,
// and a section 0x130 with the source text. Five numbers come before the source and the last is
// its length in bytes, computed from the text so that an edited source still fits its header.
QByteArray skillDesign()
{
    const QByteArray source = "procedure( myPcell( cv w l )\n  prog( ( _pcParameters w l )\n    pcGenCell( pcCellView \"layout\" )))";
    oatest::OaImageBuilder b;
    b.addStrings({QStringLiteral("cdsSkillPcell")});
    b.addSection(0x130, b.u4(999) + b.u4(7) + b.u4(7) + b.u4(0) + b.u4(quint32(source.size())) + source);
    return b.build();
}

// Holds a string that names no evaluator, so a reader that took any string for one would be
// caught.
QByteArray plainDesign()
{
    oatest::OaImageBuilder b;
    b.addStrings({QStringLiteral("inv")});
    return b.build();
}

// writeTextFile goes first because it creates the missing cell and view folders, which QFile::open
// does not do. Opening for writing then empties the file, and the bytes go in unconverted. The
// ASSERT leaves this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    writeTextFile(path, QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A parameter whose texts `lists` keeps.
oa::ParamRecord param(oa::TableLists& lists, const char* name, quint8 type, const char* value,
                      quint32 ownerType = oa::kNoRef, quint32 ownerIndex = oa::kNoRef)
{
    // The record stores what texts.add returns rather than the text itself, so it has to be read
    // together with the same lists.
    oa::ParamRecord p;
    p.name = lists.texts.add(QString::fromLatin1(name));
    p.subType = type;
    p.value = lists.texts.add(QString::fromLatin1(value));
    // With the default kNoRef the parameter belongs to the design itself; with InstHeader and a
    // row number it belongs to that instance header. The merging and the writing of parameters
    // both choose their records by this.
    p.ownerType = ownerType;
    p.ownerIndex = ownerIndex;
    return p;
}

std::string joined(const QStringList& list)
{
    return list.join(QLatin1Char(',')).toStdString();
}

// The ownerType of parameters that belong to an instance header.
constexpr quint32 InstHeader = 16;

// A scratch library with one view per kind of design: a PyCell, a SKILL
// pcell, a plain layout and a file that is no design.
struct PcellLibrary {
    // Declared before lib, whose initialiser uses it.
    ScopedHome scope;
    QString lib = scope.path(QStringLiteral("lib"));
    PcellLibrary()
    {
        makeLibrary(lib);
        writeBytes(lib + QStringLiteral("/pyinv/layout/layout.oa"), pyCellDesign(QStringLiteral("inv")));
        writeBytes(lib + QStringLiteral("/skillres/layout/layout.oa"), skillDesign());
        writeBytes(lib + QStringLiteral("/plain/layout/layout.oa"), plainDesign());
        // A file that exists but cannot be read as a design; the tests keep this apart from a cell
        // that is missing altogether.
        writeBytes(lib + QStringLiteral("/broken/layout/layout.oa"), "not a design");
    }
};

} // namespace

TEST(OaPcellViews, FindsTheEvaluatorOfAView)
{
    PcellLibrary fixture;
    const QString& lib = fixture.lib;
    // The evaluator comes from the stored design, not from the cell's name. No evaluator, an
    // unreadable file and a missing cell all give the same empty name.
    const struct {
        const char* cell;
        const char* evaluator;
        bool external;
    } cases[] = {{"pyinv", "cnPcellProxy", true}, {"skillres", "cdsSkillPcell", true}, {"plain", "", false},
                 {"broken", "", false},           {"missing", "", false}};
    for (const auto& c : cases) {
        const QString evaluator = OaReaderCommon::pcellEvaluatorName(lib, QString::fromLatin1(c.cell), QStringLiteral("layout"));
        EXPECT_EQ(evaluator.toStdString(), c.evaluator) << c.cell;
        // An empty name is a valid question and gets false, so a caller can pass on the result of
        // the lookup without testing it first.
        EXPECT_EQ(OaReaderCommon::isExternalPcellEvaluator(evaluator), c.external) << c.cell;
    }
}

TEST(OaPcellViews, LoadsDesignsOrSaysWhy)
{
    ScopedHome scope;
    const QString good = scope.path(QStringLiteral("good.oa"));
    const QString bad = scope.path(QStringLiteral("bad.oa"));
    writeBytes(good, plainDesign());
    writeBytes(bad, "not a design");
    QString error;
    // Every load in this test fills a database of its own, so nothing decoded by an earlier load
    // can make a later check pass.
    oa::OaDatabase database;
    EXPECT_TRUE(OaReaderCommon::loadDesignDb(good, database, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // With its connectivity, which the schematic, netlist and component
    // readers go on to read: not in a second pass of its own.
    const QString tables = scope.path(QStringLiteral("tables.oa"));
    // This sample contains connectivity tables, which the plain design above does not add.
    writeBytes(tables, oatest::sampleTableDesign(false).build());
    oa::OaDatabase connected;
    EXPECT_TRUE(OaReaderCommon::loadDesignDb(tables, connected, error)) << error.toStdString();
    EXPECT_TRUE(connected.isDecoded(oa::TableKind::Net));
    oa::OaDatabase other;
    EXPECT_FALSE(OaReaderCommon::loadDesignDb(bad, other, error));
    EXPECT_FALSE(error.isEmpty());
    oa::OaDatabase missing;
    EXPECT_FALSE(OaReaderCommon::loadDesignDb(scope.path(QStringLiteral("none.oa")), missing, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(OaPcellViews, MergesTheParametersOfAnInstanceHeader)
{
    // Header rows count from 0; an instance names its header by id, from 1.
    oa::TableLists lists;
    // Four records belong to row 1, one to row 2 and one to the design. The record without a name
    // and the design's "own" must not turn up in any result.
    const QList<oa::ParamRecord> params = {
        param(lists, "w", 4, "2e-06", InstHeader, 1), param(lists, "nf", 0, "2", InstHeader, 1),
        param(lists, "flag", 5, "\"1\"", InstHeader, 1), param(lists, "w", 4, "9e-06", InstHeader, 2),
        param(lists, "", 2, "\"x\"", InstHeader, 1), param(lists, "own", 2, "\"d\""),
    };
    // Header 2 selects row 1. Its w replaces the value in place and changes the type from float to
    // double, l stays as it was, and nf and flag are appended in record order. The flag's quoted
    // "1" loses its quotes and becomes true. Header 3 selects row 2, which has just a w. Both 0
    // and all ones mean that there is no header, and the lists stay as they were.
    const struct {
        const char* what;
        unsigned header;
        const char* names;
        const char* types;
        const char* values;
    } cases[] = {
        {"header 2 is row 1", 2, "w,l,nf,flag", "double,double,int,bool", "2e-06,1e-07,2,true"},
        {"header 3 is row 2", 3, "w,l", "double,double", "9e-06,1e-07"},
        {"no header", 0, "w,l", "float,double", "1u,1e-07"},
        {"no header (all ones)", oa::kNoRef, "w,l", "float,double", "1u,1e-07"},
    };
    for (const auto& c : cases) {
        // Built anew for each case because the merge edits the lists it is given.
        QStringList names = {QStringLiteral("w"), QStringLiteral("l")};
        QStringList types = {QStringLiteral("float"), QStringLiteral("double")};
        QStringList values = {QStringLiteral("1u"), QStringLiteral("1e-07")};
        OaReaderCommon::mergeInstHeaderParams(params, lists.texts, c.header, &names, &types, &values);
        EXPECT_EQ(joined(names), c.names) << c.what;
        EXPECT_EQ(joined(types), c.types) << c.what;
        EXPECT_EQ(joined(values), c.values) << c.what;
    }
    QStringList names;
    // Row 1 has parameters to add, but without the type and value lists nothing is added to the
    // names either, so the three lists cannot get out of step.
    OaReaderCommon::mergeInstHeaderParams(params, lists.texts, 2, &names, nullptr, nullptr);
    EXPECT_TRUE(names.isEmpty());
}

TEST(OaPcellViews, WritesTheDesignParametersAsParameterLines)
{
    oa::TableLists lists;
    // Lines come out in reverse record order: on, model, nf, w. The parameter of the instance
    // header and the one without a name are skipped, strings lose their quotes, and a boolean
    // becomes a list with its current value first.
    const QList<oa::ParamRecord> params = {
        param(lists, "w", 4, "1e-06"), param(lists, "nf", 0, "2"),
        param(lists, "inst", 2, "\"x\"", InstHeader, 0), param(lists, "", 2, "\"y\""),
        param(lists, "model", 2, "\"nch\""), param(lists, "on", 5, "true"),
    };
    EXPECT_EQ(OaReaderCommon::toParameterString(params, lists.texts).toStdString(),
              "<list on true false >\n<string model nch >\n<int nf 2 >\n<double w 1e-06 >\n");
    EXPECT_EQ(OaReaderCommon::toParameterString(QList<oa::ParamRecord>{}, lists.texts).toStdString(), "");
}

TEST(OaPcellViews, NamesVariantsOfExternalPcells)
{
    PcellLibrary fixture;
    const QString& lib = fixture.lib;
    // A pcell without any parameters gets one made-up parameter, "_oadirect" with value "1", so
    // its variant is still called "pyinv~" plus a hash and never has the bare name of its cell.
    const QString placeholder = OaReaderCommon::toParameterHash({QStringLiteral("_oadirect")}, {QStringLiteral("1")});
    // In the second case l has no value. The values are filled up with an empty text before
    // hashing, which is why the expected hash is given two values: toParameterHash leaves out a
    // name that has no value at all.
    const struct {
        const char* what;
        const char* cell;
        QStringList names, values;
        const char* variantNames;
        const char* variantValues;
        const char* variantTypes;
        QString cellName;
    } cases[] = {
        {"no parameters: the placeholder", "pyinv", {}, {}, "_oadirect", "1", "string", QStringLiteral("pyinv~") + placeholder},
        {"requested names are appended as strings; missing values are empty", "pyinv",
         {QStringLiteral("w"), QStringLiteral("l")}, {QStringLiteral("1u")}, "w,l", "1u,", "string,string",
         QStringLiteral("pyinv~") + OaReaderCommon::toParameterHash({QStringLiteral("w"), QStringLiteral("l")},
                                                                     {QStringLiteral("1u"), QString()})},
        {"a view without an external evaluator", "plain", {QStringLiteral("w")}, {QStringLiteral("1")}, "", "", "", QString()},
        {"a missing view", "nothing", {}, {}, "", "", "", QString()},
    };
    for (const auto& c : cases) {
        const OaReaderCommon::PcellVariant v = OaReaderCommon::externalPcellVariant(
            QStringLiteral("lib"), QString::fromLatin1(c.cell), QStringLiteral("layout"), lib, c.names, c.values);
        EXPECT_EQ(v.cellName.toStdString(), c.cellName.toStdString()) << c.what;
        // An empty cell name is how a refused view is recognised, so the other fields are not
        // looked at.
        if (c.cellName.isEmpty())
            continue;
        EXPECT_EQ(joined(v.names), c.variantNames) << c.what;
        EXPECT_EQ(joined(v.values), c.variantValues) << c.what;
        EXPECT_EQ(joined(v.types), c.variantTypes) << c.what;
        EXPECT_EQ(v.evaluator.toStdString(), "cnPcellProxy") << c.what;
    }
}

TEST(OaPcellViews, TellsKorvaneWhatToEvaluate)
{
    PcellLibrary fixture;
    const QString& lib = fixture.lib;
    oaNativePlugInMain plugin;
    kvhost::SignalRecorder recorder;
    // Attached before the reader does anything; signals sent earlier would be missing from the
    // transcript.
    recorder.attach(&plugin);
    OaKeptFiles keptFiles;
    // The reader reports through the plugin's sink, and that is how its calls reach the recorder
    // attached to the plugin.
    OaCellReader reader{plugin.sink(), keptFiles};
    const QString name = reader.openExternalPcell(QStringLiteral("lib"), QStringLiteral("pyinv"), QStringLiteral("layout"), lib, {}, {});
    const QString expected = QStringLiteral("pyinv~") + OaReaderCommon::toParameterHash({QStringLiteral("_oadirect")}, {QStringLiteral("1")});
    EXPECT_EQ(name.toStdString(), expected.toStdString());
    // Compares the whole transcript, so the order counts too: the evaluation request comes first,
    // then the question about the cell, both under the same variant name that the call returned.
    // arg() replaces every "%1", so one argument fills both places.
    EXPECT_EQ(recorder.transcript().join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("pcellPluginMissing(\"%1\", \"pyinv\", \"cnPcellProxy\", \"lib\", \"layout\", \"%2\", [\"_oadirect\"], "
                             "[\"1\"], [\"string\"])\nexistCell(\"%1\")")
                  .arg(expected, lib)
                  .toStdString());
    // Cleared so that the count below covers just the second call: a view without an external
    // evaluator must send nothing at all.
    recorder.clear();
    EXPECT_TRUE(reader.openExternalPcell(QStringLiteral("lib"), QStringLiteral("plain"), QStringLiteral("layout"), lib, {}, {}).isEmpty());
    EXPECT_EQ(recorder.total(), 0);
}

// A real SKILL pcell: its defaults in its own order, booleans and strings as
// Korvane takes them, requests merged into that order.
TEST(OaPcellViews, ReadsTheDefaultsOfARealPcell)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString lib = corpus + QStringLiteral("/jmiller-neural-spike-detector/NeuralSpikeDetector");
    QStringList names, types, values;
    OaReaderCommon::designDefaultParams(lib, QStringLiteral("nmos1v"), QStringLiteral("layout"), &names, &types, &values);
    // ASSERT, because last() below must not be called on an empty list.
    ASSERT_EQ(names.size(), 18);
    EXPECT_EQ(joined(names.mid(0, 6)), "l,fingers,connectGates,connectSD,switchSD,dfm");
    // The types follow the stored parameters, not the look of their values: fingers is "1" and
    // still a double.
    EXPECT_EQ(joined(types.mid(0, 6)), "double,double,string,string,bool,string");
    EXPECT_EQ(joined(values.mid(0, 6)), "1e-07,1,None,None,false,Minimum");
    EXPECT_EQ(names.last().toStdString(), "fw");

    // Fixes library, cell and view, so that the calls below differ in nothing but the requested
    // parameters.
    const auto variant = [&](const QStringList& n, const QStringList& v) {
        return OaReaderCommon::externalPcellVariant(QStringLiteral("NeuralSpikeDetector"), QStringLiteral("nmos1v"),
                                                    QStringLiteral("layout"), lib, n, v);
    };
    // This request and the next ask for the same two values in opposite order. They must give one
    // cell name, or the same variant would be evaluated twice.
    const OaReaderCommon::PcellVariant a = variant({QStringLiteral("l"), QStringLiteral("fw")}, {QStringLiteral("2e-07"), QStringLiteral("4e-07")});
    const OaReaderCommon::PcellVariant b = variant({QStringLiteral("fw"), QStringLiteral("l")}, {QStringLiteral("4e-07"), QStringLiteral("2e-07")});
    EXPECT_EQ(a.evaluator.toStdString(), "cdsSkillPcell");
    EXPECT_TRUE(a.cellName.startsWith(QLatin1String("nmos1v~"))) << a.cellName.toStdString();
    EXPECT_EQ(a.cellName, b.cellName) << "the design's order, not the request's";
    // Requested values replace defaults and add nothing, so there are still 18 parameters; l comes
    // first and now has 2e-07 instead of 1e-07.
    EXPECT_EQ(a.names.size(), 18);
    EXPECT_EQ(a.values.first().toStdString(), "2e-07");
    // With no request the defaults themselves are hashed, so the changed l and fw must lead to
    // another name.
    EXPECT_NE(a.cellName, variant({}, {}).cellName);
    // The design has no parameter w, so it goes after the design's own ones, typed as a string
    // because no stored type is known.
    const OaReaderCommon::PcellVariant extra = variant({QStringLiteral("w")}, {QStringLiteral("1u")});
    EXPECT_EQ(extra.names.last().toStdString(), "w");
    EXPECT_EQ(extra.types.last().toStdString(), "string");

    oa::OaDatabase db;
    QString error;
    ASSERT_TRUE(OaReaderCommon::loadDesignDb(lib + QStringLiteral("/nmos1v/layout/layout.oa"), db, error));
    const QString text = OaReaderCommon::toParameterString(db);
    // Parameter lines run in reverse order, so fw, the last of the defaults above, comes first.
    // The empty tapExtension is written as "&nbsp;".
    EXPECT_TRUE(text.startsWith(QLatin1String("<double fw 1.2e-07 >\n<int tapCntRows 1 >\n<string tapExtension &nbsp; >\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<list leftTap true false >\n"))) << text.toStdString();
}
