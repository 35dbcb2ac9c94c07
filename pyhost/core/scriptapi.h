#pragma once

// Korvane's script-API table: 1701 function pointers handed in by setApi. The
// plug-in only reads it; every member of a Tessark class looks its slot up at
// the moment of the call, so a table replaced later takes effect at once.

namespace pyscript {

using SlotFunction = void (*)();
using Deleter = void (*)(void*);

// Stores the table pointer (no copy, no check); a later call replaces it.
void setApi(const void* table);
// The stored table pointer, null before setApi.
const void* api();

// The function in `slot`, about to be called. Throws std::runtime_error (a
// RuntimeError in the script) when no table is set or the slot is empty,
// instead of calling through a null pointer, and when the calling thread may
// not call Korvane now (a script thread after its run, scriptthreads.h).
SlotFunction slotFunction(int slot);

template <class Fn>
Fn slotAs(int slot)
{
    return reinterpret_cast<Fn>(slotFunction(slot));
}

// The deleter in `slot` (may be null: objects are then never freed). Throws
// like slotFunction when no table is set.
Deleter deleterIn(int slot);

// The slot whose entry is `function`, or -1; for diagnostics and the surface probe.
int slotOf(const void* function);

} // namespace pyscript
