// The standard input dialog.
#include "t_standard_dialog.h"

#include "boxed_values.h"
#include "t_label.h"
#include "t_text_field.h"
#include "t_window_stack.h"

namespace {
// The property key under which openSymbolDialog stores the opening text field. getCaller reads the
// field back through it.
const char kCallerKey[] = "dialog.caller";
// The image label skin's gap around its image.
// The image label delegate's image gap, numbered differently in the store's skins.
#ifdef ROTEL_STORE_BUILD
const int kImageGapProperty = 25005;
#else
const int kImageGapProperty = 25000;
#endif
// The editor keeps this limit until copySettingsFromCaller replaces it with the caller's own.
const int kEditorMaxLength = 100;

// Flag layout: bits 0-1 hold the type and bits 2-9 hold the 1-based page. Bit 10 (ENTERED) is set
// once a key has reached the editor or the grid, and SOFT2 reads it.
enum : uint32_t { TYPE_MASK = 0x3u, PAGE_SHIFT = 2, PAGE_MASK = 0xFFu << PAGE_SHIFT, ENTERED = 1u << 10 };

// The parts of a grid button and of the page label: text below the image, centred both ways.
void dressLabel(TImageLabel* label) {
  label->setTextPosition(416);
  label->setAlignment(18);
}
}  // namespace

struct TStandardDialog::Record {
  // The record starts at page 1 and type 0. So build's setType with any type other than 0 differs
  // from the stored type and builds the buttons.
  uint32_t flags = 1u << PAGE_SHIFT;
  TString result;
  TObjectRef<TTextField> editor;
  // A fresh empty vector, so getPageCount and gridKey work before any setItems call.
  TObjectRef<TObjectVector> items{new TObjectVector()};
};

JEP_IMPLEMENT_INSTANCE_CLASS(TStandardDialog, TDialog)

TStandardDialog::TStandardDialog() : m_srecord(nullptr) { build(TString(""), 2); }

TStandardDialog::TStandardDialog(const TString& title, int type) : m_srecord(nullptr) { build(title, type); }

TStandardDialog::~TStandardDialog() {
  delete m_srecord;
  m_srecord = nullptr;
}

// The record must exist before any step below, because setType reads and writes its flags. The
// grid is added before setType runs, since setType finds it by tag to fill it with buttons. With
// type 0 no buttons are built, because the stored type is already 0.
void TStandardDialog::build(const TString& title, int type) {
  m_srecord = new Record();
  setTitle(title);
  if (TContainer* bar = getTitleBar()) {
    TObjectRef<TImageLabel> page(new TImageLabel());
    page->setTag(TAG_PAGE_LABEL);
    dressLabel(page.get());
    if (TComponentUi* ui = page->getComponentUi()) {
      // The gap margin is assigned on the UI object that getUnshared returns, and the label is
      // then given that object.
      TObjectRef<TComponentUi> own(ui->getUnshared(true));
      if (!own.isNull()) {
        TMargin gap(5, 0, 5, 0);
        own->assignProperty(kImageGapProperty, &gap);
        page->setComponentUi(own.get(), true);
      }
    }
    bar->add(page.get());
  }
  if (TContainer* pane = getContentPane()) {
    TObjectRef<TTextField> editor(new TTextField());
    editor->setTag(TAG_EDITOR);
    editor->setFocusable(true);
    editor->setMaxLength(kEditorMaxLength);
    editor->setShowsModeOnSoftkey(false);
    editor->setCursorBlink(false);
    pane->add(editor.get());
    // The record keeps the editor, so getEditor needs no search by tag.
    m_srecord->editor = editor;
    TObjectRef<TContainer> grid(new TContainer());
    grid->setTag(TAG_GRID);
    grid->setClipChildren(true);
    pane->add(grid.get());
  }
  setPageLabelVisible(true);
  setAutoSize(false);
  setCentered(true);
  setType(type);
  setSoftkeyShown(true);
}

