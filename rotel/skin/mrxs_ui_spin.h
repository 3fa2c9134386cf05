// The spin's and the tab's delegates in the default skin. The spin: the image label's background, the item text
// in the middle and an arrow image at each side chosen by the spin's state (held, normal, disabled), the text area
// narrowed by the arrows, and the arrow a touch hits. The tab: in strip mode the labels sized to equal widths with
// the selected one in its own background, colour and text effect; in spin mode the inner spin dressed in a spin
// skin the tab skin owns.
#pragma once
#include "mrxs_ui_image_label.h"
#include "t_background.h"
#include "t_image.h"

class MrxsUiSpin : public MrxsUiImageLabel {
  JEP_DECLARE_CLASS()

 public:
  enum { kLeftArrow = 29000, kRightArrow = 29001, kImageA = 29002, kImageB = 29003, kHeldLeftArrow = 29004,
         kHeldRightArrow = 29005, kArrowGap = 29006, kDisabledLeftArrow = 29007, kDisabledRightArrow = 29008 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  // The zone of the point: 2 the left arrow, 3 the right arrow, 0 elsewhere on the spin, 1 outside.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  // Images A and B are carried, cloned and published as data; nothing draws them.
  enum { A, B, LEFT, RIGHT, HELD_LEFT, HELD_RIGHT, DISABLED_LEFT, DISABLED_RIGHT, IMAGES };
  int arrowWidth(int which) const;
  TObjectRef<TImage> m_images[IMAGES];
  int m_gap = 0;
};

class MrxsUiTab : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kSpinSkin = 77000, kStripBackground = 77001, kSelectedBackground = 77002, kTabFont = 77003,
         kFocusedTabFont = 77004, kTabMargins = 77005, kTabGap = 77006, kTabColour = 77007,
         kSelectedColour = 77008, kInactiveSelectedBackground = 77009 };

  MrxsUiTab();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // Both tab fonts and the spin skin's font take the application's font face.
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // The spin skin the inner spin is dressed in; null when the property was given something else.
  MrxsUiSpin* spinSkin() const;

 private:
  // A background that draws nothing, made on first use: the unselected labels show the strip through them.
  TBackground* clearBackground();

  TObjectRef<TComponentUi> m_spinSkin;
  TObjectRef<TBackground> m_strip;
  TObjectRef<TBackground> m_selected;
  TObjectRef<TBackground> m_inactiveSelected;
  TObjectRef<TFont> m_tabFont;
  TObjectRef<TFont> m_focusedTabFont;
  TMargin m_margins;
  int m_gap = 0;
  TColor m_tabColour;
  TColor m_selectedColour;
  TObjectRef<TBackground> m_clear;
};
