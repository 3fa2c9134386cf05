// The scrolling container: its children lie on a content plane of which the pane shows one window at a scroll
// offset along one axis. It keeps its scroll bar in step with the offset, knows which children are visible, keeps
// the focused child in view, follows the direction and volume keys in three key scroll modes, follows the finger,
// flings and slows down, and bounces back from beyond its ends. Its skin delegate measures the content, places
// the children and the bar, and paints them through the scrolled origin.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "t_class.h"
#include "t_container.h"
#include "t_timer.h"

class TScrollBar;
class TImage;

class TScrollPane : public TContainer, public ITimer {
 public:
  // The component event fired when a kinetic scroll (or its bounce back) ends.
  enum { EV_SCROLL_ENDED = 64 };
  // The look delegate's property holding the content margin (a TMargin).
  enum { CONTENT_MARGIN_PROPERTY = 12000 };
  // Periods of the kinetic step and of the scroll bar's hide, in milliseconds.
  enum { KINETIC_PERIOD_MS = 20, BAR_HIDE_MS = 700 };
  // How far a press may move along the scroll axis and stay a tap.
  enum { TAP_TOLERANCE = 20 };

  // A new pane is not auto-sized, clips its children, scrolls vertically, has key scroll mode 0 and auto scroll.
  TScrollPane();
  ~TScrollPane() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  void setAutoSize(bool on) override;
  void setLayoutNeeded(bool on) override;
  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  bool computeBounds() override;
  // The pane's location less the scroll offset on its axis: children move on screen with the offset.
  CJepPoint getChildOrigin() override;
  void setFocusedComponent(TComponent* child) override;
  // Moves the focus and, when the pane scrolls, brings the child into view.
  void setFocusedIndex(int index) override;
  int add(TComponent* child) override;

  // 0 vertical, 1 horizontal. Only a pane whose class is exactly this one takes a new direction or key mode.
  int getScrollDirection() const;
  void setScrollDirection(int direction);
  // Key navigation mode 0-2 (2 bits).
  int getKeyScrollMode() const;
  void setKeyScrollMode(int mode);

  virtual bool isVolumeKeyScrolling();
  virtual void setVolumeKeyScrolling(bool on);
  virtual CJepPoint getScrollPosition() const;
  // The child at the index brought to the viewport's near edge (alignStart) or far edge; the offset is not clamped.
  virtual void scrollToComponent(int index, bool alignStart);
  // Stores the offset as given (no clamping, no repaint, the bar untouched) while auto scroll is on.
  virtual void setScrollPosition(const CJepPoint& position);
  // The first and last visible child; false (nothing written) while the range cannot be computed.
  virtual bool getVisibleRange(int& first, int& last);
  virtual bool setVisibleRange(int first, int last);
  virtual void setAutoScroll(bool on);
  virtual bool isAutoScroll() const;
  // Stops a running kinetic scroll from outside (no end event, touch active unchanged) and hides the bar.
  virtual void stopScrolling();
  virtual void setScrollable(bool on);
  virtual bool isScrollable();
  // The pane's bar, made on first request; not a child: the look places and paints it.
  virtual TScrollBar* getScrollBar();
  virtual bool isVisibleRangeDirty();
  virtual void setVisibleRangeDirty(bool on);
  // Mode 0: the anchor is the first visible child; mode 1: the last. False while it cannot be computed.
  virtual bool computeVisibleRange(int anchor, int mode);
  virtual bool isTapSuppressed();
  virtual void setTapSuppressed(bool on);
  virtual bool isListFlag();
  virtual void setListFlag(bool on);
  virtual bool isTapPending();
  virtual void setTapPending(bool on);
  virtual bool isScrollBarShown();
  // Showing stops a kinetic step and cancels a pending hide; hiding (re)starts the 700 ms hide.
  virtual void setScrollBarShown(bool on);
  virtual bool isFlicking();
  virtual void setDragged(bool on);
  virtual bool isDragged();
  virtual void setFlicking(bool on);
  virtual bool isTouchActive();
  virtual void setTouchActive(bool on);
  // Repaints, then moves the offset on the scroll axis by delta (beyond the ends too) and the bar with it.
  virtual void scrollBy(int delta);
  // Starts kinetic scrolling at the speed (pixels per second along the axis); 0 starts only the bounce back.
  virtual void flick(int speed);
  virtual void setScrollSnapshot(bool enabled, TColor colour, bool keep);
  virtual void makeScrollSnapshot();
  virtual void clearScrollSnapshot();
  virtual bool isScrollSnapshotEnabled();
  virtual TImage* getScrollSnapshot();

  // The kinetic step (the timer itself as parameter) and the bar's hide (the bar as parameter).
  void onTimer(void* parameter) override;

  // The content margin from the look delegate; zero without one.
  TMargin getContentMargin();

  // The clock kinetic scrolling measures with, in milliseconds; null restores the port's clock. For tests.
  static void setClock(int64_t (*clock)());

 protected:
  // A list shows a focus bar under its focused row while a finger rests on it; a plain pane has none.
  virtual void setFocusBarShown(bool shown);

 private:
  struct Data;
  friend struct Data;
  bool isVertical() const;
  int axis(const CJepPoint& p) const;
  int nearEdge(TComponent* c) const;
  int farEdge(TComponent* c) const;
  void storeAxis(int pos);
  // The length of the content seen at once along the axis and where the content ends.
  void viewAndEnd(int& view, int& end);
  // Starts the bounce back when the offset lies outside the content.
  bool bounceIfOverscrolled();
  void endKinetic();
  void hideBar();
  void showBar();
  TTimer* kineticTimer();
  bool kineticRunning();
  void handOffDrag(int speed, bool always);
  void releaseList(TComponent* list);
  // The touch in the pane's own coordinates is p; the event carries it in content coordinates.
  bool moveTouch(TEvent* event, int type, const CJepPoint& p, int64_t dt, TComponent* touched);
  bool touchTail(TEvent* event, int type, const CJepPoint& p, bool flickStopped);
  bool keyScroll(TEvent* event, int key, bool backward, bool scrollOnly, bool handledByChild,
                 TComponent* previousFocus);

  Data* m_srecord;
};
