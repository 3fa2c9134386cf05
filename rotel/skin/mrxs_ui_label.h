// The label's delegate in the default skin: the skin font, the text colour by state, vertical alignment, the
// ticker's offset and the cut form of an over-long text, all through the label's text model.
#pragma once
#include "mrxs_ui.h"

class TLabel;
class TTextModel;

class MrxsUiLabel : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  // Property ids. The store's skins number four of them differently (only constants differ, never the layout).
  enum {
#ifdef ROTEL_STORE_BUILD
    kScrollStep = 10008,
#else
    kScrollStep = 10000,
#endif
    kFont = 10001,
    kFocusedColour = 10002,
    kFocusedSecond = 10003,
    kFocusableColour = 10004,
    kFocusableSecond = 10005,
    kDisabledColour = 10006,
    kDisabledSecond = 10007,
#ifdef ROTEL_STORE_BUILD
    kPaintsBackground = 10010,
    kLineHeight = 10011,
    kLineGap = 10012,
#else
    kPaintsBackground = 10008,
    kLineHeight = 10009,
    kLineGap = 10010,
#endif
  };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // Takes the application's font face when it differs from the skin font's; true when the font was replaced.
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // Computes the label's cut text for the rectangle: empty when the text fits, else the text cut to end in "..".
  // False without a label, model or font, or for a rectangle without area.
  static bool computeCutText(TLabel* label, const TRectangle& r);

  TFont* font() const { return m_font.get(); }
  TColor textColour(mrxs_text::Pair pair) const { return m_colours[pair][0]; }
  int lineHeight() const { return m_lineHeight; }
  int lineGap() const { return m_lineGap; }

 protected:
  // The font the component's state asks for while laying out (an override of the component), else the skin's.
  void applyLayoutFont(TComponent* component, TTextModel* model);
  // Copies this delegate's label fields into the target.
  void copyLabelFields(MrxsUiLabel* to) const;

 private:
  TObjectRef<TFont> m_font;
  TColor m_colours[3][2];  // focused, focusable, disabled: text colour and second colour
  int m_scrollStep = 0;
  bool m_paintsBackground = false;
  int m_lineHeight = 0;
  int m_lineGap = 0;
};
