// A program that makes colour spaces the way Korvane's process does, by
// calling CGColorSpaceCreateWithICCData by name, and prints what it saw as
// "key value" lines. Run as is, it reaches the stand-in CoreGraphics; run with
// the cache preloaded, it reaches the cache first.
#include "cgstub.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A plausible ICC profile: size field, "acsp" signature, then `seed`-dependent bytes.
std::vector<UInt8> profileBytes(std::size_t size, unsigned seed)
{
    // `size` must be at least 40, since the signature fills bytes 36 to 39. The pattern is written
    // first and then partly overwritten by the header fields.
    std::vector<UInt8> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<UInt8>((i * 31 + seed * 7) & 0xff);
    // The size goes in with its highest byte first: 560 is 0x230 and becomes 00 00 02 30.
    bytes[0] = static_cast<UInt8>(size >> 24);
    bytes[1] = static_cast<UInt8>(size >> 16);
    bytes[2] = static_cast<UInt8>(size >> 8);
    bytes[3] = static_cast<UInt8>(size);
    std::memcpy(bytes.data() + 36, "acsp", 4);
    return bytes;
}

// The caller owns the returned object and releases it with CFRelease.
CFDataRef dataOf(const std::vector<UInt8>& bytes)
{
    return CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

void print(const char* key, bool value)
{
    std::printf("%s %s\n", key, value ? "yes" : "no");
}

// Arguments need the exact type: a size_t converts equally well to bool and long, and the call
// would be ambiguous.
void print(const char* key, long value)
{
    std::printf("%s %ld\n", key, value);
}

// Called last in a scenario, after the client has released its own objects, so the live counts
// show what something else still holds.
void printCounters()
{
    const CgstubCounters counters = cgstubCounters();
    print("live-color-spaces", counters.liveColorSpaces);
    print("live-data", counters.liveData);
    print("live-dictionaries", counters.liveDictionaries);
    print("live-providers", counters.liveProviders);
    print("color-spaces-created", counters.colorSpacesCreated);
    print("dictionaries-created", counters.dictionariesCreated);
}

// Makes colour spaces a to f one after another and prints which of them are the same object. Each
// question has its own key, which the test looks up by name.
void sharing()
{
    const std::vector<UInt8> profile = profileBytes(560, 1);
    CFDataRef first = dataOf(profile);
    CFDataRef second = dataOf(profile);
    CGColorSpaceRef a = CGColorSpaceCreateWithICCData(first);
    CGColorSpaceRef b = CGColorSpaceCreateWithICCData(second);
    print("equal-bytes-same-object", a && b && cgstubSerial(a) == cgstubSerial(b));
    // Taken before the releases: without the cache they free the object, and its serial can no
    // longer be read.
    const unsigned long firstSerial = a ? cgstubSerial(a) : 0;
    CGColorSpaceRelease(a);
    CGColorSpaceRelease(b);
    CFRelease(first);
    CFRelease(second);

    // By now the client has released both colour spaces and both data objects, so only a cache can
    // still know the first one.
    CFDataRef third = dataOf(profile);
    CGColorSpaceRef c = CGColorSpaceCreateWithICCData(third);
    print("same-object-after-release", c && cgstubSerial(c) == firstSerial);

    std::vector<UInt8> changed = profile;
    // Changing the last byte leaves the size field and signature intact, so the profile is still
    // accepted and differs only in content.
    changed.back() ^= 1;
    CFDataRef fourth = dataOf(changed);
    CGColorSpaceRef d = CGColorSpaceCreateWithICCData(fourth);
    print("one-byte-differs-same-object", c && d && cgstubSerial(c) == cgstubSerial(d));

    // The provider wraps bytes that have been seen before, yet e and f are expected to differ,
    // because only data objects serve as keys.
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(third);
    CGColorSpaceRef e = CGColorSpaceCreateWithICCData(provider);
    CGColorSpaceRef f = CGColorSpaceCreateWithICCData(provider);
    print("provider-same-object", e && f && cgstubSerial(e) == cgstubSerial(f));

    print("null-data-gives-null", CGColorSpaceCreateWithICCData(nullptr) == nullptr);
    std::vector<UInt8> notAProfile = profile;
    // Without its signature the profile is rejected, which must give null with the cache as well.
    std::memcpy(notAProfile.data() + 36, "xxxx", 4);
    CFDataRef rejected = dataOf(notAProfile);
    print("rejected-bytes-give-null", CGColorSpaceCreateWithICCData(rejected) == nullptr);

    for (CGColorSpaceRef space : {c, d, e, f})
        CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    for (CFDataRef data : {third, fourth, rejected})
        CFRelease(data);
    printCounters();
}

// Lets 16 threads race for the first call with equal bytes, each through its own data object, to
// test the creation of the dictionary and the first insertion.
void firstCallsTogether()
{
    constexpr int kThreads = 16;
    const std::vector<UInt8> profile = profileBytes(1024, 2);
    std::atomic<int> waiting{kThreads};
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<CGColorSpaceRef> spaces(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            CFDataRef data = dataOf(profile);
            // The counter starts at 16 and each thread takes one off, so the loop below ends for
            // all of them once the last has its data ready.
            --waiting;
            while (waiting.load() > 0) {
            } // every thread makes its first call at once
            spaces[i] = CGColorSpaceCreateWithICCData(data);
            CFRelease(data);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<unsigned long> distinct;
    // A null result is recorded as 0 and not passed to cgstubSerial().
    for (CGColorSpaceRef space : spaces)
        distinct.insert(space ? cgstubSerial(space) : 0);
    print("distinct-objects", static_cast<long>(distinct.size()));
    for (CGColorSpaceRef space : spaces)
        CGColorSpaceRelease(space);
    printCounters();
}

} // namespace

// The exit code tells only whether a known scenario ran: 0 even if the answers are unexpected, 2
// for a missing or unknown name. Judging the printed values is left to the reader of the output.
int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "sharing")
        sharing();
    else if (scenario == "threads")
        firstCallsTogether();
    else {
        std::fprintf(stderr, "usage: iccclient sharing|threads\n");
        return 2;
    }
    return 0;
}