bool TStandardDialog::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  // A name that answerGetThis answers is not passed on to the dialog base.
  if (answerGetThis(name, this, result)) return true;
  return TDialog::brokerFunction(name, arg1, arg2, result);
}

// ---- type, pages and items ---------------------------------------------------------------------------------------

TContainer* TStandardDialog::grid() {
  TContainer* pane = getContentPane();
  // Null when there is no content pane or no component with TAG_GRID. setType then changes the
  // type without building buttons.
  return pane ? dynamic_cast<TContainer*>(pane->findComponentByTag(TAG_GRID)) : nullptr;
}

int TStandardDialog::getType() { return static_cast<int>(m_srecord->flags & TYPE_MASK); }

// Types 0 and 1 both count 8 items a page.
int TStandardDialog::perPage() { return getType() == 2 ? 12 : 8; }

void TStandardDialog::addButtons(TContainer* grid, int count) {
  for (int i = 0; i < count; ++i) {
    TObjectRef<TImageLabel> button(new TImageLabel());
    button->setFocusable(true);
    dressLabel(button.get());
    grid->add(button.get());
  }
}

void TStandardDialog::setType(int type) {
  // An unchanged type returns at once and keeps the current buttons.
  if (type == getType()) return;
  if (TContainer* g = grid()) {
    g->removeAll();
    addButtons(g, type == 2 ? 12 : 8);
  }
  // Only the low two bits are stored, so a type of 6 is stored as 2.
  m_srecord->flags = (m_srecord->flags & ~TYPE_MASK) | (static_cast<uint32_t>(type) & TYPE_MASK);
  setLayoutNeeded(true);
}

int TStandardDialog::getPage() { return static_cast<int>((m_srecord->flags & PAGE_MASK) >> PAGE_SHIFT); }

void TStandardDialog::turnPage(int page) {
  // The page is kept in 8 bits with no range check. setPage and the UP/DOWN handler wrap the page
  // before calling this.
  m_srecord->flags = (m_srecord->flags & ~PAGE_MASK) | ((static_cast<uint32_t>(page) & 0xFFu) << PAGE_SHIFT);
}

void TStandardDialog::setPage(int page) {
  int count = getPageCount();
  // Example with 3 pages: 0 becomes 3, 4 becomes 1, and 2 stays 2.
  turnPage(page < 1 ? count : (page > count ? 1 : page));
  refresh();
}

int TStandardDialog::getPageCount() {
  int type = getType();
  if (type != 1 && type != 2) return 0;
  int n = m_srecord->items.isNull() ? 0 : m_srecord->items->size();
  // Integer division truncates toward zero, so an empty list gives (0-1)/12+1 = 1 page. With type
  // 2, 12 items give 1 page and 13 give 2. With type 1, 25 items give 4 pages.
  return (n - 1) / perPage() + 1;
}

bool TStandardDialog::setItems(TObjectVector* items) {
  // A null vector is accepted, and the item count then reads as 0.
  m_srecord->items = items;
  setLayoutNeeded(true);
  return true;
}

bool TStandardDialog::setItems(const char** strings, int count) {
  // A vector is made again if setItems was given null earlier. Null entries become empty strings,
  // and a null array only empties the list.
  if (m_srecord->items.isNull()) m_srecord->items = new TObjectVector();
  TObjectVector* items = m_srecord->items.get();
  if (!items) return false;
  items->removeAllElements();
  for (int i = 0; strings && i < count; ++i) {
    TObjectRef<TObjTString> item(new TObjTString(TString(strings[i] ? strings[i] : "")));
    items->addElement(item.get());
  }
  setLayoutNeeded(true);
  return true;
}

TObjectVector* TStandardDialog::getItems() { return m_srecord->items.get(); }

void TStandardDialog::refresh() {
  setLayoutNeeded(true);
  TContainer* bar = getTitleBar();
  TContainer* pane = getContentPane();
  if (!bar || !pane) return;
  // The title bar and content pane bounds are relative to the dialog, so their union is moved by
  // the dialog's location before the repaint.
  TRectangle area = bar->getBounds().getUnion(pane->getBounds());
  area.move(getLocation());
  repaint(area);
}

