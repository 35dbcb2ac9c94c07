/*
 * Exercises the cbind_stdio plug-in from the macro side: its registration table, then the calls
 * themselves through callFunction, and last puts in a separate kvhost process. The StdioStream
 * fixture gives each test a temporary folder and a loaded session. Its open() writes a file and
 * passes the path to the bound fopen, and the pointer value that comes back is what the tests hand
 * to the other calls. Many expected values pin behaviour that plain C leaves undefined or defines
 * differently, such as the fixed answers for null and closed streams.
 */
#include "bindingtesting.h"

#include "kvhostprocess.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace cbindtest;

namespace {

MacroValue text(const std::string& t)
{
    return MacroValue::text(t);
}

MacroValue integer(int n)
{
    return MacroValue::integer(n);
}

TEST(StdioBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_stdio");
    ASSERT_TRUE(bindings);
    // Rows are compared by position, so moving a registration in the plug-in breaks this test even
    // when its signature stays the same. The offset of fseek and the result of ftell have code 3,
    // unlike the code 2 of the plain int arguments.
    EXPECT_TRUE(matchesTable(
        bindings->host().registrations(),
        table({{define("FILE", "void"), define("EOF", "-1"), define("NULL", "0"), define("SEEK_SET", "0"),
                define("SEEK_CUR", "1"), define("SEEK_END", "2")},
               {function("fopen", 6, {5, 5}), function("fclose", 2, {6}), function("fputs", 2, {5, 6}),
                function("fgets", 5, {6, 2}), function("fread", 2, {6, 2, 2, 6}), function("fwrite", 2, {7, 2, 2, 6})},
               functions({"fgetc"}, 2, {6}),
               {function("fputc", 2, {2, 6})},
               functions({"feof", "ferror", "fflush"}, 2, {6}),
               {function("rewind", 0, {6}), function("fseek", 2, {6, 3, 2}), function("ftell", 3, {6}),
                function("puts", 2, {5})}})));
}

// A stream on a file in a temporary folder, opened through the bindings.
class StdioStream : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so host() can dereference
    // bindings without a check of its own.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bindings = loadBindings("cbind_stdio");
        ASSERT_TRUE(bindings);
    }

    MacroHost& host() { return bindings->host(); }

    // Failures are reported with ADD_FAILURE because ASSERT_* needs a function returning void; the
    // test then goes on with a null stream. The default "r+" keeps the content written here, while
    // "w+" empties the file on opening.
    MacroValue open(const QByteArray& content, const char* mode = "r+")
    {
        // The counter gives each call its own file, file1.txt first, so a second open() in one
        // test does not overwrite the first file.
        const QString path = dir.filePath(QStringLiteral("file%1.txt").arg(++files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        // Closing flushes what QFile still buffers, so the bound fopen finds the full content.
        file.close();
        const kvmacro::CallResult opened = host().callFunction("fopen", {text(path.toStdString()), text(mode)});
        if (!opened.ok || !opened.value || opened.value->kind() != MacroValue::Kind::Pointer) {
            ADD_FAILURE() << "fopen failed: " << opened.error;
            return MacroValue::null();
        }
        return *opened.value;
    }

    // A failed call comes back as a marker text, so the comparison in the test shows the error
    // instead of taking it for an empty line.
    std::string line(const MacroValue& stream, int size)
    {
        const kvmacro::CallResult read = host().callFunction("fgets", {stream, integer(size)});
        return read.ok && read.value ? read.value->asText() : "<fgets failed: " + read.error + ">";
    }

    // Members are destroyed in reverse order, so the session goes before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<kvmacro::BindingSession> bindings;
    int files = 0;
};

// fgets keeps one place for the terminator, so a size of n yields at most n - 1 characters: 10
// gives 9 and 2 gives 1. Sizes 1, 0 and -5 give 255, as a size of 256 would, and 5000000 gives
// 1048575, as 1048576 would. With 1000 the line itself ends the read, after 300 letters and the
// newline.
TEST_F(StdioStream, FgetsSizesBelowTwoGetTheDefaultAndLargeOnesACap)
{
    const QByteArray longLine = QByteArray(300, 'a') + "\nnext\n";
    // Longer than 1048575 characters, so it is the cap and not the newline that stops the read.
    const QByteArray hugeLine = QByteArray(1100000, 'b') + "\n";
    const struct {
        const QByteArray* content;
        int size;
        std::size_t length;
    } cases[] = {
        {&longLine, 1, 255},       {&longLine, 0, 255},       {&longLine, -5, 255},
        {&longLine, 2, 1},         {&longLine, 10, 9},        {&longLine, 1000, 301},
        {&hugeLine, 5000000, 1048575},
    };
    for (const auto& c : cases) {
        // A fresh file for each case, so the read starts at the beginning of the long line and not
        // where the last case stopped.
        const MacroValue stream = open(*c.content);
        EXPECT_EQ(line(stream, c.size).size(), c.length) << "size " << c.size;
        EXPECT_TRUE(returns(host().callFunction("fclose", {stream}), integer(0)));
    }
}

TEST_F(StdioStream, FgetsReadsLineByLineUntilTheEnd)
{
    // The last line has no newline, so reading "two" runs into the end of the file and sets its
    // end flag. The third read finds nothing and answers an empty text, which a blank line cannot
    // be mistaken for, since that would give "\n".
    const MacroValue stream = open("one\ntwo");
    EXPECT_EQ(line(stream, 100), "one\n");
    EXPECT_EQ(line(stream, 100), "two");
    EXPECT_EQ(line(stream, 100), "");
    // C promises a nonzero answer here, not exactly 1.
    EXPECT_NE(host().callFunction("feof", {stream}).value->asInt(), 0);
    EXPECT_EQ(line(MacroValue::null(), 100), "");
}

TEST_F(StdioStream, NullArgumentsGetFixedAnswers)
{
    // Two answers differ from what C programmers may expect: fflush on null gives -1 instead of
    // flushing all output streams, and feof on null gives 1, so a macro that loops until feof
    // ends. In the last row both arguments are valid, and fopen itself fails because the folder
    // "missing" does not exist.
    const MacroValue null = MacroValue::null();
    char buffer[4] = {};
    const MacroValue bufferValue = MacroValue::pointer(buffer);
    const struct {
        const char* function;
        std::vector<MacroValue> args;
        MacroValue result;
    } cases[] = {
        {"fclose", {null}, integer(-1)},
        {"fgetc", {null}, integer(-1)},
        {"fputc", {integer('x'), null}, integer(-1)},
        {"fflush", {null}, integer(-1)},
        {"fseek", {null, MacroValue::int64(0), integer(SEEK_SET)}, integer(-1)},
        {"ftell", {null}, MacroValue::int64(-1)},
        {"feof", {null}, integer(1)},
        {"ferror", {null}, integer(1)},
        {"rewind", {null}, MacroValue()},
        {"fputs", {text("x"), null}, integer(-1)},
        {"fgets", {null, integer(10)}, text("")},
        {"fread", {bufferValue, integer(1), integer(4), null}, integer(0)},
        {"fwrite", {bufferValue, integer(1), integer(4), null}, integer(0)},
        {"fopen", {null, text("r")}, null},
        {"fopen", {text(dir.path().toStdString()), null}, null},
        {"fopen", {text(dir.filePath(QStringLiteral("missing/file")).toStdString()), text("r")}, null},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(returns(host().callFunction(c.function, c.args), c.result)) << c.function;
}

TEST_F(StdioStream, ZeroSizesOrCountsLeaveTheStreamAlone)
{
    const MacroValue stream = open("abcdef");
    char buffer[8] = {};
    const MacroValue bufferValue = MacroValue::pointer(buffer);
    // The negative pairs matter because -1 converted to size_t becomes a huge count, which would
    // run far past the buffer.
    for (const auto& counts : {std::pair<int, int>{0, 4}, {4, 0}, {-1, 4}, {4, -1}}) {
        for (const char* function : {"fread", "fwrite"})
            EXPECT_TRUE(returns(host().callFunction(function, {bufferValue, integer(counts.first),
                                                               integer(counts.second), stream}),
                                integer(0)))
                << function << " " << counts.first << " x " << counts.second;
    }
    // A null buffer is refused as well, even with a usable stream and a nonzero 1 x 4 request.
    EXPECT_TRUE(returns(host().callFunction("fread", {MacroValue::null(), integer(1), integer(4), stream}), integer(0)));
    // A position still at 0 shows that none of the calls above read or wrote a byte.
    EXPECT_TRUE(returns(host().callFunction("ftell", {stream}), MacroValue::int64(0)));
    EXPECT_STREQ(buffer, "");
}

TEST_F(StdioStream, WritesAndReadsBackThroughEveryCall)
{
    const MacroValue stream = open("", "w+");
    const char block[] = "blk";
    EXPECT_TRUE(returns(host().callFunction("fwrite", {MacroValue::pointer(const_cast<char*>(block)), integer(1),
                                                       integer(3), stream}),
                        integer(3)));
    EXPECT_TRUE(returns(host().callFunction("fputc", {integer('!'), stream}), integer('!')));
    const kvmacro::CallResult put = host().callFunction("fputs", {text(" line\n"), stream});
    ASSERT_TRUE(put.ok && put.value) << put.error;
    // fputs promises only a non-negative number on success, so no exact value is expected.
    EXPECT_GE(put.value->asInt(), 0);

    // A null text is the empty text: nothing written, the C library's answer for "".
    std::FILE* scratch = std::tmpfile();
    // The number the library gives for an empty text is not fixed by the standard either, so it is
    // measured on a scratch file.
    ASSERT_NE(scratch, nullptr);
    const int emptyAnswer = std::fputs("", scratch);
    std::fclose(scratch);
    EXPECT_TRUE(returns(host().callFunction("fputs", {MacroValue::null(), stream}), integer(emptyAnswer)));

    EXPECT_TRUE(returns(host().callFunction("fflush", {stream}), integer(0)));
    // "blk", "!" and " line\n" make 3 + 1 + 6 = 10 bytes; the null text added none.
    EXPECT_TRUE(returns(host().callFunction("ftell", {stream}), MacroValue::int64(10)));
    // On a stream opened for both, C requires a flush or a repositioning between writing and
    // reading, and the reads below also need to start at the first byte.
    EXPECT_TRUE(returns(host().callFunction("rewind", {stream}), MacroValue()));
    EXPECT_TRUE(returns(host().callFunction("fgetc", {stream}), integer('b')));
    // fread adds no terminator. Six bytes go into eight zeroed ones, so the buffer still ends as a
    // C string.
    char buffer[8] = {};
    // Three items of two bytes are asked for, and the result counts items, not bytes. After 'b'
    // the six bytes are "lk! li", which leaves "ne\n" for fgets.
    EXPECT_TRUE(returns(host().callFunction("fread", {MacroValue::pointer(buffer), integer(2), integer(3), stream}),
                        integer(3)));
    EXPECT_STREQ(buffer, "lk! li");
    EXPECT_TRUE(returns(host().callFunction("ferror", {stream}), integer(0)));
    // Seven of the ten bytes are read, so no read has met the end yet.
    EXPECT_TRUE(returns(host().callFunction("feof", {stream}), integer(0)));
    EXPECT_EQ(line(stream, 100), "ne\n");
    EXPECT_TRUE(returns(host().callFunction("fclose", {stream}), integer(0)));
}

TEST_F(StdioStream, SeeksWith64BitOffsets)
{
    const MacroValue stream = open("abc");
    // Cut to 32 bits this would become 705032704, which ftell would then report.
    const long long far = 5000000000LL; // beyond 32 bits; nothing is written there
    EXPECT_TRUE(returns(host().callFunction("fseek", {stream, MacroValue::int64(far), integer(SEEK_SET)}), integer(0)));
    EXPECT_TRUE(returns(host().callFunction("ftell", {stream}), MacroValue::int64(far)));
    // One byte back from the end of "abc" is offset 2, the 'c'. This also shows that seeking far
    // beyond the end did not lengthen the file.
    EXPECT_TRUE(returns(host().callFunction("fseek", {stream, MacroValue::int64(-1), integer(SEEK_END)}), integer(0)));
    EXPECT_TRUE(returns(host().callFunction("fgetc", {stream}), integer('c')));
    // 7 is none of the three SEEK_ values, so the call must report failure.
    EXPECT_TRUE(returns(host().callFunction("fseek", {stream, MacroValue::int64(0), integer(7)}), integer(-1)));
}

// Closing a stream a second time would free it twice: the bindings refuse,
// and treat it as no stream at all until fopen hands out its address again.
TEST_F(StdioStream, AStreamClosedOnceIsRefusedAfterwards)
{
    const MacroValue stream = open("text\n");
    EXPECT_TRUE(returns(host().callFunction("fclose", {stream}), integer(0)));
    // The stream value still carries the old address, yet each answer equals the one a null stream
    // gets in NullArgumentsGetFixedAnswers.
    const struct {
        const char* function;
        std::vector<MacroValue> args;
        MacroValue result;
    } cases[] = {
        {"fclose", {stream}, integer(-1)},
        {"fgets", {stream, integer(10)}, text("")},
        {"fputs", {text("x"), stream}, integer(-1)},
        {"fgetc", {stream}, integer(-1)},
        {"ftell", {stream}, MacroValue::int64(-1)},
        {"feof", {stream}, integer(1)},
        {"fflush", {stream}, integer(-1)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(returns(host().callFunction(c.function, c.args), c.result)) << c.function;

    // fopen may or may not hand out the old address here; the new stream has to work in both
    // cases.
    const MacroValue again = open("more\n");
    EXPECT_EQ(line(again, 10), "more\n");
    EXPECT_TRUE(returns(host().callFunction("fclose", {again}), integer(0)));
}

// puts writes to the standard output of its own process, so it runs in a kvhost child whose output
// can be captured. The argument NULL stands for a null text and prints just the line end.
TEST(StdioPuts, WritesTheTextAndALineEndToStandardOutput)
{
    const struct {
        const char* argument;
        const char* written;
    } cases[] = {{"hello", "hello\n"}, {"NULL", "\n"}};
    for (const auto& c : cases) {
        const kvtest::ProcessResult run = kvtest::runKvhost(
            {QStringLiteral("macro"), QStringLiteral("call"), QStringLiteral("cbind_stdio"), QStringLiteral("puts"),
             QString::fromLatin1(c.argument)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // What puts wrote, then the result kvhost prints: a non-negative count.
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        EXPECT_TRUE(run.out.startsWith(QLatin1String(c.written))) << run.out.toStdString();
        // Splitting gives the text, the printed count and the empty piece after the last newline.
        ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
        EXPECT_GE(lines[1].toInt(), 0);
    }
}

} // namespace
