/*
 * Gives the test process a fixed locale and time zone, then fills in the remaining variables
 * wherever they are unset or empty, so a value given from outside wins for those.
 */
#include "testenvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <clocale>
#include <ctime>

namespace kvtest {

namespace {

void setDefault(const char* name, const char* value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

void initTestEnvironment()
{
    // Forced, not defaulted: expected texts are written for these.
    qputenv("LC_ALL", "C");
    qputenv("TZ", "UTC");
    std::setlocale(LC_ALL, "C");
    // Makes the C library take up the TZ value set above.
    tzset();
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("KV_SOURCE_DIR", KV_DEFAULT_SOURCE_DIR);
    setDefault("KVHOST_BIN", KV_BUILD_DIR "/bin/kvhost");
    setDefault("KVHOST_PLUGIN_PATH", KV_BUILD_DIR "/plugins");
}

} // namespace kvtest
