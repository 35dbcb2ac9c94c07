#pragma once

// Every Korvane interface identifier is the vendor prefix, "Korvane.", the
// interface name, "/" and the interface version, e.g.
// KORVANE_IID("oaPlugInCore/1.8"). Korvane matches identifiers exactly, so the
// prefix is defined here once for all plug-ins.
#define KORVANE_IID_VENDOR "org.kvplugins."
#define KORVANE_IID_PREFIX KORVANE_IID_VENDOR "Korvane."
#define KORVANE_IID(nameAndVersion) KORVANE_IID_PREFIX nameAndVersion
