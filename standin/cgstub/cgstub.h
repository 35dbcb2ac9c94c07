/* Stand-in for the few CoreFoundation and CoreGraphics calls that cspacefix
 * and its test client use, with the same names and calling rules: reference
 * counted objects (create and copy give one reference), data objects compared
 * by content, a mutable dictionary driven by its callbacks, data providers and
 * colour spaces made from ICC profile data. Counters of live objects let tests
 * prove that references balance. */
#ifndef CGSTUB_H
#define CGSTUB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CGSTUB_EXPORT __attribute__((visibility("default")))

typedef const void* CFTypeRef;
typedef unsigned long CFTypeID;
typedef long CFIndex;
typedef unsigned long CFHashCode;
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFData* CFDataRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGColorSpace* CGColorSpaceRef;

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFTypeRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

CGSTUB_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;
CGSTUB_EXPORT extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
CGSTUB_EXPORT extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CGSTUB_EXPORT CFTypeID CFGetTypeID(CFTypeRef object);
CGSTUB_EXPORT CFTypeRef CFRetain(CFTypeRef object);
CGSTUB_EXPORT void CFRelease(CFTypeRef object);
CGSTUB_EXPORT CFIndex CFGetRetainCount(CFTypeRef object);
CGSTUB_EXPORT Boolean CFEqual(CFTypeRef object1, CFTypeRef object2);
CGSTUB_EXPORT CFHashCode CFHash(CFTypeRef object);

CGSTUB_EXPORT CFTypeID CFDataGetTypeID(void);
CGSTUB_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CGSTUB_EXPORT CFDataRef CFDataCreateCopy(CFAllocatorRef allocator, CFDataRef data);
CGSTUB_EXPORT CFIndex CFDataGetLength(CFDataRef data);
CGSTUB_EXPORT const UInt8* CFDataGetBytePtr(CFDataRef data);

CGSTUB_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                              const CFDictionaryKeyCallBacks* keyCallBacks,
                                                              const CFDictionaryValueCallBacks* valueCallBacks);
CGSTUB_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
CGSTUB_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
CGSTUB_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

CGSTUB_EXPORT CFTypeID CGDataProviderGetTypeID(void);
CGSTUB_EXPORT CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);
CGSTUB_EXPORT void CGDataProviderRelease(CGDataProviderRef provider);

CGSTUB_EXPORT CFTypeID CGColorSpaceGetTypeID(void);
/* NULL unless the bytes (a data object, or a provider's data) look like an ICC
 * profile: at least a 128-byte header whose size field matches the length and
 * whose signature at offset 36 is "acsp". */
CGSTUB_EXPORT CGColorSpaceRef CGColorSpaceCreateWithICCData(CFTypeRef data);
CGSTUB_EXPORT CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
CGSTUB_EXPORT void CGColorSpaceRelease(CGColorSpaceRef space);

/* Stand-in only. */
typedef struct {
    long liveData;
    long liveDictionaries;
    long liveProviders;
    long liveColorSpaces;
    long dictionariesCreated;
    long colorSpacesCreated;
} CgstubCounters;
CGSTUB_EXPORT CgstubCounters cgstubCounters(void);
/* A number given to each object at creation, never reused: tells objects apart
 * even when one is freed and another takes its address. */
CGSTUB_EXPORT unsigned long cgstubSerial(CFTypeRef object);

#ifdef __cplusplus
}
#endif

#endif
