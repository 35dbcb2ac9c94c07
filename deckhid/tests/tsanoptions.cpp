// Debian's Qt is not built with ThreadSanitizer: its locks are futexes the
// sanitizer cannot see, so memory that Qt allocates on the device thread and
// frees on Korvane's thread after a queued signal would look like a race.
// Calls into the sanitizer's interceptors from such libraries are therefore
// not checked; everything compiled here, locks included, still is.
extern "C" const char* __tsan_default_options()
{
    return KV_TSAN_OPTIONS;
}
