// The standard input dialog's delegate in the default skin: a fixed place on the screen, the grid buttons filled
// with the current page's strings on a fixed pitch, each showing its cell of one key-hint picture sheet, the title
// and the page indicator centred together, the editor under the grid dressed with the skin's editor backgrounds,
// font and margin, and the default item list for dialogs given none.
#pragma once
#include "mrxs_ui_frame.h"
#include "object_vector.h"

class TContainer;
class TStandardDialog;

class MrxsUiStandardDialog : public MrxsUiDialog {
  JEP_DECLARE_CLASS()

 public:
  enum { kButtonImage = 51000, kTitleMarginAgain = 51001, kGridTextColour = 51002, kEditorInset = 51003,
         kEditorHeight = 51004, kCellColumns = 51005, kCellRows = 51006 };
  // The skin package's string array of the default items.
  static constexpr int kDefaultItemsId = 0x400122;

  MrxsUiStandardDialog();

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // The grid and editor fonts take the application's face; true when both have it afterwards.
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  TObjectVector* defaultItems() const { return m_defaultItems.get(); }

 private:
  void layoutButtons(TStandardDialog* dialog, TContainer* grid);
  void layoutTitle(TStandardDialog* dialog);

  TObjectRef<TImage> m_buttonImage;
  TMargin m_gridMargin;
  int m_buttonWidth = 0, m_buttonHeight = 0, m_hGap = 0, m_vGap = 0;
  TObjectRef<TFont> m_gridFont;
  TColor m_gridTextColour;
  int m_editorInset = 0, m_editorHeight = 0;
  TObjectRef<TBackground> m_editorBackgrounds[3];
  TObjectRef<TFont> m_editorFont;
  TMargin m_editorMargin;
  int m_defaultItemCount = 0;
  TObjectRef<TObjectVector> m_defaultItems;
  int m_cellColumns = 0, m_cellRows = 0;
};
