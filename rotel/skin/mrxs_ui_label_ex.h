// The extended label's delegate in the default skin: breaks the text into lines by pixel width in the skin font,
// the lines beside the inset box kept clear of it, fits the label's height to the lines, and draws them in the
// colour of the label's state. Two-byte characters are measured, broken and drawn whole.
#pragma once
#include "geometry.h"
#include "mrxs_ui.h"

class TLabelEx;

class MrxsUiLabelEx : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kFont = 100000, kFocusedColour = 100001, kTextColour = 100002, kDisabledColour = 100003,
         kLineHeight = 100004, kLineGap = 100005, kMargin = 100006 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  // The text area: the label's bounds less the margin.
  TRectangle textArea(TComponent* label) const;

  TObjectRef<TFont> m_font;
  TColor m_focused;
  TColor m_text;
  TColor m_disabled;
  int m_lineHeight = 0;
  int m_lineGap = 0;
  TMargin m_margin;
};
