// main() of the test programs: Qt needs an application object for events,
// timers and plug-in loading; GUI tests need a QApplication (offscreen).
#include "testenvironment.h"

#include <gtest/gtest.h>

#ifdef KV_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    kvtest::initTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
