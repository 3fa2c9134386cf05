// The platform calls the toolkit port stands on: memory and counted timers of the platform library.
#pragma once
#include "varn_memory.h"
#include "varn_timer.h"