// ---- the editor and the caller -----------------------------------------------------------------------------------

TTextField* TStandardDialog::getEditor() { return m_srecord->editor.get(); }

TTextField* TStandardDialog::getCaller() { return dynamic_cast<TTextField*>(get(TString(kCallerKey))); }

void TStandardDialog::setText(const TString& text) {
  TTextField* editor = getEditor();
  if (!editor) return;
  // The text is inserted at the caret, not substituted for what is there; the rest of the editor's
  // text stays.
  editor->insertText(text, editor->getCursorPosition());
  editor->repaint();
}

TString TStandardDialog::getEditorText() { return getEditor() ? getEditor()->getText() : TString(""); }

int TStandardDialog::getEditorCursorPosition() { return getEditor() ? getEditor()->getCursorPosition() : 0; }

TString TStandardDialog::getResultText() { return m_srecord->result; }

bool TStandardDialog::isPageLabelVisible() {
  TContainer* bar = getTitleBar();
  TComponent* label = bar ? bar->findComponentByTag(TAG_PAGE_LABEL) : nullptr;
  return label && label->isVisible();
}

void TStandardDialog::setPageLabelVisible(bool on) {
  TContainer* bar = getTitleBar();
  if (TComponent* label = bar ? bar->findComponentByTag(TAG_PAGE_LABEL) : nullptr) label->setVisible(on);
}

void TStandardDialog::copySettingsFromCaller(TTextField* caller, bool scrollArrows) {
  TTextField* editor = getEditor();
  // The editor is not checked for null here; both callers check it first. Scroll arrows are copied
  // only when asked for, and initEditorFromCaller does not ask.
  if (scrollArrows) editor->setShowScrollArrows(caller->isShowScrollArrows());
  editor->setInPlaceEditingAlways(caller->isInPlaceEditing());
  editor->setCursorBlink(caller->isCursorBlinking());
  // The caller's limit replaces kEditorMaxLength.
  editor->setMaxLength(caller->getMaxLength());
  editor->setCursorVisible(caller->isCursorVisible());
  editor->setOverwriteMode(caller->isOverwriteMode());
}

void TStandardDialog::initEditorFromCaller(int cursor) {
  TTextField* editor = getEditor();
  if (!editor) return;
  if (TTextField* caller = getCaller()) {
    copySettingsFromCaller(caller, false);
    editor->setText(caller->getText());
  }
  // The caret is placed even when there is no caller.
  editor->setCursorPosition(cursor);
}

bool TStandardDialog::onPushed(TWindowStack* stack) {
  TTextField* caller = getCaller();
  if (caller && getEditor()) {
    // The text is taken once, when the dialog opens; a later focus gain (a popup over the dialog closing) keeps
    // what was typed since.
    copySettingsFromCaller(caller, true);
    getEditor()->setText(caller->getText());
  }
  return TDialog::onPushed(stack);
}

void TStandardDialog::setFocused(bool focused, const TEvent* cause) {
  TContainer::setFocused(focused, cause);
  TTextField* caller = getCaller();
  if (focused && caller && getEditor()) copySettingsFromCaller(caller, true);
}

bool TStandardDialog::onRemoved() {
  TObject::DispatchScope hold(this);
  TTextField* caller = getCaller();
  TTextField* editor = getEditor();
  if (caller && editor) {
    // The reference keeps the caller alive while its text is rewritten.
    TObjectRef<TTextField> keep(caller);
    // The caller's whole text is swapped for the editor's, and then the caller gets the editor's
    // caret.
    caller->deleteText(0, caller->getText().length());
    caller->insertAtCursor(editor->getText());
    caller->setCursorPosition(editor->getCursorPosition());
    caller->repaint();
  }
  return TDialog::onRemoved();
}

void TStandardDialog::setAutoSize(bool) { TDialog::setAutoSize(false); }

// ---- keys and touches --------------------------------------------------------------------------------------------

