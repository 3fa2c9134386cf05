// The time picker's delegate in the default skin. The picker sits at the record's fixed place; its five fields
// and the colon are drawn from picture strips (digits, AM/PM) centred in a row of cells, the focus frame over the
// focused field with the two arrow strips above and below it (the held frame while a mark is set), and the OK and
// Cancel buttons side by side at the bottom in an owned button look. Its hit test answers the picker's parts.
#pragma once
#include "mrxs_ui_button.h"
#include "mrxs_ui_frame.h"
#include "t_image.h"

class TTimePicker;

class MrxsUiTimePicker : public MrxsUiDialog {
  JEP_DECLARE_CLASS()

 public:
  enum { kButtonHeight = 76000, kButtonWidth = 76001, kButtonGap = 76003, kUpArrow = 76004, kDownArrow = 76005,
         kFocusFrame = 76006, kDigits = 76007, kAmPm = 76008, kColon = 76009, kCellWidth = 76010,
         kColonCellWidth = 76011, kArrowGap = 76012, kSpaceAboveButtons = 76013 };

  MrxsUiTimePicker();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // The dialog record, the button look's record (its answer ignored), then the picker's values, pictures and its
  // place on the screen.
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;
  // The picker's part under the point (relative to the picker): the buttons, the focused field, its arrows, then
  // the fields; 0 for none.
  int containsPoint(TComponent* component, const CJepPoint& point) override;

  MrxsUiButton* buttonSkin() const { return m_buttonSkin.get(); }
  int rowX() const { return m_rowX; }
  int rowY() const { return m_rowY; }

 private:
  // Left edge of the focus frame over the focused field.
  int frameX(TTimePicker* picker) const;
  static int widthOf(const TObjectRef<TImage>& image) { return image.isNull() ? 0 : image->getWidth(); }
  static int heightOf(const TObjectRef<TImage>& image) { return image.isNull() ? 0 : image->getHeight(); }

  int m_rowX = 0;
  int m_rowY = 0;
  TObjectRef<MrxsUiButton> m_buttonSkin;
  int m_buttonHeight = 0;
  int m_buttonWidth = 0;
  int m_buttonGap = 0;
  TObjectRef<TImage> m_upArrow;
  TObjectRef<TImage> m_downArrow;
  TObjectRef<TImage> m_focusFrame;
  TObjectRef<TImage> m_digits;
  TObjectRef<TImage> m_amPm;
  TObjectRef<TImage> m_colon;
  int m_cellWidth = 0;
  int m_colonCellWidth = 0;
  int m_arrowGap = 0;
  int m_spaceAboveButtons = 0;
};
