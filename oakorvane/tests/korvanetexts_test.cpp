// The rules both OpenAccess plug-ins share; the plug-ins' own tests cover the
// texts through their readers and writers.
#include "korvanetexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The extreme coordinates: their distance is 4294967295, about twice what an int holds, so a side
// computed in 32-bit signed arithmetic would overflow.
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
constexpr qint32 kMax = std::numeric_limits<qint32>::max();

} // namespace

// The row from -1 to kMax - 1 marks the border: its distance is exactly kMax and must come back
// uncapped, while wider rows must stop at that same value.
TEST(KorvaneText, BoxSidesAreAtLeastOneAndNeverOverflow)
{
    const struct {
        const char* what;
        qint32 from, to;
        int side;
    } cases[] = {
        {"an ordinary side", 10, 25, 15},
        {"a side of one", 3, 4, 1},
        {"an empty side", 7, 7, 1},
        {"reversed edges", 9, 2, 1},
        {"the widest side an int holds", -1, kMax - 1, kMax},
        {"wider than an int holds", -2000000000, 2000000000, kMax},
        {"the whole coordinate range", kMin, kMax, kMax},
        {"reversed over the whole range", kMax, kMin, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorvaneText::boxSide(c.from, c.to), c.side) << c.what;
}

// 0xfffffff0 would be -16 as a signed number and so pass as below 256; the unsigned comparison
// rejects it. The limit -1 needs its own test for being positive, since converted to unsigned it
// would admit 5.
TEST(KorvaneText, LayersBeyondKorvanesLimitArriveAsZero)
{
    const struct {
        const char* what;
        quint32 number;
        int limit;
        int layer;
    } cases[] = {
        {"within the limit", 5, 256, 5},
        {"just below the limit", 255, 256, 255},
        {"at the limit", 256, 256, 0},
        {"a number read as negative", 0xfffffff0u, 256, 0},
        {"no limit set", 5, 0, 0},
        {"a negative limit", 5, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorvaneText::clampLayer(c.number, c.limit), c.layer) << c.what;
}

TEST(KorvaneText, PortTypesFollowSignalAndTerminalType)
{
    // Clock is tested beside Signal because both count as digital for a plain input or output, yet
    // a bidirectional clock has no name and must give an empty text.
    enum : unsigned { Signal = 0, Power = 1, Ground = 2, Clock = 3, Analog = 7 };
    enum : unsigned { Input = 0, Output = 1, InputOutput = 2 };
    const struct {
        unsigned signal, term;
        const char* type;
    } cases[] = {
        {Power, Input, "power"},          {Ground, Output, "ground"},         {Analog, Input, "analogIn"},
        {Analog, Output, "analogOut"},    {Analog, InputOutput, "analog"},    {Signal, Input, "digitalIn"},
        {Clock, Output, "digitalOut"},    {Signal, InputOutput, "digitalInOut"}, {Clock, InputOutput, ""},
    };
    // A failing row is identified by its two numbers, for example 3/2 for the bidirectional clock.
    for (const auto& c : cases)
        EXPECT_EQ(KorvaneText::portType(c.signal, c.term).toStdString(), c.type) << c.signal << '/' << c.term;
}
