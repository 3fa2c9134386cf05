// The list's delegate in the default skin: equal rows with striped backgrounds, the marker of the item style (a
// cell of the number sheet, an arrow, a thumbnail, a radio or check mark), the item fonts and colours handed to
// the rows' labels, the scroll bar's range; painting gives each visible row the look of its state (the focus
// bar, the marker of its state, the pressed text) and draws separators under the rows.
#pragma once
#include "mrxs_ui_scroll.h"
#include "t_background.h"
#include "t_font.h"
#include "t_image.h"

class TList;

class MrxsUiList : public MrxsUiScrollPane {
  JEP_DECLARE_CLASS()

 public:
  // The delegate's own property that shows the focus bar on the focused row of an unfocused list (menus).
  static constexpr const char* kMenuFocusBar = "menuItemUi.showsFocusBar";

  MrxsUiList();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // Puts the three item fonts on the list's text rows.
  void applyFontsToItems(TList* list);

 private:
  enum { NORMAL = 0, FOCUSED = 1, DISABLED = 2 };
  void putTextLook(TComponent* content);
  // The rows that were drawn: the first and the last, or (-1, -1) when none met the area; `last` is the final row
  // when the drawn run reached the end of the list.
  struct DrawnRows {
    int first = -1;
    int last = -1;
  };
  DrawnRows paintRows(TList* list, CJepGraphics* g, const TRectangle& visible);
  void separators(CJepGraphics* g, const TRectangle& item);

  bool m_striped = true;
  bool m_separators = true;
  int m_separatorThickness = 0;
  TColor m_evenRow, m_oddRow, m_separatorColour;
  TObjectRef<TBackground> m_focusBar, m_thumbnailFocusBar;
  // Normal, focused, disabled.
  TObjectRef<TImage> m_numbers[3], m_arrows[3], m_thumbnails[3], m_singleMarks[3], m_multiMarks[3];
  TObjectRef<TImage> m_overlays[2];
  int m_itemHeight = 0, m_thumbnailItemHeight = 0, m_markerMargin = 0, m_reserved = 0, m_textGap = 0;
  int m_thumbnailLineGap = 0, m_thumbnailLines = 0;
  int m_numberColumns = 0, m_numberRows = 0, m_numberCount = 0;
  TObjectRef<TFont> m_fonts[3];
  TColor m_fontColours[3];
};
