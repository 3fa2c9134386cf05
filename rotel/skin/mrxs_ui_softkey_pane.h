// The soft-key pane's delegate in the default skin: the strip's height, background and cell margin, the three
// cells across the screen's width, and the button and progress skins every soft-key label and progress indicator
// is drawn with. Window skins read the height to leave room for the strip.
#pragma once
#include "mrxs_ui.h"
#include "mrxs_ui_button.h"
#include "mrxs_ui_progress.h"
#include "t_background.h"

class TWindow;

class MrxsUiSoftkeyPane : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kBackground = 3000, kCellMargin = 3001, kHeight = 3002, kButtonSkin = 3003, kProgressSkin = 3004 };

  MrxsUiSoftkeyPane();

  // The pane's own normal background, else the skin's.
  TBackground* getBackground(TComponent* component) override;
  // The strip along the bottom of the screen, its keys in three cells; true.
  bool layout(TComponent* component) override;
  // Lets the button skin take the application's font; never asks for a new layout.
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  int height() const { return m_height; }

  // The height the window leaves for the soft keys: that of its stack's pane delegate when the window shows the
  // pane, else 0.
  static int heightFor(TWindow* window);

 private:
  TObjectRef<MrxsUiButton> m_buttonSkin;
  TObjectRef<MrxsUiProgressBar> m_progressSkin;
  int m_height = 0;
  TObjectRef<TBackground> m_background;
  TMargin m_cellMargin;
};
