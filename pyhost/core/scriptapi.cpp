/*
 * Keeps one pointer, the table last given to setApi, and turns slot numbers into function pointers
 * read from it at each request. slotFunction guards a call in three steps: the thread check, the
 * table check in table(), then the check for an empty entry. deleterIn makes only the table check,
 * and slotOf searches the other way without throwing. Slot numbers index the table directly, so
 * callers must keep them from 0 to kApiSlotCount - 1.
 */
#include "scriptapi.h"

#include "classtable.h"
#include "scriptthreads.h"

#include <stdexcept>
#include <string>

namespace pyscript {

namespace {

const void* g_layoutApi = nullptr;

const SlotFunction* table()
{
    if (!g_layoutApi)
        throw std::runtime_error("Korvane's script API is not available: no table has been handed to the plug-in");
    return static_cast<const SlotFunction*>(g_layoutApi);
}

} // namespace

void setApi(const void* table)
{
    g_layoutApi = table;
}

const void* api()
{
    return g_layoutApi;
}

SlotFunction slotFunction(int slot)
{
    // Tested before the table is read, so a refused thread gets this message even when no table is
    // set.
    if (!threadMayCallKorvane())
        throw std::runtime_error("Korvane cannot be called from this thread: the script run that started it has ended");
    const SlotFunction function = table()[slot];
    if (!function)
        throw std::runtime_error("Korvane's script API has no function in slot " + std::to_string(slot));
    return function;
}

Deleter deleterIn(int slot)
{
    return reinterpret_cast<Deleter>(table()[slot]);
}

int slotOf(const void* function)
{
    if (!g_layoutApi || !function)
        return -1;
    const SlotFunction* slots = static_cast<const SlotFunction*>(g_layoutApi);
    // A function entered in several slots gives the lowest of them.
    for (int slot = 0; slot < kApiSlotCount; ++slot)
        if (reinterpret_cast<const void*>(slots[slot]) == function)
            return slot;
    return -1;
}

} // namespace pyscript
