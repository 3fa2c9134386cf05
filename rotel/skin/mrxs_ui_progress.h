// The progress bar's and the slider's delegates in the default skin: a bar background inside an inset, a fill
// background over its left part in proportion to the value, and for the slider a thumb image at the fill's end
// and the part of the slider under a point.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"
#include "t_image.h"

class TProgressBar;
class TSlider;

class MrxsUiProgressBar : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kInset = 53000, kBar = 53001, kFill = 53002, kDisabledBar = 53003 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // In the widget's own coordinates: the bar inside the inset (at most as high as the bar image, centred), empty
  // without a bar image; the fill, empty without a fill background or at the minimum.
  TRectangle barRect(TComponent* component);
  TRectangle fillRect(TProgressBar* bar);

 protected:
  // Moves the origin to the widget and clips to it; false (origin back) when nothing of it is visible.
  static bool begin(TComponent* component, CJepGraphics* g, TRectangle* saved, TRectangle* visible);
  static void end(TComponent* component, CJepGraphics* g, const TRectangle& saved);
  void copyProgressFields(MrxsUiProgressBar* to) const;

  TObjectRef<TBackground> m_bar;
  TObjectRef<TBackground> m_fill;
  TObjectRef<TBackground> m_disabledBar;
  TMargin m_inset;
};

class MrxsUiSlider : public MrxsUiProgressBar {
  JEP_DECLARE_CLASS()

 public:
  enum { kThumb = 54000 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  // 2 on the thumb, else 3 on the bar, else 0 inside the slider, else 1.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // The fill up to the thumb centre: from the value while the slider is value-driven (recording the position
  // there), else from the recorded thumb position.
  TRectangle sliderFillRect(TSlider* slider);
  // The thumb at the fill's end; computing it ends the value-driven state.
  TRectangle thumbRect(TSlider* slider);

 private:
  TObjectRef<TImage> m_thumb;
};
