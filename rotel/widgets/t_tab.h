// The tab: a row of tab titles of which one is selected, changed by LEFT and RIGHT or a touch. Below its maximum
// tab count it shows one label per tab side by side in an inner strip; from that count on it shows one inner spin
// that steps through the titles. The strip and the spin are inner parts, children of no container and in no
// window: the tab hands them its bounds, focus, keys and touches and raises the component events itself; its skin
// delegate lays out and paints the part in use.
#pragma once
#include <cstdint>

#include "t_class.h"
#include "t_component.h"
#include "t_container.h"
#include "t_spin.h"

class TTab : public TComponent {
 public:
  // Component events of the tab: the selection changed, a tab was confirmed; both with the selected index.
  enum { EV_TAB_CHANGED = 32, EV_TAB_SELECTED = 33 };
  enum { DEFAULT_MAX_TABS = 4 };

  TTab();
  ~TTab() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  virtual bool isTraversable();
  // Passes the value to the part in use only; a later switch does not pass it on.
  virtual void setTraversable(bool on);
  virtual int getSelectedIndex();
  // Selects the tab and raises events 32 and 33 (also when it was selected already); false outside 0..count-1.
  virtual bool setSelectedIndex(int index);
  virtual int getTabCount();
  // "" outside 0..count-1.
  virtual TString getTabText(int index);
  virtual bool setTabText(int index, const TString& text);
  virtual int getMaxTabCount();
  // Switches to the labels below n tabs, else to the spin.
  virtual void setMaxTabCount(int n);
  virtual bool addTab(const TString& text);
  // 0..count.
  virtual bool insertTab(int index, const TString& text);
  virtual bool setItemText(int index, const TString& text);
  virtual bool removeTabAt(int index);
  // Removes the first tab with the text.
  virtual bool removeTab(const TString& text);
  virtual bool removeAllTabs();
  virtual bool isSpinMode();
  // The flag only: the tabs stay in the part that holds them.
  virtual void setSpinMode(bool on);
  virtual TContainer* getLabelStrip();
  virtual TSpin* getSpin();
  // Raises event 33 with the selected index.
  virtual bool fireTabSelected();

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  void setBounds(int x, int y, int width, int height) override;
  void setBounds(const TRectangle& r) override;

 private:
  struct Record;
  Record* m_trecord;
  bool showSpin();
  bool showLabels();
};
