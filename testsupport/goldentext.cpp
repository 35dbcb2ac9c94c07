/*
 * Compares a text with a stored file and, on a mismatch, builds a test failure that shows the
 * first differing line and a command to accept the new text. Relative paths start at sourceDir().
 * The comparison is exact, line endings included.
 */
#include "goldentext.h"

#include "shareddata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace kvtest {

namespace {

// First differing line, for a readable failure message.
QString firstDifference(const QString& expected, const QString& actual)
{
    const QStringList e = expected.split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e[i] : QStringLiteral("<end of file>");
        const QString al = i < a.size() ? a[i] : QStringLiteral("<end of file>");
        if (el != al)
            return QStringLiteral("line %1:\n  expected: %2\n  actual:   %3").arg(i + 1).arg(el, al);
    }
    return {};
}

} // namespace

::testing::AssertionResult matchesGolden(const QString& actual, const QString& goldenPath)
{
    const QString path = QDir::isAbsolutePath(goldenPath) ? goldenPath : QDir(sourceDir()).absoluteFilePath(goldenPath);
    QFile golden(path);
    QString expected;
    if (golden.open(QIODevice::ReadOnly))
        expected = QString::fromUtf8(golden.readAll());
    if (expected == actual)
        return ::testing::AssertionSuccess();

    QTemporaryFile out(QDir::tempPath() + QStringLiteral("/golden-XXXXXX.txt"));
    // The file has to outlive this function, since the cp command in the message reads from it.
    out.setAutoRemove(false);
    QString outPath = QStringLiteral("<could not write>");
    if (out.open()) {
        out.write(actual.toUtf8());
        outPath = out.fileName();
    }
    // A missing golden file is named as such, as a comparison with empty text would mislead.
    const QString what = golden.exists() ? firstDifference(expected, actual) : QStringLiteral("golden file missing");
    return ::testing::AssertionFailure() << "output differs from " << path.toStdString() << "\n"
                                         << what.toStdString() << "\nactual output: " << outPath.toStdString()
                                         << "\nto accept it: cp '" << outPath.toStdString() << "' '" << path.toStdString() << "'";
}

} // namespace kvtest
