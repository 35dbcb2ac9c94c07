// Debian's Qt and ngspice are not built with ThreadSanitizer: Qt's string
// reference counts and the engine's own thread are invisible to it, so calls
// from those libraries are not checked. Everything compiled here, the engine
// monitor's locks included, still is.
extern "C" const char* __tsan_default_options()
{
    return KV_TSAN_OPTIONS;
}
