// A user's script over the application classes (windows, tools, processes,
// console, text windows), run through kvhost against the recording table:
// its output and every call Korvane received, kept as a golden transcript.
#include "goldentext.h"
#include "kvhostprocess.h"
#include "shareddata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

TEST(KvhostApplicationScript, RunsWithItsTranscript)
{
    const QString script = QDir(kvtest::sourceDir()).absoluteFilePath(QStringLiteral("pyhost/tests/scripts/group1.py"));
    // The stand-in answers the dialogs and a few questions as a user and Korvane would.
    const QStringList answers{QStringLiteral("979=top.gds"), QStringLiteral("924=Korvane 8.2"), QStringLiteral("917=7"),
                              QStringLiteral("913=CHIP-7"),  QStringLiteral("918=1.5"),        QStringLiteral("1105=12"),
                              QStringLiteral("15=0"),        QStringLiteral("1116=0"),         QStringLiteral("1117=2"),
                              QStringLiteral("1157=0"),      QStringLiteral("1161=0"),         QStringLiteral("998=false"),
                              QStringLiteral("9=0"),         QStringLiteral("1635=false"),     QStringLiteral("1639=layer 7 combined")};
    QStringList args{QStringLiteral("py"), QStringLiteral("run"), QStringLiteral("--trace")};
    for (const QString& answer : answers)
        args << QStringLiteral("--result") << answer;
    const kvtest::ProcessResult result = kvtest::runKvhost(args << script, 60000);
    ASSERT_TRUE(result.finished);
    // What Korvane received and what kvhost reported, without Qt's notes about the machine.
    const QStringList korvane = result.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^(slot |kvhost py: )")));
    const QString transcript = QStringLiteral("exit code %1\n--- output\n%2--- Korvane\n%3\n")
                                   .arg(result.exitCode)
                                   .arg(result.out, korvane.join(QLatin1Char('\n')).replace(script, QStringLiteral("SCRIPT")));
    EXPECT_TRUE(kvtest::matchesGolden(transcript, QStringLiteral("pyhost/tests/golden/scripts/group1.txt")));
}
