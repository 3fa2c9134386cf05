// The wheel: a drum of text items shown a few rows at a time, the item in the middle row being the selected one.
// The finger drags the drum, flicks it so that it turns on and slows down, or taps a row to bring it to the
// middle; disabled items are passed over when the drum comes to rest. Cyclic wheels wrap around, bounded ones stop
// at their ends and spring back when pulled past them. Event 32 tells a new selected index, 33 that the selection
// came to rest. The wheel paints nothing itself: its skin delegate lays out a label per row and draws the items at
// the scroll offset.
#pragma once
#include <cstdint>

#include "object_vector.h"
#include "t_class.h"
#include "t_container.h"
#include "t_string.h"
#include "t_timer.h"

// One item of a wheel: the text shown, a value text and whether it can be chosen.
class TWheelItemInfo : public TObject {
 public:
  TWheelItemInfo() = default;
  TWheelItemInfo(const TWheelItemInfo& other);
  TWheelItemInfo& operator=(const TWheelItemInfo& other);

  void setText(const TString& text) { m_text = text; }
  const char* getText() const { return m_text.c_str(); }
  void setValue(const TString& value) { m_value = value; }
  const char* getValue() const { return m_value.c_str(); }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }

 private:
  bool m_enabled = true;
  TString m_text;
  TString m_value;
};

class TWheelModel;

class TWheel : public TContainer, public ITimer {
 public:
  // The component events, with the selected index: a new selection, and the selection come to rest.
  enum { EV_CHANGED = 32, EV_SETTLED = 33 };
  enum { TICK_MS = 10 };

  TWheel();
  TWheel(bool horizontal, int rowCount);
  ~TWheel() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  bool handleTouchEvent(TEvent* event) override;
  // The three-step selection animation (the parameter carries the rest) and the fling (the parameter is the
  // timer itself).
  void onTimer(void* parameter) override;

  int isHorizontal();
  void setHorizontal(int horizontal);
  int getRowCount();
  void setRowCount(int rows);
  int getTextAlignment();
  void setTextAlignment(int alignment);
  bool isCyclic();
  void setCyclic(bool cyclic);

  int getItemCount();
  int getSelectedIndex();
  // Turns the drum to the item in three ticks; false outside 0..count-1.
  bool setSelectedIndex(int index);
  bool getItem(int index, TString& text, TString& value, bool& enabled);
  bool setItem(int index, const TString& text, const TString& value, bool enabled);
  TString getItemText(int index);
  TString getItemValue(int index);
  bool setItemText(int index, const TString& text);
  bool setItemValue(int index, const TString& value);
  bool setItemEnabled(int index, bool enabled);
  bool isItemEnabled(int index);
  TWheelItemInfo* getItemInfo(int index);
  bool setItemInfo(int index, TWheelItemInfo* info);
  bool addItem(const TString& text, const TString& value, bool enabled);
  bool insertItem(int index, const TString& text, const TString& value, bool enabled);
  bool addItemInfo(TWheelItemInfo* info);
  bool insertItemInfo(int index, TWheelItemInfo* info);
  // The selected index is left as it is.
  bool removeItem(int index);
  bool removeItemInfo(TWheelItemInfo* info);
  bool removeAllItems();

  // The drum's displacement from the selected item, in pixels.
  CJepPoint getScrollOffset();
  // The height (width when horizontal) of one row inside the skin's margin; 0 without rows.
  int getPitch();
  // Stops a running fling and lets the drum settle; false when none runs.
  bool stopScrolling();
  // Whether a fling or a spring-back is running.
  bool isFlinging();
  // The timer the animation and the fling run on; null before the first of them.
  TTimer* getTimer();

 protected:
  // The clock the drag samples and the fling ticks read, in milliseconds.
  virtual int64_t currentTimeMs();

 private:
  friend class TWheelModel;
  TWheelModel* m_model;
};
