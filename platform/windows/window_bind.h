// Platform windows: creating and destroying them with their back buffers,
// showing, moving, flushing, scaling and turning them, posting to them.
#pragma once
#include "varn_window.h"
#include "window_list.h"
#include "windows.h"

namespace varn {

// Posts a platform event: to the event window as the code itself (the
// system's result), to a platform window as its translated message (1, or -1
// when the post fails); -1 for any other handle.
int postEvent(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2);

// Whether a native window is a platform window (of any process).
bool isPlatformWindow(HWND window);

// Calls the window's event callback; 0 when it has none.
intptr_t callWindow(const WindowObject* window, uint32_t code, intptr_t param1, intptr_t param2);

TWIN_Handle createWindow(const TWIN_Desc& desc);
int destroyWindow(TWIN_Handle handle);
// Releases the object of this process's window and of every window whose process has gone.
void freeWindowResource(TWIN_Handle handle);
// Starts the loading animation when it may, shows the window and posts it a paint message.
void showWindow(WindowObject* window);
int getWindowInfo(TWIN_Handle handle, TWIN_Info* info);
// -9 for a window of no platform window of this process, else 1.
int setSoftKeyboard(TWIN_Handle handle, bool show);

// Back buffer: a top-down DIB as large as the screen (and the window, when
// that is larger), selected into a surface compatible with the window.
bool makeBackBuffer(WindowObject* window);
void releaseBackBuffer(WindowObject* window);
// Copies the area of the back buffer to the window on the screen, scaled;
// nothing while landscape is refused unless `whileRefused`.
void flushWindow(const WindowObject* window, int x, int y, int width, int height, bool whileRefused = false);
int setScale(TWIN_Handle handle, int xPercent, int yPercent);
int rotate(TWIN_Handle handle, int orientation);
int screenOrientation();
// Shows or hides the status bar with the window.
void statusBarProcedure(HWND hwnd, bool show);
int indicatorHeight();

}  // namespace varn
