#pragma once

// The OpenAccess kit as the plug-in sees it: our stand-in (standin/oakit), or
// an installed kit when the project is configured with KV_OAKIT_DIR, whose
// headers a generated header includes. Both declare the kit in namespace oa.
#ifdef KV_OAKIT_INSTALLED_HEADER
#include KV_OAKIT_INSTALLED_HEADER
#else
#include "oakit.h"
#endif

using namespace oa;
