// The frame's and the dialog's delegates in the default skin. A frame fills the screen: its title bar below the
// indicator strip, the content between the bar and the soft keys, the title label dressed with the frame's title
// text and image. A dialog has its title bar at its own top with an optional icon, its content inside a body
// margin, and may size itself from its content and centre itself on the screen.
#pragma once
#include "mrxs_ui_image_label.h"
#include "mrxs_ui_window.h"

class TFrame;

class MrxsUiFrame : public MrxsUiWindow {
  JEP_DECLARE_CLASS()

 public:
  enum { kTitleHeight = 20000, kTitleBackground = 20001, kTitleMargin = 20002, kTitleSkin = 20003 };

  MrxsUiFrame();

  bool layout(TComponent* component) override;
  // Lets the title skin take the application's font for the title label; never asks for a new layout.
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 protected:
  // The title label's delegate, text and image (the image given, not stretched), animating always.
  void dressTitle(TFrame* frame, TImage* image);

  int m_titleHeight = 0;
  TObjectRef<TBackground> m_titleBackground;
  TMargin m_titleMargin;
  TObjectRef<MrxsUiImageLabel> m_titleSkin;
};

class MrxsUiDialog : public MrxsUiFrame {
  JEP_DECLARE_CLASS()

 public:
  enum { kIconCount = 21000, kFirstIcon = 21002, kTitleImageGap = 21007, kBodyMargin = 21008,
         kDialogRect = 21009, kMaxIcons = 5 };

  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // The icon of a type, or null: types outside 0-4 and icons the skin did not supply give none.
  TImage* icon(int type) const;

 protected:
  // Read by no dialog record of its own; the standard dialog's record fills it with its fixed place.
  TRectangle m_dialogRect;

 private:
  int m_iconCount = 0;
  TObjectRef<TImage> m_icons[kMaxIcons];
  TMargin m_titleImageGap;
  TMargin m_bodyMargin;
};
