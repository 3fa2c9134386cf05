// The menu's delegate in the default skin: where a menu window stands (a root menu on the soft keys at the side of
// its alignment, a sub-menu beside its parent's focused row), how large it is (the skin's fixed size, or sized to
// its rows between a minimum and a maximum), the sub-menu arrows on the rows, the optional title and the menu's
// background. The rows themselves are laid out and painted by one of two list delegates the menu skin owns: one
// for root menus and one for sub-menus.
#pragma once
#include "mrxs_ui.h"
#include "mrxs_ui_list.h"

class TMenu;

class MrxsUiMenu : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kRootList = 22000, kSubList = 22001, kArrow = 22002, kFocusedArrow = 22003, kTitleFont = 22004,
         kTitleColour = 22005, kFixedSize = 22006, kMinSize = 22007, kMaxSize = 22008, kArrowTextGap = 22009,
         kOverlap = 22010, kArrowEdgeGap = 22011, kTitleHeight = 22012, kRootBackground = 22013,
         kSubBackground = 22014, kRootMargin = 22015, kSubMargin = 22016 };

  MrxsUiMenu();

  TBackground* getBackground(TComponent* component) override;
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  int measureWidth(TMenu* menu);
  int measureHeight(TMenu* menu);
  // The menu's top-left corner on the screen for a menu of that size.
  CJepPoint computePosition(TMenu* menu, int width, int height);

 private:
  bool root(TMenu* menu);
  MrxsUiList* listSkin(TMenu* menu);
  const TMargin& listMargin(TMenu* menu);
  void placeArrows(TMenu* menu);

  TObjectRef<MrxsUiList> m_rootList, m_subList;
  TObjectRef<TImage> m_arrow, m_focusedArrow;
  TObjectRef<TFont> m_titleFont;
  TColor m_titleColour;
  CJepPoint m_fixedSize, m_minSize, m_maxSize;
  int m_overlap = 0, m_arrowTextGap = 0, m_arrowEdgeGap = 0, m_titleHeight = 0;
  TObjectRef<TBackground> m_rootBackground, m_subBackground;
  TMargin m_rootMargin, m_subMargin;
};
