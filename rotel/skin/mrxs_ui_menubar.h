// The menu bar's delegate in the default skin: the bar divided into equal cells (one per button, and one for the
// extra button), the bar background, separators centred on the cell boundaries, the pressed cell's background,
// each button image centred in its cell, the extra button from the skin's own images; the point test answers the
// cell under a touch. The cells are worked out from the bar being painted or touched, never kept in the shared
// delegate, so bars of different widths never see each other's cells.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"
#include "t_image.h"

class TMenubar;

class MrxsUiMenubar : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kBackground = 74000, kPressedBackground = 74001, kSeparator = 74002, kExtraButton = 74003,
         kPressedExtraButton = 74004 };

  // The bar's cells: how many, how wide, and where the first starts (a single cell takes the right half).
  struct Cells {
    int count = 0;
    int width = 0;
    int firstX = 0;
  };
  static Cells cellsOf(TMenubar* bar);

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // The index of the cell under the point, or -1.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  TObjectRef<TBackground> m_background;
  TObjectRef<TBackground> m_pressedBackground;
  TObjectRef<TImage> m_separator;
  TObjectRef<TImage> m_extraButton;
  TObjectRef<TImage> m_pressedExtraButton;
};
