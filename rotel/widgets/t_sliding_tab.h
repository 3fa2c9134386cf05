// The sliding tab: a row of equally wide tab labels in a horizontally scrolling strip between a left and a right
// arrow. The strip drags and flicks and then snaps so that no tab is left half shown at the edge it moved toward;
// a tap selects a tab, an arrow slides the row by one tab, LEFT and RIGHT move the selection, and a selected tab
// that is not wholly shown slides into view. The arrows and the strip are inner parts, not children of any
// container: the sliding tab hands them touches and focus, and its skin delegate places and paints them.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "t_class.h"
#include "t_component.h"
#include "t_label.h"
#include "t_scroll_pane.h"
#include "t_timer.h"

class TSlidingTab;

// The scrolling row of tab labels; the selected tab is its focused child. It shares its owner's window and
// repaints through its owner.
class TSlidingTabStrip : public TScrollPane {
 public:
  explicit TSlidingTabStrip(TSlidingTab* owner);
  ~TSlidingTabStrip() override;

  TWindow* getWindow() override;
  void repaint() override;
  void repaint(const TRectangle& r) override;
  bool handleTouchEvent(TEvent* event) override;
  bool layout() override;
  // Its place inside the owner plus the owner's place on the screen.
  CJepPoint getAbsoluteLocation() override;
  void flick(int speed) override;
  // The kinetic step, then the snap once the row has come to rest.
  void onTimer(void* parameter) override;

  // The width of the row shown at once: the scroll bar's extent once the skin has measured it, else the width.
  int getVisibleAmount();
  int getViewX();
  // Moves the row's view to x, the scroll bar with it.
  void setViewX(int x);
  // The tab under the content point; -1 for none.
  int tabAt(const CJepPoint& contentPoint);
  // The owner goes: a strip still held elsewhere (by a touch capture) acts alone from now on.
  void detachOwner() { m_owner = nullptr; }

 private:
  void snap();
  TSlidingTab* m_owner;
  int m_lastViewX;
  bool m_flicked;
};

class TSlidingTab : public TComponent, public ITimer {
 public:
  // The component event of a selection, with the selected index.
  enum { EV_TAB_SELECTED = 33 };
  enum { SLIDE_INTERVAL_MS = 20, SLIDE_STEP = 10 };

  TSlidingTab();
  ~TSlidingTab() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  virtual int getSelectedIndex();
  // Selects the tab, slides it into view when it is not wholly shown, repaints and raises event 33; false outside
  // 0..count-1.
  virtual bool setSelectedIndex(int index);
  virtual int getTabCount();
  virtual TString getTabText(int index);
  virtual bool setTabText(int index, const TString& text);
  virtual bool addTab(const TString& text);
  virtual bool insertTab(int index, const TString& text);
  virtual bool removeTabAt(int index);
  virtual bool removeAllTabs();

  // The left arrow for true, the right one for false.
  TImageLabel* getArrowLabel(bool left);
  TSlidingTabStrip* getTabStrip();
  // Pixels the view still has to move: positive toward the first tab; 0 at rest.
  int getSlideOffset() const;
  // Slides by the focused tab's width, toward the first tab for the left arrow; false without a focused tab.
  bool slideByArrow(bool left);

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  // One slide step.
  void onTimer(void* parameter) override;

 private:
  void startSlide(int offset);
  bool touchArrow(TEvent* event, bool left, bool& answered);
  struct Data;
  Data* m_trecord;
};
