// The message box's delegate in the default skin: a default rectangle, the message and second text measured
// through their text models, the progress bar or busy animation below them, the check box strip, the PIN field and
// the buttons at the bottom; a box whose parts do not fit grows around its centre, one with room to spare gives it
// to the message. The buttons and the check box take the two part delegates the skin record carries inline.
#pragma once
#include <vector>

#include "mrxs_ui_button.h"
#include "mrxs_ui_check_box.h"
#include "mrxs_ui_frame.h"
#include "t_image.h"

class TMessageBox;

class MrxsUiMessageBox : public MrxsUiDialog {
  JEP_DECLARE_CLASS()

 public:
  enum { kButtonHeight = 50000, kTwoButtonWidth = 50001, kOneButtonWidth = 50002, kButtonGap = 50003,
         kBottomReserve = 50004, kMessageLineHeight = 50005, kMessageLineGap = 50006, kMessageColour = 50007,
         kMessageFont = 50008, kSubTextGap = 50009, kSubTextLineHeight = 50010, kSubTextLineGap = 50011,
         kSubTextColour = 50012, kSubTextFont = 50013, kIndicatorGap = 50014, kIndicatorWidth = 50015,
         kIndicatorHeight = 50016, kButtonSkin = 50017, kCheckBoxHeight = 50019, kCheckBoxSkin = 50020,
         kCheckBoxX = 50021 };

  MrxsUiMessageBox();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool refresh(TComponent* component) override;
  // The dialog record, the button skin's record, the box's values, the check box skin's record: a nested record
  // that fails ends the reading with false.
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  MrxsUiButton* buttonSkin() const { return m_buttonSkin.get(); }
  MrxsUiCheckBox* checkBoxSkin() const { return m_checkBoxSkin.get(); }
  int animationImageCount() const { return static_cast<int>(m_animation.size()); }

 private:
  struct TextLook {
    int lineHeight = 0, lineGap = 0;
    TColor colour;
    TObjectRef<TFont> font;
  };
  // The label takes the look and the width; its height is its text's. No label: an empty rectangle.
  TRectangle measure(TComponent* part, const TextLook& look, int width);
  TRectangle measureMessage(TMessageBox* box, const TRectangle& k);
  TRectangle measureSubText(TMessageBox* box, const TRectangle& k);
  TRectangle placeIndicator(TMessageBox* box, const TRectangle& k);
  void placePasswordField(TMessageBox* box, const TRectangle& r);
  void placeButtons(TMessageBox* box, const TRectangle& r);
  // The check box strip's width for its label, from the check box skin.
  int checkBoxWidth(TComponent* check);

  int m_buttonHeight = 0, m_twoButtonWidth = 0, m_oneButtonWidth = 0, m_buttonGap = 0, m_bottomReserve = 0;
  int m_pinWidth = 0, m_pinHeight = 0, m_pinGap = 0;
  TextLook m_message;
  int m_subTextGap = 0;
  TextLook m_subText;
  int m_indicatorGap = 0, m_indicatorWidth = 0, m_indicatorHeight = 0;
  std::vector<TObjectRef<TImage>> m_animation;
  int m_checkBoxHeight = 40;
  TObjectRef<MrxsUiCheckBox> m_checkBoxSkin;
  int m_checkBoxX = 0;
  TObjectRef<MrxsUiButton> m_buttonSkin;
};
