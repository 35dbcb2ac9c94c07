/*
 * Checks the functions that read ngspice's output, status texts and netlist lines, mostly by
 * running tables of independent rows and comparing each result with a literal. EXPECT checks do
 * not stop a test, so a bad row is reported and the remaining rows still run. The log and status
 * updaters change variables passed by reference, which is why their rows also hold the state
 * before the call. Log texts are newline-separated lines that usually begin with "stdout " or
 * "stderr ", and several functions depend on that word.
 */
#include "spicetext.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace spice;

namespace {

// Written out here rather than taken from the code, so that a changed text fails.
const QString kHint = QStringLiteral("Unknown XSPICE code model. Built-in analog/digital models are linked into spicesim.");

} // namespace

// Only one prefix goes, so "stdout stderr twice" keeps its second word. The match is
// case-sensitive and needs a blank and some text after the word: "stdoutglued" and a lone "stdout"
// come back unchanged. Blanks around the line and after the prefix are trimmed.
TEST(SpiceText, StripsOneOutputPrefix)
{
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"stdout Circuit: rc", "Circuit: rc"},
        {"stderr Error: circuit not parsed.", "Error: circuit not parsed."},
        {"  stdout   spaced  ", "spaced"},
        {"stdout stderr twice", "stderr twice"},
        {"Stdout case matters", "Stdout case matters"},
        {"stdoutglued", "stdoutglued"},
        {"stdout", "stdout"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripSpiceLogPrefix(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
}

// The prefix and inner blanks of a line stay; only its ends are trimmed. A newline is added only
// when the log has text and does not already end in one, so runs of empty lines collapse: "stdout
// a" plus a blank line gives "stdout a\n", another blank line changes nothing, and "b" then gives
// "stdout a\nb".
TEST(SpiceText, AppendsTrimmedLinesWithOneSeparator)
{
    const struct {
        const char* what;
        const char* log;
        const char* line;
        const char* result;
    } cases[] = {
        {"first line", "", "  stdout a  b ", "stdout a  b"},
        {"next line", "stdout a", "stdout b", "stdout a\nstdout b"},
        {"empty line after text", "stdout a", "   ", "stdout a\n"},
        {"empty line after empty line", "stdout a\n", "", "stdout a\n"},
        {"text after empty line", "stdout a\n", "b", "stdout a\nb"},
        {"empty line into empty log", "", " ", ""},
    };
    for (const auto& c : cases) {
        // The function edits its first argument in place, so each row needs its own log.
        QString log = QString::fromUtf8(c.log);
        appendSpiceLogLine(log, QString::fromUtf8(c.line));
        EXPECT_EQ(log, QString::fromUtf8(c.result)) << c.what;
    }
}

// "name: number%" sets both values. If the number cannot be read, the name still changes but the
// old percentage stays: "dc: abc%" after 12 gives "dc" at 12. Exactly "--ready--" keeps the name
// and sets 100. Other text, the empty one included, becomes the name at 0, as "--READY--" shows.
TEST(SpiceText, ParsesStatusTexts)
{
    const struct {
        const char* text;
        const char* nameBefore;
        // Rows starting at -1 expect another number, so they fail if the percentage is never
        // written.
        double percentBefore;
        const char* name;
        double percent;
    } cases[] = {
        {"tran: 45.5%", "", -1.0, "tran", 45.5},
        {"dc: abc%", "tran", 12.0, "dc", 12.0},
        {"--ready--", "tran", 45.5, "tran", 100.0},
        {"Source Deck", "tran", 45.5, "Source Deck", 0.0},
        {"", "tran", 45.5, "", 0.0},
        {" ac :  7.5 % ", "", -1.0, "ac", 7.5},
        {"tran: 3,5%", "", 20.0, "tran", 20.0},
        {"op: 1e2%", "", -1.0, "op", 100.0},
        {"tran: 10%: more", "", 4.0, "tran", 4.0},
        {"--READY--", "tran", 4.0, "--READY--", 0.0},
    };
    for (const auto& c : cases) {
        QString name = QString::fromUtf8(c.nameBefore);
        double percent = c.percentBefore;
        applySpiceStatus(QString::fromUtf8(c.text), name, percent);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_DOUBLE_EQ(percent, c.percent) << c.text;
    }
}

TEST(SpiceText, StatusNumberIgnoresLocale)
{
    // The status parser must not follow the process locale (a decimal comma
    // would turn 45.5 into 45 or fail).
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    QString name;
    // An unreadable number would leave this 0 in place, so a failed parse cannot pass for 45.5.
    double percent = 0;
    applySpiceStatus(QStringLiteral("tran: 45.5%"), name, percent);
    // The default locale belongs to the whole process; without this, later tests would run with
    // German number formats.
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(percent, 45.5);
}

// "nan" counts as a readable number and replaces the earlier 0, unlike "abc", which would leave
// it. NaN compares unequal even to itself, hence std::isnan instead of an equality check.
TEST(SpiceText, NanPercentIsKept)
{
    QString name;
    double percent = 0;
    applySpiceStatus(QStringLiteral("tran: nan%"), name, percent);
    EXPECT_TRUE(std::isnan(percent));
}

// Lines are tried in order and returned without their prefix. A line counts if it starts with
// "error" in any case or has "circuit not parsed" inside; "Error" later in a line is not enough.
// The "Couldn't stop ngspice" error is passed over, so the search goes on to the next fatal line.
// An empty result means none was found.
TEST(SpiceText, FindsFirstFatalLine)
{
    const struct {
        const char* what;
        const char* log;
        const char* fatal;
    } cases[] = {
        {"none", "stdout ******\nstdout Circuit: rc\nstdout Warning: model issue", ""},
        {"error prefix stripped", "stdout Circuit: x\nstderr Error: unknown subckt: x1 a b nosuch",
         "Error: unknown subckt: x1 a b nosuch"},
        {"any case", "stdout ERROR in line 2", "ERROR in line 2"},
        {"first wins", "stderr error: first\nstderr Error: second", "error: first"},
        {"unknown device type", "stderr unknown device type - error", "unknown device type - error"},
        {"circuit not parsed inside", "stderr Warning: Circuit Not Parsed.", "Warning: Circuit Not Parsed."},
        {"error not at start", "stdout no Error here", ""},
        {"empty pieces", "\n\nstderr Error: late", "Error: late"},
        {"without prefix", "Error on line 3 or its substitute:", "Error on line 3 or its substitute:"},
        {"empty log", "", ""},
        {"failed halt is the plug-in's to report", "stderr Error: Couldn't stop ngspice\nstderr Error: later", "Error: later"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstFatalSpiceLine(QString::fromUtf8(c.log)), QString::fromUtf8(c.fatal)) << c.what;
}

// The hint is added when the error or the log speaks of an unknown device type, or when a
// MIF-ERROR line names a model that was not found. A "can't find model" warning for that same name
// suppresses it, since the netlist then lacks the model card. Names are compared whole: a warning
// about 'f22' does not suppress the hint for f2.
TEST(SpiceText, AnnotatesUnknownModelErrors)
{
    const struct {
        const char* what;
        const char* error;
        const char* log;
        bool hint;
    } cases[] = {
        {"plain error", "Error: unknown subckt: x1", "stderr Error: unknown subckt: x1", false},
        {"device type in log", "Error on line 3 or its substitute:",
         "stderr Error on line 3 or its substitute:\nstderr n1 a y 1k\nstderr unknown device type - error", true},
        {"device type in error, any case", "Unknown Device Type - error", "", true},
        {"XSPICE model this engine lacks", "Error on line 3 or its substitute:",
         "stderr aand [a] y foo\nstderr MIF-ERROR - unable to find definition of model foo", true},
        {"missing ordinary model", "Error on line 3 or its substitute:",
         "stderr Unable to find definition of model ", false},
        {"XSPICE device naming a model without a card (a typo)", "Error on line 3 or its substitute:",
         "stderr warning, can't find model 'f2' from line\nstderr a1 a y f2\nstderr Error on line 3 or its substitute:\n"
         "stderr a1 a y f2\nstderr MIF-ERROR - unable to find definition of model f2",
         false},
        {"typo warning for another model", "Error on line 3 or its substitute:",
         "stderr warning, can't find model 'f22' from line\nstderr MIF-ERROR - unable to find definition of model f2", true},
    };
    for (const auto& c : cases) {
        const QString error = QString::fromUtf8(c.error);
        // The error text must stay unchanged in front of the hint; without a hint it is returned
        // as it was.
        const QString expected = c.hint ? error + QLatin1Char('\n') + kHint : error;
        EXPECT_EQ(annotateSpiceError(error, QString::fromUtf8(c.log)), expected) << c.what;
    }
}

// SPICE takes the first line as the title, so a blank one becomes "*"; dropping it would turn "v1
// 1 0 1" into the title. Other blank lines go, and one trailing carriage return is cut from each
// line, so "\r\r" leaves one. Lines reading ".end", in any case and with or without trailing text,
// are removed and a single ".end" is put last, which keeps a ".control" block that followed it
// inside the netlist. An empty list stays empty.
TEST(SpiceText, PreparesNetlistLines)
{
    const struct {
        const char* what;
        QStringList lines;
        // Results are bytes because the encoding is checked too: U+00B5 must come out as UTF-8,
        // the two bytes c2 b5.
        QList<QByteArray> expected;
    } cases[] = {
        {"carriage returns and blank lines",
         {QStringLiteral("title\r"), QStringLiteral(""), QStringLiteral("  \r"), QStringLiteral("  r1 a b 1k"),
          QStringLiteral("c1 b 0 1u\r\r"), QStringLiteral("\t"), QStringLiteral("* \u00b5 comment"), QStringLiteral(".end")},
         {"title", "  r1 a b 1k", "c1 b 0 1u\r", "* \xc2\xb5 comment", ".end"}},
        {"blank title kept as a title", {QString(), QStringLiteral("v1 1 0 1"), QStringLiteral(".end")}, {"*", "v1 1 0 1", ".end"}},
        {"blank title with carriage return", {QStringLiteral(" \r"), QStringLiteral("v1 1 0 1")}, {"*", "v1 1 0 1", ".end"}},
        {"title that looks like a device", {QStringLiteral("v1 1 0 1"), QStringLiteral("r1 1 0 1k")}, {"v1 1 0 1", "r1 1 0 1k", ".end"}},
        {"missing .end added", {QStringLiteral("t"), QStringLiteral(".op")}, {"t", ".op", ".end"}},
        {"what follows .end is kept",
         {QStringLiteral("t"), QStringLiteral(".op"), QStringLiteral(" .END  "), QStringLiteral(".control"), QStringLiteral("run"),
          QStringLiteral(".endc"), QStringLiteral(".end\t* again")},
         {"t", ".op", ".control", "run", ".endc", ".end"}},
        {".ends, .endc and .endl are not .end",
         {QStringLiteral("t"), QStringLiteral(".ends"), QStringLiteral(".endc"), QStringLiteral(".endl x"), QStringLiteral(".ending")},
         {"t", ".ends", ".endc", ".endl x", ".ending", ".end"}},
        {"nothing at all", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spiceNetlistLines(c.lines), c.expected) << c.what;
}

// The first word decides, in any case and after leading blanks: a "bg_" command starts the thread,
// except bg_halt, bg_pstop and bg_ctrl. "echo bg_run" only mentions one and does not count.
TEST(SpiceText, KnowsWhichCommandsStartEngineThread)
{
    const struct {
        const char* command;
        bool startsThread;
    } cases[] = {
        {"bg_run", true}, {"BG_RUN", true}, {"bg_tran 1u 1m", true}, {"  bg_run  ", true},
        {"bg_halt", false}, {"Bg_Halt", false}, {"bg_pstop", false}, {"bg_ctrl", false}, {"BG_CTRL ", false},
        {"run", false}, {"echo bg_run", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spiceCommandStartsThread(QString::fromUtf8(c.command)), c.startsThread) << c.command;
}

TEST(SpiceText, FindsNoJobLine)
{
    // Just the matching line comes back, without its prefix; the line after it is left out.
    EXPECT_EQ(spiceNoJobLine(QStringLiteral("stdout Circuit: x\nstderr Warning: No job (tran, ac, op etc.) defined:\nstderr run simulation not started")),
              QStringLiteral("Warning: No job (tran, ac, op etc.) defined:"));
    // Starting with "No" is not enough to match. QString() compares equal to any empty string, so
    // this accepts a null or an empty result.
    EXPECT_EQ(spiceNoJobLine(QStringLiteral("stdout No. of Data Rows : 1")), QString());
}

// The two answers are independent, and the output stream matters for both. Giving up must be
// reported on stderr, while a circuit counts as read only if a stdout line starts with "Circuit:",
// even with no title after it. Both hold when the engine fails after reading the circuit, as in
// the second row.
TEST(SpiceText, FindsHowTheEngineEndedItsRead)
{
    const struct {
        const char* log;
        bool gaveUp;
        bool readCircuit;
    } cases[] = {
        {"stderr Please check your input netlist.\nstderr Error: ngspice.dll cannot recover and awaits to be detached", true, false},
        {"stdout Circuit: rc\nstderr Error: ngspice.dll cannot recover and awaits to be detached", true, true},
        // A netlist's echo writes to the standard output.
        {"stdout Error: ngspice.dll cannot recover and awaits to be detached", false, false},
        {"stderr Error: unknown subckt: x1\nstdout cannot recover", false, false},
        {"stdout Note: No compatibility mode selected!\nstdout Circuit: rc step response", false, true},
        {"stdout Circuit:", false, true},
        {"stderr Circuit: rc\nstdout Circuits: rc\nstdout * Circuit: rc", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spiceEngineGaveUp(QString::fromUtf8(c.log)), c.gaveUp) << c.log;
        EXPECT_EQ(spiceReadCircuit(QString::fromUtf8(c.log)), c.readCircuit) << c.log;
    }
}

// Types 1 to 4 have names; other numbers, 0 and negatives included, come back as their decimal
// text.
TEST(SpiceText, NamesVectorTypes)
{
    const struct {
        int type;
        const char* name;
    } cases[] = {{0, "0"}, {1, "time"}, {2, "frequency"}, {3, "voltage"}, {4, "current"}, {5, "5"}, {-1, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(spiceVectorType(c.type), QString::fromUtf8(c.name)) << c.type;
}
