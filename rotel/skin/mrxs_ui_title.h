// The title bars' delegates in the default skin: the main title painted as an image label with its text and image
// centred and, in touch mode, the title button at its right end (whose touch area the point test answers); the
// sub-title given the skin's sub-title background when it has none of its own.
#pragma once
#include "mrxs_ui.h"
#include "mrxs_ui_image_label.h"
#include "t_background.h"
#include "t_image.h"

class MrxsUiTitle : public MrxsUiImageLabel {
  JEP_DECLARE_CLASS()

 public:
  enum { kButton = 73000, kPressedButton = 73001, kButtonMargin = 73002 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // TTitle::HIT_BUTTON inside the button grown by 5 pixels on every side, HIT_OFF_BUTTON elsewhere,
  // HIT_NO_BUTTON when the skin has no button image.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  TObjectRef<TImage> m_button;
  TObjectRef<TImage> m_pressedButton;
  int m_buttonMargin = 10;  // between the button and the title's right edge
};

class MrxsUiSubTitle : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kBackground = 72000 };

  // The component's own background, else the sub-title background (also when "bg.shows" is "false").
  TBackground* getBackground(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  TObjectRef<TBackground> m_background;
};
