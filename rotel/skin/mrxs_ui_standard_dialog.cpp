// The standard input dialog's skin delegate.
#include "mrxs_ui_standard_dialog.h"

#include "boxed_values.h"
#include "jep_graphics.h"
#include "mrxs_ui_image_label.h"
#include "mrxs_ui_text_field.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"
#include "t_standard_dialog.h"

namespace {
// The editor's text-field skin properties that take the dialog's three editor backgrounds, in the record's order.
const int kEditorBackgroundIds[3] = {MrxsUiTextField::kDisabledBackground, MrxsUiTextField::kNormalBackground,
                                     MrxsUiTextField::kFocusedBackground};

// Used for the record's optional image, backgrounds and editor font. A null read leaves the field
// with the value it already had, so a record without that entry keeps the earlier one.
template <class T>
void keepIfRead(TObjectRef<T>& field, T* read) {
  TObjectRef<T> held(read);
  if (!held.isNull()) field = held.get();
}
}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiStandardDialog, MrxsUiDialog)

MrxsUiStandardDialog::MrxsUiStandardDialog() : m_defaultItems(new TObjectVector()) {}

// ---- layout ------------------------------------------------------------------------------------------------------

bool MrxsUiStandardDialog::layout(TComponent* component) {
  // A component that is not a standard dialog gets the plain dialog layout and nothing else.
  auto* dialog = dynamic_cast<TStandardDialog*>(component);
  if (!dialog) return MrxsUiDialog::layout(component);
  const TRectangle& fixed = m_dialogRect;
  // The fixed rectangle is applied before and again after the base layout, so whatever bounds the
  // base layout leaves are replaced by the skin's place. An invalid rectangle leaves the bounds to
  // the base class.
  if (fixed.isValid()) dialog->setBounds(fixed);
  MrxsUiDialog::layout(component);
  if (fixed.isValid()) dialog->setBounds(fixed);

  // Each dialog works on its own copy of the defaults: items it is given later never reach the other dialogs.
  TObjectVector* items = dialog->getItems();
  // Only a dialog with no item vector, or an empty one, receives the defaults. The copy holds the
  // same string objects as the defaults, so the list belongs to each dialog but its entries are
  // shared.
  if (!m_defaultItems.isNull() && (!items || items->size() == 0)) {
    TObjectRef<TObjectVector> own(new TObjectVector());
    for (int i = 0; !own.isNull() && i < m_defaultItems->size(); ++i)
      own->addElement(m_defaultItems->elementAt(i));
    if (!own.isNull()) dialog->setItems(own.get());
  }

  layoutTitle(dialog);
  TContainer* pane = dialog->getContentPane();
  if (!pane) return true;
  TRectangle cp = pane->getBounds();
  const TMargin& m = m_gridMargin;
  // The grid spans the pane inside the left and right margins and stops above the editor, and its
  // height leaves out the top margin twice. For example, a 300-high pane with top 10, bottom 8 and
  // an editor 40 high gives a grid 300 − (20 + 40 + 8) = 232 high at y 10, ending 10 above the
  // editor at y 252.
  auto* grid = dynamic_cast<TContainer*>(pane->findComponentByTag(TStandardDialog::TAG_GRID));
  if (grid)
    grid->setBounds(m.left, m.top, cp.getWidth() - (m.left + m.right),
                    cp.getHeight() - (2 * m.top + m_editorHeight + m.bottom));
  if (TComponent* editor = pane->findComponentByTag(TStandardDialog::TAG_EDITOR)) {
    // The editor is centred with m_editorInset on each side and sits on the bottom margin; a pane
    // 240 wide with inset 20 gives width 200 at x 20.
    int w = cp.getWidth() - 2 * m_editorInset;
    editor->setBounds((cp.getWidth() - w) / 2, cp.getHeight() - m.bottom - m_editorHeight, w, m_editorHeight);
  }
  // The buttons are children of the grid, so without a grid no button is placed.
  if (grid) layoutButtons(dialog, grid);
  return true;
}

