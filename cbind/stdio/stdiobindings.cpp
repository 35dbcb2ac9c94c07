/*
 * Wraps C stream functions so that a macro can hold a FILE* as an untyped pointer. openFile enters
 * each stream in a shared StreamTable, closeFile takes it through beginClose, and the other
 * functions given a stream ask stream() whether it is still usable. A null or closed stream gives
 * a fallback result instead of reaching the C library.
 */
#include "stdiobindings.h"

#include "kvbind.h"
#include "streamtable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

StreamTable& streams()
{
    static StreamTable table;
    return table;
}

// The stream behind a macro's pointer, or null when it is null or already
// closed through the bindings (errno then says so, as the C library would).
std::FILE* stream(void* pointer)
{
    auto* f = static_cast<std::FILE*>(pointer);
    if (f && !streams().usable(f)) {
        errno = EBADF;
        return nullptr;
    }
    return f;
}

void* openFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    std::FILE* f = std::fopen(path, mode);
    if (f)
        streams().opened(f);
    return f;
}

int closeFile(void* pointer)
{
    auto* f = static_cast<std::FILE*>(pointer);
    if (!f)
        return -1;
    // Marks the close before fclose runs: once a stream is freed, the C library may give its
    // address to a new fopen, and a late mark could then hit that stream.
    if (!streams().beginClose(f)) {
        errno = EBADF;
        return -1;
    }
    return std::fclose(f);
}

int putText(const char* text, void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::fputs(text ? text : "", f) : -1;
}

// The line "fgets" last read on this thread; its text stays valid until the
// thread's next "fgets".
thread_local std::vector<char> stdioLine;

const char* emptyLine()
{
    // Swapping with an empty vector releases the buffer, which clear() would keep. Text from the
    // thread's previous fgets is invalid from here on.
    std::vector<char>().swap(stdioLine);
    return "";
}

const char* getLine(void* pointer, int size)
{
    // Requests below 2 leave no room for a byte; they get the default size.
    constexpr int defaultSize = 256;
    constexpr int maxSize = 1 << 20;
    std::FILE* f = stream(pointer);
    if (!f)
        return emptyLine();
    // The capacity includes the terminating null: size 1 becomes 256, size 2 reads one byte, and
    // 5000000 is cut to 1048576.
    const int capacity = size < 2 ? defaultSize : std::min(size, maxSize);
    stdioLine.resize(std::size_t(capacity));
    // End of file and read errors give an empty text, not null; a blank line still arrives as its
    // newline.
    if (!std::fgets(stdioLine.data(), capacity, f))
        return emptyLine();
    return stdioLine.data();
}

int readItems(void* buffer, int size, int count, void* pointer)
{
    // A negative int would turn into a huge std::size_t, so such sizes are refused before the
    // casts.
    if (count <= 0 || size <= 0 || !buffer || !pointer)
        return 0;
    std::FILE* f = stream(pointer);
    return f ? int(std::fread(buffer, std::size_t(size), std::size_t(count), f)) : 0;
}

int writeItems(const void* data, int size, int count, void* pointer)
{
    if (count <= 0 || size <= 0 || !data || !pointer)
        return 0;
    std::FILE* f = stream(pointer);
    return f ? int(std::fwrite(data, std::size_t(size), std::size_t(count), f)) : 0;
}

int getChar(void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::fgetc(f) : -1;
}

int putChar(int c, void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::fputc(c, f) : -1;
}

// An unusable stream counts as ended, so a loop that reads until feof stops.
int atEnd(void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::feof(f) : 1;
}

int hasError(void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::ferror(f) : 1;
}

// A null stream would flush every stream: refused.
int flush(void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::fflush(f) : -1;
}

void rewindFile(void* pointer)
{
    if (std::FILE* f = stream(pointer))
        std::rewind(f);
}

int seek(void* pointer, long long offset, int origin)
{
    // Where long is narrower than long long the cast below could lose high bits, so such a
    // platform does not build.
    static_assert(sizeof(long) == sizeof(long long), "fseek needs 64-bit offsets");
    std::FILE* f = stream(pointer);
    return f ? std::fseek(f, long(offset), origin) : -1;
}

long long tell(void* pointer)
{
    std::FILE* f = stream(pointer);
    return f ? std::ftell(f) : -1;
}

int putLine(const char* text)
{
    // puts adds a newline, so a null text prints an empty line.
    return std::puts(text ? text : "");
}

} // namespace

void kvbind_module_body_Stdio(kvbind::module& m)
{
    // A macro's FILE* is an untyped pointer.
    m.constant("FILE", "void")
        .constant("EOF", EOF)
        .constant("NULL", "0")
        .constant("SEEK_SET", SEEK_SET)
        .constant("SEEK_CUR", SEEK_CUR)
        .constant("SEEK_END", SEEK_END);

    m.function("fopen", &openFile)
        .function("fclose", &closeFile)
        .function("fputs", &putText)
        .function("fgets", &getLine)
        .function("fread", &readItems)
        .function("fwrite", &writeItems)
        .function("fgetc", &getChar)
        .function("fputc", &putChar)
        .function("feof", &atEnd)
        .function("ferror", &hasError)
        .function("fflush", &flush)
        .function("rewind", &rewindFile)
        .function("fseek", &seek)
        .function("ftell", &tell)
        .function("puts", &putLine);
}
