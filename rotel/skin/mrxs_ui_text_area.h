// The text area's and the search field's delegates in the default skin, both text-field delegates. The area: the
// text laid out inside the margin less the room of a visible scroll bar, scrolled vertically by the area's offset,
// the caret on its line (on the empty line after a trailing line break), the scroll bar placed, ranged and painted
// with the skin's own bar look, and the byte position under a touch counted from the first visible line. The
// search field: a leading icon and a submit button drawn for use type 1, the margin widened for them on that
// field alone, and -2 for a touch on the button's zone.
#pragma once
#include "mrxs_ui_scroll.h"
#include "mrxs_ui_text_field.h"
#include "t_image.h"

class MrxsUiTextArea : public MrxsUiTextField {
  JEP_DECLARE_CLASS()

 public:
  enum { kBarGapBefore = 30000, kLineGap = 30001, kBarWidth = 30002, kBarGapAfter = 30003, kValue = 30004,
         kBarSkin = 30005 };

  MrxsUiTextArea();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  MrxsUiScrollBar* barSkin() const { return m_barSkin.get(); }

 private:
  int reserve() const { return m_gapAfter + m_barWidth + m_gapBefore; }

  int m_gapBefore = 0;
  int m_lineGap = 0;
  int m_barWidth = 0;
  int m_gapAfter = 0;
  int m_value = 0;
  TObjectRef<MrxsUiScrollBar> m_barSkin;
};

class MrxsUiSearchField : public MrxsUiTextField {
  JEP_DECLARE_CLASS()

 public:
  enum { kIcon = 71000, kSubmit = 71001, kSubmitPressed = 71002, kIconInset = 71003, kSubmitInset = 71004,
         kIconDisabled = 71005, kSubmitDisabled = 71006 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool readSkin(TResourceFileReader* reader) override;
  // -1 outside; with a use type and a submit image, -2 on the button's zone (widened by its inset) and 0
  // elsewhere; otherwise the text field's byte position.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 protected:
  // Use type 1: the left side takes the icon (width + 5) and the right side the button when they are wider than
  // the skin's margin.
  TMargin marginFor(TComponent* component) override;

 private:
  // The icon and button that use type 1 shows in the field's state.
  void chooseImages(TComponent* component, TImage** icon, TImage** button);

  TObjectRef<TImage> m_icon;
  TObjectRef<TImage> m_submit;
  TObjectRef<TImage> m_submitPressed;
  TObjectRef<TImage> m_iconDisabled;
  TObjectRef<TImage> m_submitDisabled;
  int m_iconInset = 0;
  int m_submitInset = 0;
};