void MrxsUiStandardDialog::layoutTitle(TStandardDialog* dialog) {
  TContainer* bar = dialog->getTitleBar();
  auto* page = bar ? dynamic_cast<TImageLabel*>(bar->findComponentByTag(TStandardDialog::TAG_PAGE_LABEL)) : nullptr;
  TImageLabel* title = dialog->getTitleLabel();
  // Both the page label in the title bar and the title label are needed; otherwise the title stays
  // where the base layout put it.
  if (!page || !title) return;
  page->setComponentUi(m_titleSkin.get(), true);
  // The indicator reads " (page/count)"; for example, page 2 of 5 gives " (2/5)".
  TString text(" (");
  text += TString::valueOf(dialog->getPage());
  text += "/";
  text += TString::valueOf(dialog->getPageCount());
  text += ")";
  page->setText(text);
  // The image is cleared so the indicator shows its text alone.
  page->setImage(nullptr, true, false);
  // With no title skin or no font both widths are 0, so the title shrinks to zero width at the
  // middle of its old width.
  TFont* font = m_titleSkin.isNull() ? nullptr : m_titleSkin->font();
  TString titleText = title->getText();
  int wp = font ? font->getStringWidth(text.c_str(), text.length()) : 0;
  int wt = font ? font->getStringWidth(titleText.c_str(), titleText.length()) : 0;
  TRectangle t = title->getBounds();
  // Title and indicator are centred as one run inside the title's current width, and the indicator
  // follows right after the title. For example, width 200, a title 80 wide and an indicator 40
  // wide put the title at x 40 and the indicator at x 120.
  TRectangle placed((t.getWidth() - wt - wp) / 2, t.getY(), wt, t.getHeight());
  title->setBounds(placed);
  page->setBounds(placed.getX() + wt, placed.getY(), wp, placed.getHeight());
}

void MrxsUiStandardDialog::layoutButtons(TStandardDialog* dialog, TContainer* grid) {
  // Type 2 dialogs show 12 buttons in 3 columns per page and every other type shows 8 in 2
  // columns. Pages count from 1, so page 3 of a type-2 dialog starts at item 24.
  int perPage = dialog->getType() == 2 ? 12 : 8;
  int columns = dialog->getType() == 2 ? 3 : 2;
  int first = (dialog->getPage() - 1) * perPage;
  // A sheet divided into 0 columns or rows is taken as one cell that way.
  int cellColumns = m_cellColumns > 0 ? m_cellColumns : 1;
  int cellRows = m_cellRows > 0 ? m_cellRows : 1;
  TImage* sheet = m_buttonImage.get();
  // The sheet is split evenly into cells, and without a sheet each cell is 0 by 0. For example, a
  // 120×60 sheet in 4 columns and 2 rows gives 30×30 cells.
  int cw = sheet ? sheet->getWidth() / cellColumns : 0;
  int ch = sheet ? sheet->getHeight() / cellRows : 0;

  // The buttons of one dialog share one delegate made from the first button's.
  TObjectRef<MrxsUiImageLabel> shared(new MrxsUiImageLabel());
  // If the shared delegate cannot be made, the buttons keep their current delegates, images and
  // bounds.
  if (shared.isNull()) return;
  TComponent* button0 = grid->getComponentCount() > 0 ? grid->getComponent(0) : nullptr;
  // The look of the first grid child is copied only when it already has an image-label delegate;
  // otherwise the shared delegate starts from its defaults. Every button then gets this one
  // object, so the four properties assigned below reach all of them.
  if (auto* base = button0 ? dynamic_cast<MrxsUiImageLabel*>(button0->getComponentUi()) : nullptr)
    base->clone(shared.get());
  TColor black(0);
  shared->assignProperty(MrxsUiLabel::kFocusableColour, &black);
  shared->assignProperty(MrxsUiLabel::kFont, m_gridFont.get());
  shared->assignProperty(MrxsUiLabel::kDisabledColour, &m_gridTextColour);
  TMargin gap(0, 0, cw / 2, 0);
  shared->assignProperty(MrxsUiImageLabel::kImageGap, &gap);

  TObjectVector* items = dialog->getItems();
  int sx = 0, sy = 0;
  // Only the first perPage grid children are visited, and never more than the grid has.
  for (int i = 0; i < perPage && i < grid->getComponentCount(); ++i) {
    auto* button = dynamic_cast<TImageLabel*>(grid->getComponent(i));
    if (!button) continue;
    button->setComponentUi(shared.get(), true);
    button->setTextPosition(416);
    if (sheet) {
      button->setImage(sheet, true, false);
      // Each button shows its own cell of the one sheet, taken left to right and then down a row.
      button->setImageBounds(TRectangle(sx, sy, cw, ch));
    }
    // The item index is the page's first index plus the button's slot. A missing item list, or an
    // entry that is not a string, leaves the button empty and hidden.
    auto* item = items ? dynamic_cast<TObjTString*>(items->elementAt(first + i)) : nullptr;
    button->setText(item ? TString(*item) : TString(""));
    button->setVisible(item != nullptr);
    // Buttons go row by row on a fixed pitch of button size plus gap; with 3 columns, slot 4 lands
    // in column 1 of row 1.
    button->setBounds((i % columns) * (m_buttonWidth + m_hGap), (i / columns) * (m_buttonHeight + m_vGap),
                      m_buttonWidth, m_buttonHeight);
    button->setAlignment(17);
    sx += cw;
    // The sheet cursor wraps after cellColumns cells, whatever the grid's column count. With 4
    // cells per sheet row and 3 grid columns, slot 3 still takes the fourth cell of the first
    // sheet row.
    if ((i + 1) % cellColumns == 0) {
      sx = 0;
      sy += ch;
    }
  }
}

