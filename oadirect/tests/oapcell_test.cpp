// Pcell recognition through the library: which views go to an external
// evaluator, on designs made by the codec's test image builder.
#include "oareadercommon.h"

#include "oaimagebuilder.h"
#include "testdirs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Length-prefixed texts, each padded to 4 bytes, as a pcell section stores them.
QByteArray stringRecords(const oatest::OaImageBuilder& b, const QList<QByteArray>& texts)
{
    QByteArray out;
    for (const QByteArray& t : texts) {
        out += b.u4(quint32(t.size())) + t;
        out.append(QByteArray((4 - out.size() % 4) % 4, '\0'));
    }
    return out;
}

QByteArray pyCellDesign()
{
    oatest::OaImageBuilder b;
    b.addStrings({QStringLiteral("inv"), QStringLiteral("cnPcellProxy")});
    b.addSection(8, QByteArray(8, '\0') + stringRecords(b, {"pkg:mylib.cells", "mylib.cells.Inverter", "tech45"}));
    return b.build();
}

QByteArray skillDesign()
{
    const QByteArray source = "procedure( myPcell( cv w l )\n  prog( ( _pcParameters w l )\n    pcGenCell( pcCellView \"layout\" )))";
    oatest::OaImageBuilder b;
    b.addStrings({QStringLiteral("cdsSkillPcell")});
    b.addSection(0x130, b.u4(999) + b.u4(7) + b.u4(7) + b.u4(0) + b.u4(quint32(source.size())) + source);
    return b.build();
}

QByteArray plainDesign()
{
    oatest::OaImageBuilder b;
    b.addStrings({QStringLiteral("inv")});
    return b.build();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    writeTextFile(path, QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(OaPcellViews, FindsTheEvaluatorOfAView)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib);
    writeBytes(lib + QStringLiteral("/pyinv/layout/layout.oa"), pyCellDesign());
    writeBytes(lib + QStringLiteral("/skillres/layout/layout.oa"), skillDesign());
    writeBytes(lib + QStringLiteral("/plain/layout/layout.oa"), plainDesign());
    writeBytes(lib + QStringLiteral("/broken/layout/layout.oa"), "not a design");
    const struct {
        const char* cell;
        const char* evaluator;
        bool external;
    } cases[] = {{"pyinv", "cnPcellProxy", true}, {"skillres", "cdsSkillPcell", true}, {"plain", "", false},
                 {"broken", "", false},           {"missing", "", false}};
    for (const auto& c : cases) {
        const QString evaluator = OaReaderCommon::pcellEvaluatorName(lib, QString::fromLatin1(c.cell), QStringLiteral("layout"));
        EXPECT_EQ(evaluator.toStdString(), c.evaluator) << c.cell;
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
    oa::OaDatabase database;
    EXPECT_TRUE(OaReaderCommon::loadDesignDb(good, database, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    oa::OaDatabase other;
    EXPECT_FALSE(OaReaderCommon::loadDesignDb(bad, other, error));
    EXPECT_FALSE(error.isEmpty());
    oa::OaDatabase missing;
    EXPECT_FALSE(OaReaderCommon::loadDesignDb(scope.path(QStringLiteral("none.oa")), missing, error));
    EXPECT_FALSE(error.isEmpty());
}
