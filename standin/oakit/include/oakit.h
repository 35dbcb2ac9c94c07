#pragma once

// The OpenAccess kit stand-in, all of it.
#include "oakit_base.h"
#include "oakit_connectivity.h"
#include "oakit_design.h"
#include "oakit_dm.h"
#include "oakit_figures.h"
#include "oakit_info.h"
#include "oakit_tcl.h"
#include "oakit_tech.h"