// ---- paint -------------------------------------------------------------------------------------------------------

bool MrxsUiStandardDialog::paint(TComponent* component, CJepGraphics* g) {
  if (!component || !g) return false;
  TRectangle kept = g->getClip();
  TRectangle clip;
  bool clipped = m_dialogRect.isValid();
  // Only the background is clipped to the fixed rectangle. An empty intersection clips to an empty
  // rectangle, so no background is drawn, and the old clip is back before the editor is handled.
  if (clipped) g->setClip(clip.intersection(kept, m_dialogRect) ? clip : TRectangle(0, 0, 0, 0));
  paintBackground(component, g);
  if (clipped) g->setClip(kept);

  auto* dialog = dynamic_cast<TContainer*>(component);
  TComponent* editor = dialog ? dialog->findComponentByTag(TStandardDialog::TAG_EDITOR) : nullptr;
  TComponentUi* ui = editor ? editor->getComponentUi() : nullptr;
  // On every paint the editor is given the delegate returned by getUnshared(true), dressed with
  // the three editor backgrounds in kEditorBackgroundIds order, the editor font and the editor
  // margin.
  TObjectRef<TComponentUi> own(ui ? ui->getUnshared(true) : nullptr);
  if (!own.isNull()) {
    for (int i = 0; i < 3; ++i) own->assignProperty(kEditorBackgroundIds[i], m_editorBackgrounds[i].get());
    own->assignProperty(MrxsUiTextField::kFont, m_editorFont.get());
    own->assignProperty(MrxsUiTextField::kMargin, &m_editorMargin);
    editor->setComponentUi(own.get(), true);
  }
  return false;
}

// ---- fonts, record, copies and properties ------------------------------------------------------------------------

bool MrxsUiStandardDialog::refresh(TComponent* component) {
  MrxsUiDialog::refresh(component);
  // Returns false when either font is missing or when both already use the application's face.
  if (m_gridFont.isNull() || m_editorFont.isNull()) return false;
  TString face = TApplication::getFontName();
  if (m_gridFont->getFontName() == face && m_editorFont->getFontName() == face) return false;
  // The grid font is refreshed first, and the editor font is touched only when that refresh
  // succeeds or the grid font already has the face; a failure on the grid font leaves the editor
  // font as it was.
  bool grid = mrxs_text::refreshFont(m_gridFont) || m_gridFont->getFontName() == face;
  if (!grid) return false;
  return mrxs_text::refreshFont(m_editorFont) || m_editorFont->getFontName() == face;
}

