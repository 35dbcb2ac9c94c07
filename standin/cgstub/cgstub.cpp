/*
 * Implements the calls on heap objects that share the base StubObject, which holds the type,
 * serial number and reference count. Functions that receive an untyped handle reach the object
 * through object() or typed(), which abort the process on NULL, a wrong magic value or a wrong
 * type. After creation only CFRetain and CFRelease change the count; at zero the object is
 * deleted, and its destructor releases what it holds in turn. Constructors and destructors also
 * keep the global counters that cgstubCounters() reports.
 */
#include "cgstub.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The values must differ from each other, because typed() and liveCounter() tell the classes apart
// by them alone.
enum TypeId : CFTypeID { kDataType = 20, kDictionaryType = 18, kProviderType = 301, kColorSpaceType = 302 };

constexpr std::uint32_t kAlive = 0x43464f42;    // "CFOB"
constexpr std::uint32_t kDestroyed = 0xdeadcf00;

std::atomic<long> liveData{0}, liveDictionaries{0}, liveProviders{0}, liveColorSpaces{0};
// These totals never go down, so they reveal an object that was created and freed between two
// readings, which the live counts would miss.
std::atomic<long> dictionariesCreated{0}, colorSpacesCreated{0};
std::atomic<unsigned long> nextSerial{1};

// A new type needs its own case here, or it would be counted as a colour space.
std::atomic<long>& liveCounter(CFTypeID type)
{
    switch (type) {
    case kDataType: return liveData;
    case kDictionaryType: return liveDictionaries;
    case kProviderType: return liveProviders;
    default: return liveColorSpaces;
    }
}

[[noreturn]] void misuse(const char* what)
{
    std::fprintf(stderr, "cgstub: %s\n", what);
    std::abort();
}

} // namespace

// CFRelease deletes through this base, so the destructor must be virtual for the derived members
// and held references to be let go. The count starts at 1, the creator's own reference.
struct StubObject {
    explicit StubObject(CFTypeID type) : type(type) { ++liveCounter(type); }
    virtual ~StubObject()
    {
        magic = kDestroyed;
        // Runs after the derived destructor, so references held by the object have already been
        // released when its counter drops.
        --liveCounter(type);
    }
    std::uint32_t magic = kAlive;
    const CFTypeID type;
    const unsigned long serial = nextSerial++;
    // Mutable because handles point to const objects, yet retaining one must change its count.
    mutable std::atomic<long> references{1};
};

// The bytes never change after construction, so a pointer from CFDataGetBytePtr stays valid while
// the object lives.
struct __CFData : StubObject {
    explicit __CFData(std::vector<UInt8> bytes) : StubObject(kDataType), bytes(std::move(bytes)) {}
    const std::vector<UInt8> bytes;
};

// The callback tables are copied, so the caller's structs need not outlive the call. A NULL table
// becomes one with no callbacks: nothing is retained or released, and keys are compared by
// address.
struct __CFDictionary : StubObject {
    __CFDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values)
        : StubObject(kDictionaryType), keys(keys ? *keys : CFDictionaryKeyCallBacks{}),
          values(values ? *values : CFDictionaryValueCallBacks{})
    {
        ++dictionariesCreated;
    }
    ~__CFDictionary() override
    {
        // Gives back the one reference to each key and value that CFDictionarySetValue took
        // through the same callbacks.
        for (auto& [key, value] : entries) {
            if (keys.release)
                keys.release(kCFAllocatorDefault, key);
            if (values.release)
                values.release(kCFAllocatorDefault, value);
        }
    }
    bool sameKey(const void* a, const void* b) const { return keys.equal ? keys.equal(a, b) : a == b; }

    const CFDictionaryKeyCallBacks keys;
    const CFDictionaryValueCallBacks values;
    std::vector<std::pair<const void*, const void*>> entries;
};

// Holds a reference to its data, so the caller may release its own once the provider exists.
struct CGDataProvider : StubObject {
    explicit CGDataProvider(CFDataRef data) : StubObject(kProviderType), data(data) { CFRetain(data); }
    ~CGDataProvider() override { CFRelease(data); }
    const CFDataRef data;
};

// Owns a copy of the profile bytes and keeps no reference to the data or provider they came from.
struct CGColorSpace : StubObject {
    explicit CGColorSpace(std::vector<UInt8> profile) : StubObject(kColorSpaceType), profile(std::move(profile))
    {
        ++colorSpacesCreated;
    }
    const std::vector<UInt8> profile;
};

namespace {

const StubObject* object(CFTypeRef ref)
{
    // The cast from void* needs StubObject to stay the first base of every object type, so that
    // both pointers have the same address.
    const auto* o = static_cast<const StubObject*>(ref);
    if (!o)
        misuse("NULL object");
    if (o->magic != kAlive)
        misuse("use of a released object");
    return o;
}

// The type check is what makes the downcast valid; T must be the class that belongs to the id
// passed in.
template <typename T>
const T* typed(CFTypeRef ref, CFTypeID type)
{
    const StubObject* o = object(ref);
    if (o->type != type)
        misuse("object of the wrong type");
    return static_cast<const T*>(o);
}

const void* retainCallBack(CFAllocatorRef, const void* value)
{
    return CFRetain(value);
}

void releaseCallBack(CFAllocatorRef, const void* value)
{
    CFRelease(value);
}

Boolean equalCallBack(const void* a, const void* b)
{
    return CFEqual(a, b);
}

CFHashCode hashCallBack(const void* value)
{
    return CFHash(value);
}

bool plausibleProfile(const std::vector<UInt8>& bytes)
{
    // Must come first, since the checks below read up to byte 39.
    if (bytes.size() < 128)
        return false;
    // The size is stored with its high byte first: 00 00 02 30 gives 2 * 256 + 48 = 560, and the
    // data must then be exactly 560 bytes long.
    const std::uint32_t declared = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                   (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    return declared == bytes.size() && std::memcmp(bytes.data() + 36, "acsp", 4) == 0;
}

} // namespace

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, retainCallBack, releaseCallBack, nullptr,
                                                                equalCallBack, hashCallBack};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, retainCallBack, releaseCallBack, nullptr,
                                                                    equalCallBack};

