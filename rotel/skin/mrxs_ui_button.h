// The button's delegate in the default skin: an image label whose text may carry a shadow edge, red while pressed.
#pragma once
#include "mrxs_ui_image_label.h"

class MrxsUiButton : public MrxsUiImageLabel {
  JEP_DECLARE_CLASS()

 public:
  enum { kTextShadow = 26000 };
  static constexpr uint32_t kPressedShadow = 0xFF0000;
  static constexpr uint32_t kShadow = 0x213556;

  // Sets the text edge and the shadow colour for this button's drawing only, then paints as an image label.
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  bool m_textShadow = false;
};