bool MrxsUiStandardDialog::readSkin(TResourceFileReader* reader) {
  // Fields are read in a fixed order after the base dialog's record. Each read advances the
  // reader, so moving any line shifts every later field.
  if (!MrxsUiDialog::readSkin(reader)) return false;
  keepIfRead(m_buttonImage, reader->readImageRef());
  m_gridMargin = reader->readMargin();
  m_buttonWidth = reader->readInt32();
  m_buttonHeight = reader->readInt32();
  m_hGap = reader->readInt32();
  m_vGap = reader->readInt32();
  // Unlike the optional references, the grid font is replaced by whatever is read, null included.
  m_gridFont = TObjectRef<TFont>(reader->readFontRef());
  m_gridTextColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_editorInset = reader->readInt32();
  m_editorHeight = reader->readInt32();
  // The three editor backgrounds arrive as disabled, normal, focused, the order paint maps them
  // through kEditorBackgroundIds.
  for (auto& background : m_editorBackgrounds) keepIfRead(background, reader->readBackground());
  keepIfRead(m_editorFont, reader->readFontRef());
  m_editorMargin = reader->readMargin();
  m_cellColumns = reader->readInt32();
  m_cellRows = reader->readInt32();

  // The defaults come from the package's string array, not from the record: a vector of this reading's own, so a
  // record that turns out damaged leaves the delegate's list as it was.
  m_defaultItems = new TObjectVector();
  int count = 0;
  TString* texts = reader->getStringArray(kDefaultItemsId, &count);
  for (int i = 0; texts && !m_defaultItems.isNull() && i < count; ++i) {
    // An empty string becomes one space, so every default item has some text.
    TObjectRef<TObjTString> item(new TObjTString(texts[i].length() ? texts[i] : TString(" ")));
    m_defaultItems->addElement(item.get());
  }
  // The array is freed here; afterwards texts is only compared with null to decide the stored
  // count.
  delete[] texts;
  m_defaultItemCount = texts ? count : 0;

  // The record ends with four 16-bit values, given to the rectangle as x, y, width and height.
  int v[4];
  for (int& x : v) x = reader->readInt16();
  m_dialogRect = TRectangle(v[0], v[1], v[2], v[3]);
  return true;
}

TComponentUi* MrxsUiStandardDialog::clone(TComponentUi* target) {
  // With no target a new delegate is made. A target of another class, or a failing base clone,
  // gives null.
  auto* to = target ? dynamic_cast<MrxsUiStandardDialog*>(target) : new MrxsUiStandardDialog();
  if (!to || !MrxsUiDialog::clone(to)) return nullptr;
  // Every field, so a copy (and the skin reading, which fills a copy) keeps the whole record.
  to->m_buttonImage = m_buttonImage.get();
  to->m_gridMargin = m_gridMargin;
  to->m_buttonWidth = m_buttonWidth;
  to->m_buttonHeight = m_buttonHeight;
  to->m_hGap = m_hGap;
  to->m_vGap = m_vGap;
  to->m_gridFont = m_gridFont.get();
  to->m_gridTextColour = m_gridTextColour;
  to->m_editorInset = m_editorInset;
  to->m_editorHeight = m_editorHeight;
  for (int i = 0; i < 3; ++i) to->m_editorBackgrounds[i] = m_editorBackgrounds[i].get();
  to->m_editorFont = m_editorFont.get();
  to->m_editorMargin = m_editorMargin;
  to->m_defaultItemCount = m_defaultItemCount;
  to->m_defaultItems = m_defaultItems.get();
  to->m_cellColumns = m_cellColumns;
  to->m_cellRows = m_cellRows;
  return to;
}

bool MrxsUiStandardDialog::publishProperties() {
  MrxsUiDialog::publishProperties();
  setProperty(kButtonImage, 10, &m_buttonImage);
  // The title margin is published a second time, under this class's id.
  setProperty(kTitleMarginAgain, 5, &m_titleMargin);
  setProperty(kGridTextColour, 4, &m_gridTextColour);
  setProperty(kEditorInset, 0, &m_editorInset);
  setProperty(kEditorHeight, 0, &m_editorHeight);
  setProperty(kCellColumns, 0, &m_cellColumns);
  return setProperty(kCellRows, 0, &m_cellRows);
}
