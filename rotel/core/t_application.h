// The toolkit's application object as the port drives it: painting, pausing, starting, stopping and events.
// The base does nothing visible; an application (the widget host's, a test's) overrides what it needs.
#pragma once
#include "geometry.h"
#include "object.h"
#include "t_event.h"

class TWindowStack;

class TApplication : public TObject {
 public:
  // Repaints what is marked dirty on every screen.
  virtual void repaintDirty() {}
  // Paints that part of screen `screen`.
  virtual void paint(int screen, const TRectangle& area) {
    (void)screen;
    (void)area;
  }
  virtual void resume(intptr_t p1, intptr_t p2) {
    (void)p1;
    (void)p2;
  }
  virtual void pause(intptr_t p1, intptr_t p2) {
    (void)p1;
    (void)p2;
  }
  virtual void start() {}
  virtual void stop() {}
  // The window stack of a screen, or null.
  virtual TWindowStack* getWindowStack(int index) {
    (void)index;
    return nullptr;
  }
  // Offers an event to the application; true when it was used.
  virtual bool dispatchEvent(const TEvent& event) {
    (void)event;
    return false;
  }
  // Ends the program (after the port's delay).
  virtual void terminate();
};
