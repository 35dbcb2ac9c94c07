// The environment set before the interpreter starts, for application
// directories with and without a Python framework.
#include "interpreter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace pyscript;

namespace {

// One line for each setting, in the order returned, so a comparison also catches a changed order
// or an extra setting.
QString settingsText(const std::vector<EnvironmentSetting>& settings)
{
    QStringList lines;
    for (const EnvironmentSetting& setting : settings)
        lines << QString::fromUtf8(setting.name + '=' + setting.value);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(InterpreterEnvironment, FollowsTheBundleAndThePythonPath)
{
    QTemporaryDir bundle, bare;
    ASSERT_TRUE(bundle.isValid() && bare.isValid());
    ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("Frameworks/Python.framework/Versions/3.14")));
    // The expected paths are built from the canonical path, with symbolic links resolved, although
    // the cases pass bundle.path() as it is. On macOS the temporary directory often lies behind
    // such a link, and the plain path would then not match.
    const QString framework = QDir(bundle.path() + QStringLiteral("/Frameworks/Python.framework")).canonicalPath();
    const QString home = framework + QStringLiteral("/Versions/3.14");

    struct Case {
        const char* name;
        QString appDir;
        QByteArray pythonPath;
        QString expected;
    };
    // Without a framework an existing PYTHONPATH is left alone. In the last row "/x:" plus a
    // folder below the framework already names it, so no PYTHONPATH setting is returned and
    // PYTHONHOME is still set.
    const Case cases[] = {
        {"no framework", bare.path(), "/a:/b", QStringLiteral("PYTHONDONTWRITEBYTECODE=1")},
        {"framework, PYTHONPATH unset", bundle.path(), "",
         QStringLiteral("PYTHONDONTWRITEBYTECODE=1\nPYTHONHOME=%1\nPYTHONPATH=%2").arg(home, framework)},
        {"framework before /a:/b", bundle.path(), "/a:/b",
         QStringLiteral("PYTHONDONTWRITEBYTECODE=1\nPYTHONHOME=%1\nPYTHONPATH=%2:/a:/b").arg(home, framework)},
        {"framework already named", bundle.path(), ("/x:" + framework + "/lib").toUtf8(),
         QStringLiteral("PYTHONDONTWRITEBYTECODE=1\nPYTHONHOME=%1").arg(home)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingsText(interpreterEnvironment(c.appDir, c.pythonPath)), c.expected);
    }
}