CFTypeID CFGetTypeID(CFTypeRef ref)
{
    return object(ref)->type;
}

CFTypeRef CFRetain(CFTypeRef ref)
{
    ++object(ref)->references;
    return ref;
}

void CFRelease(CFTypeRef ref)
{
    // The result of the atomic decrement is used rather than a second read, so with several
    // threads releasing, only one of them sees 0 and deletes.
    const long left = --object(ref)->references;
    if (left < 0)
        misuse("over-release");
    if (left == 0)
        delete object(ref);
}

CFIndex CFGetRetainCount(CFTypeRef ref)
{
    return object(ref)->references;
}

// Distinct objects are equal only if both are data with the same bytes; dictionaries, providers
// and colour spaces are equal only to themselves.
Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return true;
    if (CFGetTypeID(a) != kDataType || CFGetTypeID(b) != kDataType)
        return false;
    return typed<__CFData>(a, kDataType)->bytes == typed<__CFData>(b, kDataType)->bytes;
}

// Must agree with CFEqual: data is hashed by content so that equal data gives equal hashes,
// everything else by address. The multiplication is unsigned and wraps around.
CFHashCode CFHash(CFTypeRef ref)
{
    if (CFGetTypeID(ref) != kDataType)
        return reinterpret_cast<CFHashCode>(ref);
    CFHashCode hash = 1469598103934665603UL; // FNV-1a over the bytes
    for (UInt8 byte : typed<__CFData>(ref, kDataType)->bytes)
        hash = (hash ^ byte) * 1099511628211UL;
    return hash;
}

CFTypeID CFDataGetTypeID(void)
{
    return kDataType;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    // Zero length is allowed even with a NULL pointer and gives an empty object.
    if (length < 0 || (length > 0 && !bytes))
        return nullptr;
    return new __CFData(std::vector<UInt8>(bytes, bytes + length));
}

// Makes a separate object with its own serial and count, even though CFEqual finds it equal to the
// source.
CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef data)
{
    return new __CFData(typed<__CFData>(data, kDataType)->bytes);
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return static_cast<CFIndex>(typed<__CFData>(data, kDataType)->bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    return typed<__CFData>(data, kDataType)->bytes.data();
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    // Apart from this check the capacity is ignored; the dictionary grows as needed.
    if (capacity < 0)
        return nullptr;
    return new __CFDictionary(keyCallBacks, valueCallBacks);
}

// The value comes back without a new reference, so a caller that keeps it beyond the dictionary's
// hold must retain it. NULL means either no such key or a stored NULL.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    const auto* d = typed<__CFDictionary>(dictionary, kDictionaryType);
    for (const auto& [existing, value] : d->entries) {
        if (d->sameKey(existing, key))
            return value;
    }
    return nullptr;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
    auto* d = const_cast<__CFDictionary*>(typed<__CFDictionary>(dictionary, kDictionaryType));
    // Retain before releasing the old value: if the same object is set again and the dictionary
    // holds its last reference, the count goes 1, 2, 1 instead of reaching 0 and deleting it.
    if (d->values.retain)
        value = d->values.retain(kCFAllocatorDefault, value);
    for (auto& entry : d->entries) {
        if (d->sameKey(entry.first, key)) {
            if (d->values.release)
                d->values.release(kCFAllocatorDefault, entry.second);
            // The stored key stays, so the key passed in is not retained when a value is replaced.
            entry.second = value;
            return;
        }
    }
    if (d->keys.retain)
        key = d->keys.retain(kCFAllocatorDefault, key);
    d->entries.emplace_back(key, value);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    return static_cast<CFIndex>(typed<__CFDictionary>(dictionary, kDictionaryType)->entries.size());
}

CFTypeID CGDataProviderGetTypeID(void)
{
    return kProviderType;
}

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data)
{
    return data ? new CGDataProvider(data) : nullptr;
}

// Accepts NULL, on which CFRelease aborts.
void CGDataProviderRelease(CGDataProviderRef provider)
{
    if (provider)
        CFRelease(provider);
}

CFTypeID CGColorSpaceGetTypeID(void)
{
    return kColorSpaceType;
}

// Takes data directly or through a provider; another object type gives NULL rather than an abort.
CGColorSpaceRef CGColorSpaceCreateWithICCData(CFTypeRef data)
{
    if (!data)
        return nullptr;
    CFDataRef bytes = nullptr;
    if (CFGetTypeID(data) == kDataType)
        bytes = static_cast<CFDataRef>(data);
    else if (CFGetTypeID(data) == kProviderType)
        bytes = typed<CGDataProvider>(data, kProviderType)->data;
    else
        return nullptr;
    const std::vector<UInt8>& profile = typed<__CFData>(bytes, kDataType)->bytes;
    return plausibleProfile(profile) ? new CGColorSpace(profile) : nullptr;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
    if (space)
        CFRetain(space);
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    if (space)
        CFRelease(space);
}

CgstubCounters cgstubCounters(void)
{
    // Each counter is read on its own, so the figures fit together only while no other thread
    // creates or releases objects. The order must follow the struct's fields.
    return CgstubCounters{liveData, liveDictionaries, liveProviders, liveColorSpaces, dictionariesCreated,
                          colorSpacesCreated};
}

unsigned long cgstubSerial(CFTypeRef ref)
{
    return object(ref)->serial;
}

} // extern "C"