bool TStandardDialog::passToEditor(TEvent* event) {
  TTextField* editor = getEditor();
  int key = event->getKeyValue();
  bool repeat = event->getKeyEventType() == TEvent::KEY_REPEATED;
  // CLEAR pressed (not repeated) on an empty editor fires EV_CLOSED_BY_CLEAR and pops the dialog.
  // The key is still fed to the editor afterwards if an editor exists.
  if (key == JEP_KEY_CLEAR && !repeat && getEditorText().length() == 0) {
    fireEvent(EV_CLOSED_BY_CLEAR, 0);
    if (TWindowStack* stack = getWindowStack()) stack->pop(nullptr, true);
  }
  if (!editor) return false;
  TObjectRef<TTextField> keep(editor);
  // Any key that reaches the editor counts as entered input for SOFT2.
  m_srecord->flags |= ENTERED;
  auto value = static_cast<JepKeyValue>(key);
  unsigned char native = event->getNativeKeyCode();
  // The editor gets a whole press-release sequence built from the one event, with a repeat in
  // between when the event was a repeat. The editor's answer to the release is returned.
  TEvent synthetic;
  synthetic.setKeyEvent(TEvent::KEY_PRESSED, value, native);
  editor->handleKeyEvent(&synthetic);
  if (repeat) {
    synthetic.setKeyEvent(TEvent::KEY_REPEATED, value, native);
    editor->handleKeyEvent(&synthetic);
  }
  synthetic.setKeyEvent(TEvent::KEY_RELEASED, value, native);
  return editor->handleKeyEvent(&synthetic);
}

bool TStandardDialog::gridKey(int key) {
  // Keys '1' to '9' give positions 0 to 8, '*' gives 9, '0' gives 10 and '#' gives 11. Example:
  // with type 2 on page 2, key '3' gives index (2-1)*12+2 = 14.
  int position = key == '*' ? 9 : key == '0' ? 10 : key == '#' ? 11 : key - '1';
  int index = (getPage() - 1) * perPage() + position;
  TObjectVector* items = getItems();
  auto* item = items ? dynamic_cast<TObjTString*>(items->elementAt(index)) : nullptr;
  if (item && getEditor()) {
    TTextField* editor = getEditor();
    editor->insertText(TString(*item), editor->getCursorPosition());
    editor->repaint();
  }
  // The key counts as handled even when no item is found at that index.
  return true;
}

bool TStandardDialog::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (event->getType() != TEvent::KEY_EVENT) return false;
  int kind = event->getKeyEventType();
  int key = event->getKeyValue();
  // Only presses go on, plus repeated CLEAR, so holding CLEAR keeps reaching the editor.
  if (kind != TEvent::KEY_PRESSED && !(kind == TEvent::KEY_REPEATED && key == JEP_KEY_CLEAR)) return false;
  switch (key) {
    case JEP_KEY_CLEAR:
    case JEP_KEY_LEFT:
    case JEP_KEY_RIGHT:
      return passToEditor(event);
    case JEP_KEY_UP:
    case JEP_KEY_DOWN: {
      int count = getPageCount();
      // DOWN wraps through an 8-bit value, the same width as the stored page. With 3 pages, DOWN
      // on page 3 gives 4, which wraps to 1. UP on page 1 gives 0, which wraps to 3.
      int page = key == JEP_KEY_UP ? getPage() - 1 : static_cast<int>(static_cast<uint8_t>(getPage() + 1));
      if (page < 1) page = count;
      if (page > count) page = 1;
      turnPage(page);
      refresh();
      return true;
    }
    case JEP_KEY_SELECT:
      // The accepted text is stored before the dialog is popped.
      m_srecord->result = getEditorText();
      if (TWindowStack* stack = getWindowStack()) stack->pop(nullptr, true);
      return true;
    case JEP_KEY_SOFT2:
      if (TTextField* caller = getCaller()) {
        TObjectRef<TTextField> keep(caller);
        // SOFT2 sets the caller's input mode to its last input mode when something was entered
        // here, else to -1. The dialog stays open.
        caller->setInputMode((m_srecord->flags & ENTERED) ? caller->getLastInputMode() : -1);
      }
      return true;
    default:
      // Only number keys, pound and star reach the grid; other keys are reported as unhandled.
      if (key != JEP_KEY_POUND && key != JEP_KEY_STAR && (key < JEP_KEY_NUM0 || key > JEP_KEY_NUM9)) return false;
      m_srecord->flags |= ENTERED;
      return gridKey(key);
  }
}

