// The toolkit's application object as the port drives it: it owns the window stack, hands it every event, has
// it repaint, ends the program when the last window leaves, and keeps the process-wide display switches. Each
// program derives its own application from it.
#pragma once
#include "geometry.h"
#include "object.h"
#include "object_ref.h"
#include "t_event.h"

class TWindowStack;

class TApplication : public TObject {
 public:
  static constexpr int kFontNameSize = 128;  // the name's buffer, terminator included

  TApplication();
  ~TApplication() override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  // Repaints what is marked dirty on every screen; true when anything was drawn.
  virtual bool repaintDirty();
  // Paints that part of screen `screen` (the whole screen for null); true when anything was drawn.
  virtual bool paint(int screen, const TRectangle* area);
  // Back after a pause: the whole screen is marked dirty.
  virtual void resume(intptr_t p1, intptr_t p2);
  virtual void pause(intptr_t p1, intptr_t p2);
  virtual void start();
  virtual void stop();
  // The window stack of a screen (only 0), or null.
  virtual TWindowStack* getWindowStack(int index);
  // Told by a window stack that it holds no window.
  virtual void onWindowStackEmpty(int screen);
  // Offers an event to the window stack; true when it was used. Types other than 0-3 are refused. The stack may
  // mark the event's flags (an event dropped while input is blocked).
  virtual bool dispatchEvent(TEvent* event);
  virtual void setExitWhenEmpty(bool on);
  virtual bool isExitWhenEmpty();
  // Ends the program (after the port's delay).
  virtual void terminate();

  static bool isTouchMode();
  static void setTouchMode(bool on);
  static bool getUiRefreshMode();
  static void setUiRefreshMode(bool on);
  static bool isRotatedGraphics();
  static void setRotateGraphics(bool rotated, bool unused);
  static TString getFontName();
  // Copies the name, cut at a character boundary to what the buffer holds.
  static void setFontName(TString name);

 private:
  TObjectRef<TWindowStack> m_stacks[1];
};
