/*
 * Runs kvhost with its macro subcommand as a child process and checks its exit code, standard
 * output and standard error. macro() builds the argument lists. The tests compare a listing with a
 * golden text, call functions with arguments given as text, and make sure that failures explain
 * themselves on standard error alone.
 */
#include "goldentext.h"
#include "kvhostprocess.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using kvtest::runKvhost;

namespace {

// An empty list yields just "macro", the case that makes kvhost print its usage.
QStringList macro(std::initializer_list<const char*> args)
{
    QStringList list{QStringLiteral("macro")};
    for (const char* arg : args)
        list << QString::fromUtf8(arg);
    return list;
}

TEST(KvhostMacro, ListPrintsHeadersAndEveryRegistrationInOrder)
{
    const kvtest::ProcessResult run = runKvhost(macro({"list", "cbind_dummy"}));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole output is compared, so adding, changing or moving a registration in cbind_dummy
    // means updating the golden text as well.
    EXPECT_TRUE(kvtest::matchesGolden(run.out, QStringLiteral("cbind/tests/golden/cbind_dummy-list.txt")));
}

TEST(KvhostMacro, CallPrintsTheResult)
{
    // Adding 1 to 2147483647 wraps to the most negative int. set_errno has no result and prints
    // nothing at all, whereas the empty text from strftime still prints its newline.
    const struct {
        std::initializer_list<const char*> args;
        const char* out;
    } cases[] = {
        {{"call", "cbind_math", "sqrt", "2"}, "1.4142135623730951\n"},
        {{"call", "cbind_math", "isnan", "nan"}, "true\n"},
        {{"call", "cbind_stdlib", "strtol", "ff", "16"}, "255\n"},
        {{"call", "cbind_stdlib", "atoi", "NULL"}, "0\n"},
        {{"call", "cbind_dummy", "plus", "2147483647", "1"}, "-2147483648\n"},
        {{"call", "cbind_ctype", "toupper", "97"}, "65\n"},
        {{"call", "cbind_cstring", "memcmp", "abc", "abc", "3"}, "0\n"},
        {{"call", "cbind_errno", "set_errno", "34"}, ""},
        {{"call", "cbind_time", "strftime", "NULL", "NULL"}, "\n"},
    };
    for (const auto& c : cases) {
        const kvtest::ProcessResult run = runKvhost(macro(c.args));
        const std::string what = macro(c.args).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.out) << what;
    }
}

TEST(KvhostMacro, FailsClearly)
{
    // Found relative to the folder of the program KVHOST_BIN names, so the variable must be set
    // and the test plug-in built for this case to reach the intended message.
    const QString notABinding =
        QFileInfo(qEnvironmentVariable("KVHOST_BIN")).dir().filePath(QStringLiteral("../testplugins/libkvtestplugin.so"));
    // In these rows, exit code 2 goes with arguments that are missing, unknown or of the wrong
    // form, and 1 with a plug-in or function that cannot be used. M_PI gives 1 because only
    // functions can be called, and 99999999999 gives 2 because it exceeds 2147483647.
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {macro({}), 2, "usage: kvhost macro"},
        {macro({"list"}), 2, "list takes one plug-in"},
        {macro({"sing", "cbind_math"}), 2, "usage: kvhost macro"},
        {macro({"call", "cbind_math"}), 2, "call needs a plug-in and a function name"},
        {macro({"list", "nosuchplugin"}), 1, "no plug-in file \"nosuchplugin\""},
        {QStringList{QStringLiteral("macro"), QStringLiteral("list"), notABinding}, 1, "is not a macro-binding plug-in"},
        {macro({"call", "cbind_math", "M_PI"}), 1, "registers no function \"M_PI\""},
        {macro({"call", "cbind_math", "sqrt"}), 2, "sqrt takes 1 arguments, 0 given"},
        {macro({"call", "cbind_math", "sqrt", "two"}), 2, "argument 1 of sqrt: \"two\" is not a number"},
        {macro({"call", "cbind_ctype", "isalpha", "99999999999"}), 2, "is not a 32-bit integer"},
        {macro({"call", "cbind_stdio", "fclose", "0x1234"}), 2, "a writable pointer can only be given as NULL"},
    };
    for (const auto& c : cases) {
        const kvtest::ProcessResult run = runKvhost(c.args);
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err.toStdString();
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << what << ": " << run.out.toStdString();
    }
}

} // namespace
