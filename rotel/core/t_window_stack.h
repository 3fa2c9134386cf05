// The windows of one screen, bottom to top: the one path by which key and touch events reach windows and by which
// the screen is composed. Keeps the half-event guards of each window, the touch capture and drag owner, closes a
// popup on a tap outside it, keeps popped windows alive until the event that popped them ends, and paints the
// visible windows (with a dim layer under dimming windows) into the screen's graphics before flushing.
#pragma once
#include "object_vector.h"
#include "t_component.h"
#include "t_window.h"

class TApplication;
class TSoftkeyPane;
class TScreenTransition;

class TWindowStack : public TObjectVector {
 public:
  explicit TWindowStack(int screen);
  ~TWindowStack() override;
  TWindowStack(const TWindowStack&) = delete;
  TWindowStack& operator=(const TWindowStack&) = delete;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The window's index, or the top index when the window is null.
  int push(TWindow* window, const TTransitionSettings* settings);
  // The new top index (-1 when empty); nothing (and -1) on an empty stack.
  int pop(const TTransitionSettings* settings, bool releaseNow);
  int replaceTop(TWindow* window, const TTransitionSettings* settings);
  void removeAllWindows();
  bool dispatchEvent(TEvent* event);
  bool paint(const TRectangle& r, bool flush);
  bool repaintDirty(bool flush);
  void addDirtyRect(const TRectangle& r);
  TRectangle getDirtyRect() const;
  void invalidateScreen();
  void clearDirtyRect();
  TRectangle getScreenBounds();
  CJepGraphics* getGraphics();
  // The soft-key pane shown over the windows, made with the stack; the default soft-key UI is its look for windows
  // that name none.
  TSoftkeyPane* getSoftkeyPane();
  TComponentUi* getDefaultSoftkeyUi();
  void setDefaultSoftkeyUi(TComponentUi* ui);
  TTransitionSettings& getDefaultTransition();
  bool isLastWindowClosable() const;
  void setLastWindowClosable(bool on);
  void suppressNextFlush();
  void skipNextPaint();
  void setTouchEventHook(ITouchEventHook* hook);
  void setTouchCapture(TComponent* component);
  bool releaseTouchCapture();
  void setDragOwner(TComponent* component);
  bool releaseDragOwner();
  TComponent* getDragOwner();
  TComponent* getTouchCapture();
  void setListener(TApplication* listener);

  // The stack's screen transition, made on first use; whether it runs; whether the screen is being animated (a
  // transition, or running effects on the top window), during which the stack does not paint.
  TScreenTransition* getScreenTransition();
  bool isTransitionRunning() const;
  bool isAnimating();

  TWindow* getWindow(int index) const;
  TWindow* getTopWindow() const;
  // A component is leaving its window: every pointer the stack keeps to it or below it is dropped.
  void forgetComponent(TComponent* component);

 private:
  bool dispatchKeyEvent(TEvent* event);
  bool routeTouch(TEvent* event);
  void emptyReleaseQueue();
  void notifyEmpty();
  // The pane attached to the window, emptied, filled from it and given its look; detached and emptied; laid out.
  void showPaneFor(TWindow* window);
  void hidePane();
  void layOutPane();
  TTransitionSettings transitionFor(TWindow* window, const TTransitionSettings* settings);
  void beginTransition(int kind);
  void endTransition(TWindow* window, int kind, const TTransitionSettings& use);

  struct Record;
  Record* m_record;
};