bool TStandardDialog::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // Only an up can insert a button's text; other touch kinds go to the dialog base.
  if (event->getTouchEventType() == TEvent::TOUCH_UP) {
    CJepPoint p = event->getPoint();
    TContainer* pane = getContentPane();
    TContainer* buttons = grid();
    for (int i = 0, n = getComponentCount(); pane && buttons && i < n; ++i) {
      TComponent* child = getComponent(i);
      if (child != pane || !child->isVisible() || !child->getBounds().contains(p)) continue;
      TRectangle pb = pane->getBounds(), gb = buttons->getBounds();
      // The point is turned into grid coordinates by subtracting the pane's and the grid's
      // origins. Example: p=(50,120) with the pane at (0,30) and the grid at (10,40) gives
      // q=(40,50).
      CJepPoint q(p.x - pb.getX() - gb.getX(), p.y - pb.getY() - gb.getY());
      for (int b = 0, m = buttons->getComponentCount(); b < m; ++b) {
        auto* button = dynamic_cast<TLabel*>(buttons->getComponent(b));
        // A hidden button has no item: it inserts nothing.
        if (button && button->isVisible() && button->getBounds().contains(q)) {
          setText(button->getText());
          return true;
        }
      }
    }
  }
  return TDialog::handleTouchEvent(event);
}

// ---- opened by a text field --------------------------------------------------------------------------------------

namespace {
// An image becomes an image label used as a softkey component; a null image gives a null
// reference.
TObjectRef<TComponent> imageKey(TImage* image) {
  TObjectRef<TComponent> key;
  if (!image) return key;
  TObjectRef<TImageLabel> shown(new TImageLabel());
  if (!shown.isNull()) shown->setImage(image, true, false);
  key = shown.get();
  return key;
}
}  // namespace

TDialog* openSymbolDialog(TTextField* field) {
  TWindow* window = field ? field->getWindow() : nullptr;
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  // The field must sit in a window that has a window stack; otherwise no dialog is made.
  if (!stack) return nullptr;
  TObjectRef<TStandardDialog> dialog(new TStandardDialog(field->getSkinText(TTextField::PROP_DIALOG_TITLE), 2));
  if (dialog.isNull()) return nullptr;
  dialog->setBounds(0, 0, 240, 200);
  dialog->setFocusable(true);
  TString text = field->getText();
  if (text.length() > 0) dialog->setText(text);
  // The field is stored before initEditorFromCaller runs, because that method finds the field
  // through this property.
  dialog->put(TString(kCallerKey), TObjectRef<IObject>(field));
  TImage* center = field->getSkinImage(TTextField::PROP_DIALOG_CENTER_IMAGE);
  TImage* right = field->getSkinImage(TTextField::PROP_DIALOG_RIGHT_IMAGE);
  // Skin images take precedence over skin texts, and the left softkey stays empty either way.
  if (center || right)
    dialog->setSoftkeyComponents(TObjectRef<TComponent>(), imageKey(center), imageKey(right), true);
  else
    dialog->setSoftkeys(TString(""), field->getSkinText(TTextField::PROP_DIALOG_CENTER_TEXT),
                        field->getSkinText(TTextField::PROP_DIALOG_RIGHT_TEXT));
  // Swaps the editor text for the field's and puts the editor's caret at the field's caret
  // position.
  dialog->initEditorFromCaller(field->getCursorPosition());
  stack->push(dialog.get(), nullptr);
  return dialog.get();
}
