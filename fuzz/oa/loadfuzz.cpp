// libFuzzer target: any bytes as a database file; load, decode, query, dump.

#include "exercise.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    oatest::exerciseDatabase(image);
    return 0;
}
