// The wheel's delegate in the default skin: an image label per row plus one above and one below the visible rows,
// filled at paint time with the items around the selection and drawn shifted by the wheel's scroll offset, which
// turns the drum; a selection image over the middle row; the item under a point for the wheel's taps. Its margin
// insets the row area and so sets the wheel's row pitch.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"
#include "t_image.h"

class MrxsUiWheel : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kMargin = 79000, kBackground = 79001, kSelectionImage = 79002, kItemFont = 79003, kDisabledItemFont = 79004,
         kItemColour = 79005, kDisabledItemColour = 79006 };

  TBackground* getBackground(TComponent* component) override;
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  // The index of the item under the point, or -1.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  TObjectRef<TBackground> m_background;
  TObjectRef<TImage> m_selection;
  TMargin m_margin;
  TObjectRef<TFont> m_itemFont;
  TObjectRef<TFont> m_disabledItemFont;
  TColor m_itemColour;
  TColor m_disabledItemColour;
  // The row labels' look: the label delegate with the item fonts and colours, shared by the rows of every wheel.
  TObjectRef<TComponentUi> m_rowLook;
};
