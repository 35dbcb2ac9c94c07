// kvhost oa driving the linked plug-in's views on real libraries: opening,
// pcell parameters and variants, the dump, and "save as" into a new library.
#include "kvhostprocess.h"
#include "layouttranscript.h"
#include "shareddata.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test defines two corpus libraries, cells and nsd, in a fresh home and then drives kvhost
// command by command. What a command prints is split into lines, one signal to a line, and checked
// as a transcript. For a copy, the transcript of the source and that of the new view are reduced
// to their figures and compared. The pcell test instead looks at the tail of the output, where the
// variant's name follows the signals.
class KvhostLinkedViews : public ::testing::Test {
protected:
    kvtest::ProcessResult oa(const QStringList& args)
    {
        return kvtest::runKvhost(QStringList{QStringLiteral("oa"), QStringLiteral("--plugin"), QStringLiteral("oalinked"),
                                             QStringLiteral("--home"), home.path()}
                                     + args,
                                 60000);
    }
    // Gives the tests the names they use: cells for the library with NAND_1X, nsd for the one with
    // nmos1v. The second definition is tried just when the first succeeded, and the result is true
    // when both did.
    bool define(const QString& corpus)
    {
        return oa({QStringLiteral("define"), QStringLiteral("cells"), corpus + QStringLiteral("/micahsee-ee477")}).exitCode == 0
               && oa({QStringLiteral("define"), QStringLiteral("nsd"),
                      corpus + QStringLiteral("/jmiller-neural-spike-detector/NeuralSpikeDetector")})
                          .exitCode
                      == 0;
    }

    QTemporaryDir home;
};

// Dropping empty parts removes the piece after the final line break, so last() is the last line
// printed and not an empty string.
QStringList linesOf(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What a copy must keep of a cell: its figures, texts and placements, but
// for the path extensions no save call carries.
QStringList figures(const QStringList& signalLines)
{
    QStringList kept;
    for (const QString& line : signalLines) {
        layouttranscript::Signal s = layouttranscript::parse(line);
        // A path of seven arguments is cut to its first five, which takes off the extensions;
        // paths with another number of arguments are compared whole.
        if (s.name == QLatin1String("addPath") && s.args.size() == 7)
            s.args = s.args.mid(0, 5);
        // The excluded prefix also covers addCellNumData, which carries the library's name and so
        // differs between a view and its copy in another library.
        if (s.name.startsWith(QLatin1String("add")) && !s.name.startsWith(QLatin1String("addCell")))
            kept << s.name + QLatin1Char('(') + s.args.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    return kept;
}

} // namespace

TEST_F(KvhostLinkedViews, OpensDumpsAndCopiesALayout)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ASSERT_TRUE(define(corpus));
    const kvtest::ProcessResult opened = oa({QStringLiteral("open"), QStringLiteral("cells"), QStringLiteral("NAND_1X"), QStringLiteral("layout")});
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    const QStringList sent = linesOf(opened.out);
    EXPECT_TRUE(layouttranscript::checkCellTree(sent).problems.isEmpty());
    EXPECT_TRUE(sent.contains(QStringLiteral("addCell(\"NAND_1X\")")));
    EXPECT_EQ(sent.last(), QStringLiteral("setCurrentCell(\"NAND_1X\")"));

    const kvtest::ProcessResult dumped = oa({QStringLiteral("dump"), QStringLiteral("cells"), QStringLiteral("NAND_1X")});
    EXPECT_TRUE(dumped.out.startsWith(QLatin1String("OpenAccess dump of cells/NAND_1X/layout\ncell type: "))) << dumped.out.left(200).toStdString();
    EXPECT_TRUE(dumped.out.contains(QLatin1String("\nshapes:\nshape ")));

    const QString target = home.filePath(QStringLiteral("copies"));
    // The library is registered by its path alone, and the copy below addresses it by the last
    // part of that path, copies.
    ASSERT_EQ(oa({QStringLiteral("register"), target}).exitCode, 0);
    const kvtest::ProcessResult copied =
        oa({QStringLiteral("copy"), QStringLiteral("cells"), QStringLiteral("NAND_1X"), QStringLiteral("layout"), QStringLiteral("copies")});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    const QStringList all = linesOf(copied.out);
    // The output holds two transcripts: the source as it was read, this heading, then the copy as
    // it reads back.
    const qsizetype separator = all.indexOf(QStringLiteral("-- copies/NAND_1X/layout"));
    // Rules out both a missing heading, where indexOf gives -1, and an empty first transcript,
    // where it gives 0. Either would make the comparison below meaningless.
    ASSERT_GT(separator, 0) << copied.out.left(500).toStdString();
    EXPECT_EQ(figures(all.mid(separator + 1)), figures(all.mid(0, separator))) << "the copy reads back with the same figures";
}

TEST_F(KvhostLinkedViews, ListsAPcellsParametersAndLeavesItsVariantToKorvane)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ASSERT_TRUE(define(corpus));
    const kvtest::ProcessResult params = oa({QStringLiteral("params"), QStringLiteral("nsd"), QStringLiteral("nmos1v"), QStringLiteral("layout")});
    // A parameter is one line of name, type and value with tabs between them; for the type list,
    // the value holds the choices separated by a space.
    EXPECT_TRUE(linesOf(params.out).contains(QStringLiteral("l\tdouble\t1e-07"))) << params.out.toStdString();
    EXPECT_TRUE(linesOf(params.out).contains(QStringLiteral("switchSD\tlist\tfalse true")));

    const kvtest::ProcessResult variant =
        oa({QStringLiteral("variant"), QStringLiteral("nsd"), QStringLiteral("nmos1v"), QStringLiteral("layout"), QStringLiteral("l=2e-07")});
    ASSERT_EQ(variant.exitCode, 0) << variant.err.toStdString();
    const QStringList sent = linesOf(variant.out);
    // Guards the access to the third line from the end.
    ASSERT_GE(sent.size(), 3);
    // The output ends with the name of the variant, after the two signals that concern it: first
    // the request to evaluate the pcell, then the question whether the cell exists. Both must
    // carry that same name.
    EXPECT_TRUE(sent.last().startsWith(QLatin1String("nmos1v~")));
    EXPECT_TRUE(sent.at(sent.size() - 3).startsWith(QStringLiteral("pcellPluginMissing(\"%1\", \"nmos1v\", \"cdsSkillPcell\"").arg(sent.last())));
    EXPECT_EQ(sent.at(sent.size() - 2), QStringLiteral("existCell(\"%1\")").arg(sent.last()));
    // An argument without "=value" is refused with exit code 1.
    EXPECT_EQ(oa({QStringLiteral("variant"), QStringLiteral("nsd"), QStringLiteral("nmos1v"), QStringLiteral("layout"), QStringLiteral("l")}).exitCode,
              1);
}
