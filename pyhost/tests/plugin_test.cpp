// pyhost loaded the way Korvane loads it: identity, casts, running with a
// recording table, and syntax checks.
#include "pluginhandle.h"
#include "qtprinters.h"
#include "recordingtable.h"
#include "scriptPlugIn2.h"
#include "scriptSyntaxCheck.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Loads the plugin afresh for each test and fetches its two interfaces. script and checker point
// into what handle loaded and are not deleted here, so they must not be used once handle is gone.
class PyhostPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use script and
        // checker without testing them for null.
        ASSERT_TRUE(handle.load(QStringLiteral("pyhost"), &error)) << error.toStdString();
        script = handle.as<scriptPlugIn2>();
        checker = static_cast<scriptSyntaxCheck*>(handle.cast(scriptSyntaxCheck_iid));
        ASSERT_TRUE(script && checker);
    }

    QString writeScript(const QString& text)
    {
        // The counter is raised first, giving script1.py, script2.py and so on, so a second script
        // in one test does not overwrite the first.
        const QString path = dir.filePath(QStringLiteral("script%1.py").arg(++scripts));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    kvhost::PluginHandle handle;
    scriptPlugIn2* script = nullptr;
    scriptSyntaxCheck* checker = nullptr;
    QTemporaryDir dir;
    int scripts = 0;
};

} // namespace

TEST_F(PyhostPlugin, AnswersItsIdentifiersAndItsClassName)
{
    EXPECT_EQ(handle.iid(), QLatin1String(scriptPlugIn2_iid));
    EXPECT_EQ(handle.className(), QStringLiteral("pyScript"));
    EXPECT_EQ(handle.interfaceName(), QStringLiteral("scriptPlugIn"));
    EXPECT_EQ(handle.interfaceVersion(), QStringLiteral("2.0"));
    QObject* root = handle.root();
    EXPECT_STREQ(root->metaObject()->className(), "pyScript");
    // methodCount includes inherited methods, so equality with QObject means that the class adds
    // none.
    EXPECT_EQ(root->metaObject()->methodCount(), QObject::staticMetaObject.methodCount()) << "no signals or slots of its own";
    EXPECT_EQ(root->qt_metacast("pyScript"), root);
    // An interface base can lie at another address than the QObject, so the results are compared
    // with the interface pointers and not with root.
    EXPECT_EQ(root->qt_metacast("scriptPlugIn2"), static_cast<void*>(script));
    EXPECT_EQ(root->qt_metacast("scriptSyntaxCheck"), static_cast<void*>(checker));
    EXPECT_EQ(root->qt_metacast("somethingElse"), nullptr);
}

TEST_F(PyhostPlugin, RunsWithoutOutParametersAndUsesTheTableInForce)
{
    pyapi::RecordingTable table;
    // Nothing can be read at this address, so setApi has to accept it without looking into the
    // table.
    script->setApi(reinterpret_cast<const void*>(0x1)); // replaced before use
    script->setApi(table.table());
    const QString path = writeScript(QStringLiteral("import Tessark\nTessark.stringList().append('x')\n"));
    EXPECT_TRUE(script->run(path, nullptr, nullptr, nullptr, nullptr, nullptr));
    QStringList called;
    for (const pyapi::Call& call : table.calls())
        called << QString::number(call.slot);
    // Calls 2 and 0 come before the script's own work, 1 and 3 after it. In between the list is
    // created (1594), appended to (1596) and freed (1595) when the temporary goes.
    EXPECT_EQ(called, (QStringList{"2", "0", "1594", "1596", "1595", "1", "3"}));
    EXPECT_EQ(table.objects().violations(), QStringList());
    // The table is a local of this test and dies before the fixture's handle, so the plugin must
    // let go of it first.
    script->setApi(nullptr);
}

TEST_F(PyhostPlugin, ChecksSyntaxAndReportsTheFirstErrorOfTheSourceItself)
{
    struct Case {
        const char* name;
        const char* source;
        int line, column;
        const char* message; // "" when there is no error
    };
    // Lines and columns count from 1, and 0 stands for no error. In "x = = 2" the second equals
    // sign is the fifth character, hence column 5.
    const Case cases[] = {
        {"valid text", "x = 1\nprint(x)\n", 0, 0, ""},
        {"error on the second line", "x = 1\nx = = 2\n", 2, 5, "invalid syntax"},
        {"unterminated string on the first line", "s = 'abc\n", 1, 5, "unterminated string literal (detected at line 1)"},
        {"unexpected indent", "x = 1\n  y = 2\n", 2, 2, "unexpected indent"},
        {"empty text", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start values match no expected result, so a valid text passes only if the check
        // overwrites all three outputs.
        int line = -1, column = -1;
        QString message = QStringLiteral("stale");
        EXPECT_TRUE(checker->checkSyntax(QString::fromUtf8(c.source), QStringLiteral("edited.py"), &line, &column, &message));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
    // The source has an error to report but nowhere to put it: null outputs are skipped, and the
    // result is still true because the check itself ran.
    EXPECT_TRUE(checker->checkSyntax(QStringLiteral("x = = 1"), QString(), nullptr, nullptr, nullptr));
}

// False means that the check could not be carried out. Source with an ordinary syntax error still
// gives true, as the test above shows.
TEST_F(PyhostPlugin, ReportsAFailedCheckAsFalse)
{
    int line = -1, column = -1;
    QString message = QStringLiteral("stale");
    // Python refuses source with a zero character before it can look for syntax errors.
    EXPECT_FALSE(checker->checkSyntax(QStringLiteral("x = 1\0").append(QChar(0)), QString(), &line, &column, &message));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(message, QString());
}
