#pragma once

// The number of blocks from the global operator new that are not yet freed.
// This test program replaces the global operator new and delete to keep it.
long liveAllocations();
