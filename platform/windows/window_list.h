// The system-wide list of platform window objects: objects in the handset's
// shared region, chained from one head that every process maps, changed and
// walked under a named mutex that every process takes.
#pragma once
#include <cstdint>

#include "aygshell.h"
#include "varn_graphics.h"
#include "windows.h"

namespace varn {

// One platform window. It lies in the shared region so that every process
// (the application manager too) can find and release it; the handles and
// pointers of its drawing parts are meaningful in the owning process only.
struct WindowObject {
  uint32_t hwnd;   // the native window, also the platform handle
  uint32_t next;   // the next object of the list (a shared-region address)
  uint32_t owner;  // the process that made it
  uint32_t reserved;
  TFB* frameBuffer;
  TGC* gc;  // made by the loading animation
  TWIN_Desc desc;
  HDC surface;  // back buffer: memory surface, its bitmap and what it replaced
  HBITMAP bitmap;
  HGDIOBJ previous;
  void* bits;
  int32_t bitsWidth, bitsHeight, bitsStride, bitsDepth;
  int32_t scaleX, scaleY, scaleXPercent, scaleYPercent;
  uint8_t indicator;
  uint8_t focusLost;
  uint8_t softKeyboard;
  uint8_t pad;
  uint32_t created;
  uint32_t destroyed;
  SHACTIVATEINFO activation;
};

inline TWIN_Handle handleOf(HWND hwnd) { return static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(hwnd)); }
inline HWND hwndOf(TWIN_Handle handle) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)); }

// A cleared object in the shared region: a block from the application
// manager, or else one taken from the region directly; null when neither.
WindowObject* newWindowObject();
void freeWindowObject(WindowObject* object);

// Appends the object at the end of the list; false when there is no list.
bool linkWindow(WindowObject* object);
// Takes the object out of the list; false when it was not in it.
bool unlinkWindow(WindowObject* object);

// This process's window object with that handle; null for none.
WindowObject* ownWindow(TWIN_Handle handle);
// The last window object of the list that this process made.
WindowObject* lastOwnWindow();
// Whether any live process has a platform window with that handle.
bool isListed(TWIN_Handle handle);
// A copy of a listed window object (of any process); false when none.
bool readWindow(TWIN_Handle handle, WindowObject* copy);
// The handle of the window after it: -25 at the end, -1 when not listed.
int32_t nextWindow(TWIN_Handle handle);

// Takes every object whose process has gone out of the list and releases
// it; the number released.
int releaseOrphans();

// How many objects the list holds, those of departed processes included.
int windowObjectCount();

}  // namespace varn
