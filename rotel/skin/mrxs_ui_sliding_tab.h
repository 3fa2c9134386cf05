// The sliding tab's delegate in the default skin: the arrows at the ends, the strip sized to a whole number of
// equally wide tabs centred between them, the labels side by side in it; painted with the selected tab in its own
// colour and background, and each arrow shown only while the row can still move its way, held while pressed.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"
#include "t_image.h"

class TSlidingTab;

class MrxsUiSlidingTab : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kFont = 101000, kTabColour = 101001, kSelectedColour = 101002, kArrowWidth = 101003, kTabWidth = 101004,
         kBackground = 101005, kSelectedBackground = 101006, kLeftArrow = 101007, kHeldLeftArrow = 101008,
         kRightArrow = 101009, kHeldRightArrow = 101010 };

  MrxsUiSlidingTab();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  // The look a tab label gets: made once from the label's delegate with the text colour and the skin font.
  TComponentUi* labelLook(TComponent* label, bool selected);
  void paintArrow(TSlidingTab* tabs, bool left, bool shown, CJepGraphics* g);
  // A background that draws nothing, made on first use.
  TBackground* clearBackground();

  TObjectRef<TFont> m_font;
  TColor m_tabColour;
  TColor m_selectedColour;
  int m_arrowWidth = 10;
  int m_tabWidth = 44;
  TObjectRef<TBackground> m_background;
  TObjectRef<TBackground> m_selectedBackground;
  TObjectRef<TImage> m_arrows[4];  // left, held left, right, held right
  TObjectRef<TComponentUi> m_looks[2];  // unselected, selected
  TObjectRef<TBackground> m_clear;
};
