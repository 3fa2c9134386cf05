// The image label's delegate in the default skin: an image and a text block placed beside each other inside an
// inner margin, by the label's text position, with state backgrounds of its own.
#pragma once
#include "mrxs_ui_label.h"
#include "t_background.h"

class MrxsUiImageLabel : public MrxsUiLabel {
  JEP_DECLARE_CLASS()

 public:
  // The store's skins number the image gap differently (only the constant differs, never the layout).
#ifdef ROTEL_STORE_BUILD
  enum { kImageGap = 25005 };
#else
  enum { kImageGap = 25000 };
#endif
  enum { kInnerMargin = 25001, kDisabledBackground = 25002, kFocusableBackground = 25003,
         kFocusedBackground = 25004 };

  MrxsUiImageLabel();

  // The component's own background, else the skin's by state (the focusable one also serves the normal look).
  TBackground* getBackground(TComponent* component) override;
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 protected:
  void copyImageLabelFields(MrxsUiImageLabel* to) const;
  const TMargin& innerMargin() const { return m_inner; }

 private:
  TMargin m_inner;
  TMargin m_gap;
  TObjectRef<TBackground> m_focusable;
  TObjectRef<TBackground> m_focused;
  TObjectRef<TBackground> m_disabled;
};
