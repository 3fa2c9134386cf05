// The resource pool, the application and the current screen as the store's UI parts reach them.
#include "qv_ui_parts.h"

#include "jeppl_system.h"
#include "resource_reader.h"
#include "t_application.h"

namespace {
// The hooks the page manager last set; both stay null until QVUi_setScreenHooks runs, so until
// then there is no root window and loading ticks do nothing.
QVScreenHooks g_screenHooks;
}

TImage* QVPool_getImage(int localId, bool cache) {
  // The local id moves into package 118's id space by shifting the package into the top bits:
  // local id 5 becomes (118 << 22) | 5.
  TResourceReader* reader = TResourceReader::findReaderForPackage(QVPool_id(localId));
  return reader ? reader->getImage(QVPool_id(localId), cache, -1, -1) : nullptr;
}

TComponentUi* QVPool_getComponentUi(int localId) {
  TResourceReader* reader = TResourceReader::findReaderForPackage(QVPool_id(localId));
  return reader ? reader->getComponentUi(QVPool_id(localId), true, nullptr) : nullptr;
}

// Both hooks are replaced together; a hook left null in the argument clears the earlier one.
void QVUi_setScreenHooks(const QVScreenHooks& hooks) { g_screenHooks = hooks; }

TWindow* QVUi_currentRootWindow() { return g_screenHooks.rootWindow ? g_screenHooks.rootWindow() : nullptr; }

void QVUi_loadingTick() {
  if (g_screenHooks.loadingTick) g_screenHooks.loadingTick();
}

TWindowStack* QVUi_windowStack() {
  TApplication* application = JEPPL_getCurrentAppAddress();
  return application ? application->getWindowStack(0) : nullptr;
}

void QVUi_repaintNow() {
  if (TApplication* application = JEPPL_getCurrentAppAddress()) application->repaintDirty();
}
