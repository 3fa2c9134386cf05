// What the store's UI parts share: the resource pool (package 118) that holds
// their images and looks, the application they repaint, and the screen they
// attach to, which the page manager names through two hooks.
#pragma once

class TComponentUi;
class TImage;
class TWindow;
class TWindowStack;

// The images and looks of the resource pool "resources/QVResourcePool.res".
constexpr int kQVResourcePoolPackage = 118;
constexpr int QVPool_id(int localId) { return (kQVResourcePoolPackage << 22) | localId; }
// A pool image or look by local id, from whichever open resource reader lists the pool; null when absent.
TImage* QVPool_getImage(int localId, bool cache);
TComponentUi* QVPool_getComponentUi(int localId);

// The page manager's current screen, as the parts see it.
struct QVScreenHooks {
  // The current screen's root window, or null.
  TWindow* (*rootWindow)() = nullptr;
  // Tells the current screen that the loading strip moved one frame (nothing without a screen).
  void (*loadingTick)() = nullptr;
};
void QVUi_setScreenHooks(const QVScreenHooks& hooks);
TWindow* QVUi_currentRootWindow();
void QVUi_loadingTick();

// Window stack 0 of the running application, or null.
TWindowStack* QVUi_windowStack();
// Has the application repaint its dirty area at once.
void QVUi_repaintNow();
