// The text field's delegate in the default skin: the text placed inside the margin and scrolled sideways to keep
// the caret in view, overflow arrows, background and text colour by state, the hint of an empty field, the caret as
// a bar, an underline under a composing character or a block in overwrite mode, and the byte position under a touch.
// Its record also carries the labels and images of the field's input modes and of the symbol dialog's soft keys.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"
#include "t_image.h"

class TTextField;

class MrxsUiTextField : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  // Property ids; the mode texts by modeTextId. The store's skins number every one of them differently (only the
  // constants differ between the builds, never the layout).
  enum {
    kModeTextCount = 7,
    kModeImageCount = 6,
#ifdef ROTEL_STORE_BUILD
    kModeImages = 14031,  // 14031-14036
    kLineHeight = 14001,
    kMargin = 14017,
    kColours = 14002,  // 14002-14009: text, -, focused text, -, read-only text, -, hint, -
    kDisabledColour = 14010,
    kValue1 = 14011,
    kFrameColour = 14012,
    kValue2 = 14013,
    kFocusedFrameColour = 14014,
    kValue3 = 14015,
    kCaretColour = 14016,
    kNormalBackground = 14018,
    kFocusedBackground = 14019,
    kDisabledBackground = 14020,
    kLeftArrow = 14021,
    kRightArrow = 14022,
    kFont = 14023,
#else
    kModeImages = 14007,  // 14007-14012
    kLineHeight = 14013,
    kMargin = 14014,
    kColours = 14015,  // 14015-14022: text, -, focused text, -, read-only text, -, hint, -
    kDisabledColour = 14023,
    kValue1 = 14024,
    kFrameColour = 14025,
    kValue2 = 14026,
    kFocusedFrameColour = 14027,
    kValue3 = 14028,
    kCaretColour = 14029,
    kNormalBackground = 14030,
    kFocusedBackground = 14031,
    kDisabledBackground = 14032,
    kLeftArrow = 14033,
    kRightArrow = 14034,
    kFont = 14035,
#endif
  };
  // The id of mode text `index` (0 to kModeTextCount - 1): the symbol dialog's title, its centre and right soft-key
  // texts, then the modes' labels.
  static int modeTextId(int index);
  // Arrow states written to the field.
  enum { ARROWS_NONE = 0, ARROW_LEFT = 1, ARROW_RIGHT = 2, ARROWS_BOTH = 3 };

  TBackground* getBackground(TComponent* component) override;
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  // The byte position under the point (the field's own coordinates), counting the sideways scroll.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  TFont* font() const { return m_font.get(); }
  const TMargin& margin() const { return m_margin; }

 protected:
  // The text margin the component is laid out and painted with: the skin's, unless a subclass widens it for a
  // component (kept on nothing shared, so that other components of the delegate keep theirs).
  virtual TMargin marginFor(TComponent* component);
  TColor textColour(TTextField* field);
  // The frame colour by focus and the background.
  void paintFrame(TTextField* field, CJepGraphics* g);
  // The hint of an empty field inside the model bounds b.
  void paintHint(TTextField* field, CJepGraphics* g, const TRectangle& b, const TMargin& m);
  // Whether the caret is drawn now: a live field, focused or always showing it, edited in place, caret on.
  bool caretWanted(TTextField* field);
  TColor caretColour() const { return m_caretColour; }
  int lineHeight() const { return m_lineHeight; }

 private:
  enum { TEXT = 0, FOCUSED_TEXT = 2, READ_ONLY_TEXT = 4, HINT = 6 };

  TColor m_colours[8];
  TColor m_disabledColour;
  int m_values[3] = {0, 0, 0};
  TColor m_frameColour;
  TColor m_focusedFrameColour;
  TColor m_caretColour;
  int m_lineHeight = 0;
  TMargin m_margin;
  TObjectRef<TBackground> m_normal;
  TObjectRef<TBackground> m_focused;
  TObjectRef<TBackground> m_disabled;
  TObjectRef<TImage> m_leftArrow;
  TObjectRef<TImage> m_rightArrow;
  TObjectRef<TFont> m_font;
  TString m_texts[kModeTextCount];
  TObjectRef<TImage> m_images[kModeImageCount];
};
