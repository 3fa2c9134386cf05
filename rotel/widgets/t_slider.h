// The slider: a progress bar whose value the user drags with a thumb. The skin places the thumb from the value
// (while the slider is value-driven) and answers which part of the slider a touch hit; while dragging, the thumb
// follows the finger and the value follows the thumb.
#pragma once
#include <cstdint>

#include "t_progress_bar.h"

class TSlider : public TProgressBar {
 public:
  // Skin property of the thumb image, and the zones of the skin's point test.
  enum { THUMB_PROPERTY = 54000 };
  enum Zone { ZONE_INSIDE = 0, ZONE_OUTSIDE = 1, ZONE_THUMB = 2, ZONE_BAR = 3 };

  TSlider();
  TSlider(int maximum, int minimum, int value);
  ~TSlider() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // As the progress bar's; the slider becomes value-driven whether or not the value was taken.
  bool setValue(int v) override;
  // DOWN on the bar jumps the thumb there, MOVE drags while on the thumb; events 9 (pressed) and 10 (released).
  bool handleTouchEvent(TEvent* event) override;
  // Losing the focus ends a drag.
  void setFocused(bool focused, const TEvent* cause = nullptr) override;

  virtual int getThumbPosition();
  // Stores the thumb centre; unless value-driven, also sets the value under it, measured across the skin's bar.
  virtual void setThumbPosition(int x);
  virtual bool isValueDriven();
  virtual void setValueDriven(bool on);

 private:
  struct Record;
  Record* m_srecord;
};
