// The scroll bar: the passive position indicator and touch control of a scrolling component. Its owner sets the
// range and the position, the skin paints it from them and names the part under a touch (hitTest), and the owner
// forwards the touches that land on it to handleScrollTouch.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "t_class.h"
#include "t_component.h"

class TScrollBar : public TComponent {
 public:
  // Part codes of the skin's hit test.
  enum { PART_NONE = 0, PART_STEP_BACK = 1, PART_PAGE_BACK = 2, PART_PAGE_FORWARD = 3, PART_STEP_FORWARD = 4,
         PART_THUMB = 5 };
  // Results of handleScrollTouch: 0 unknown touch type, 1-4 the pressed part moved the value, then these.
  enum { SCROLL_UNKNOWN = 0, SCROLL_DRAGGED = 6, SCROLL_RELEASED = 7, SCROLL_UNCHANGED = 8 };
  // The skin property whose image margins (top and bottom) shorten the track a thumb drag is measured on.
  enum { TRACK_PROPERTY = 11000 };

  // Not focusable; value, maximum, extent and step 0, vertical.
  TScrollBar();
  ~TScrollBar() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // Plain stores: no range check and no repaint. Values are kept in 32 bits, so content longer than 32767 pixels
  // scrolls to the right place.
  virtual int getValue();
  virtual void setValue(int value);
  virtual int getMaximum();
  // Also marks the bar for layout.
  virtual void setMaximum(int maximum);
  // The visible amount (one page).
  virtual int getExtent();
  virtual void setExtent(int extent);
  virtual int getStep();
  virtual void setStep(int step);
  // One touch whose point is in the bar's own coordinates; the value reached goes to newValue when given. The
  // answer is the pressed part (1-4) when a press moved the value, or one of the SCROLL_ codes.
  virtual int handleScrollTouch(TComponent* owner, TEvent* touch, int* newValue);
  // Repaints the bar's area as the owner shows it: the bar's bounds in the owner's own coordinates.
  virtual void repaintInOwner(TComponent* owner);

  int isHorizontal() const;
  void setHorizontal(int horizontal);

 private:
  int clamp(int value);
  // The length a thumb drag is measured on: the height less the skin's track end margins.
  int trackLength();

  struct Record;
  Record* m_brecord;
};
