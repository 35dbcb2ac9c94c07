#include "icccolorspacecache.h"

#ifdef __APPLE__
#include <os/lock.h>
#else
#include <pthread.h>
#endif

namespace cspacefix {

namespace {

// One lock around the dictionary: its creation, lookups and insertions.
#ifdef __APPLE__
os_unfair_lock iccColorSpacesLock = OS_UNFAIR_LOCK_INIT;
void lockCache() { os_unfair_lock_lock(&iccColorSpacesLock); }
void unlockCache() { os_unfair_lock_unlock(&iccColorSpacesLock); }
#else
pthread_mutex_t iccColorSpacesLock = PTHREAD_MUTEX_INITIALIZER;
void lockCache() { pthread_mutex_lock(&iccColorSpacesLock); }
void unlockCache() { pthread_mutex_unlock(&iccColorSpacesLock); }
#endif

// Profile bytes (immutable copies, compared by content) to colour spaces.
// Created on first use; entries are never removed.
CFMutableDictionaryRef iccColorSpaces = nullptr;

} // namespace

CGColorSpaceRef keepIccColorSpace(CFTypeRef data, CreateColorSpace create)
{
    CGColorSpaceRef created = create(data);
    if (!data || !created)
        return created;
    if (CFGetTypeID(data) != CFDataGetTypeID())
        return created; // a data provider: its bytes are not ours to key on
    CFDataRef key = CFDataCreateCopy(kCFAllocatorDefault, static_cast<CFDataRef>(data));
    if (!key)
        return created;

    CGColorSpaceRef result = created;
    lockCache();
    if (!iccColorSpaces)
        iccColorSpaces = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks);
    if (iccColorSpaces) {
        const void* cached = CFDictionaryGetValue(iccColorSpaces, key);
        if (cached) {
            result = static_cast<CGColorSpaceRef>(const_cast<void*>(CFRetain(cached)));
            CGColorSpaceRelease(created);
        } else {
            CFDictionarySetValue(iccColorSpaces, key, created); // retains both
        }
    }
    unlockCache();
    CFRelease(key);
    return result;
}

} // namespace cspacefix
