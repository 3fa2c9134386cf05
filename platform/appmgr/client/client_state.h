// State the client core keeps between start-up and shut-down.
#pragma once
#include "windows.h"

// The event window that notices are posted to (null before start-up).
HWND appmgrEventWindow();
// Made when the collaboration pool is set up.
void appmgrCreateCollaborationMutex();
