// Platform windows: posting platform events to windows and telling platform windows apart.
#pragma once
#include "varn_window.h"
#include "windows.h"

namespace varn {

// Posts a platform event: to the event window as the code itself (the
// system's result), to any other live window as its translated message (1,
// or -1 when the post fails); -1 for a handle that names no window.
int postEvent(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2);

// Whether a native window is one of this process's platform windows.
bool isPlatformWindow(HWND window);

}  // namespace varn
