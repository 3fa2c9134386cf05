// The scrolling container as far as the skin readers need it: its scroll axis, key scroll mode and scroll
// position. Scrolling by keys and touches, the scroll bar and the visible range come with the full widget.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "t_class.h"
#include "t_container.h"

class TScrollPane : public TContainer {
 public:
  // A new pane is not auto-sized, clips its children, scrolls vertically, has key scroll mode 0 and auto scroll.
  TScrollPane();
  ~TScrollPane() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // 0 vertical, 1 horizontal.
  int getScrollDirection() const;
  void setScrollDirection(int direction);
  // Key navigation mode 0-2 (2 bits).
  int getKeyScrollMode() const;
  void setKeyScrollMode(int mode);
  bool isAutoScroll() const;
  void setAutoScroll(bool on);
  CJepPoint getScrollPosition() const;
  // Stores the offset as given (no clamping, no repaint) while auto scroll is on; otherwise nothing.
  void setScrollPosition(const CJepPoint& position);

 private:
  struct Record;
  Record* m_srecord;
};
