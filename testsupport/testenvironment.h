#pragma once

namespace kvtest {

// Sets what every test relies on, unless the environment already sets it:
// LC_ALL=C, TZ=UTC, QT_QPA_PLATFORM=offscreen, KV_SOURCE_DIR, KVHOST_BIN and
// KVHOST_PLUGIN_PATH (the kvhost program and plug-ins of this build). Call it
// before creating the Qt application object.
void initTestEnvironment();

} // namespace kvtest
