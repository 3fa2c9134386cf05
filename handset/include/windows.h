// The handset's core platform services, as the system's programs call them.
#pragma once
#include "ce_types.h"
#include "ce_winuser.h"
#include "ce_registry.h"
#include "ce_sync.h"
#include "ce_process.h"
#include "ce_memory.h"
#include "ce_time.h"
#include "ce_text.h"
#include "ce_files.h"
#include "ce_system.h"
#include "ce_gdi.h"
#include "ce_input.h"
