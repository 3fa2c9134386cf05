// The standard input dialog: a dialog that enters symbols or words with the number keys. An editor field sits at the
// bottom of its content pane and a grid of 8 or 12 buttons above it shows one page of a list of strings; a number
// key (or a tap on a button) inserts the matching button's string at the editor's caret, UP and DOWN turn the
// pages, SELECT accepts. A text field opens it for its symbol mode, names itself in the dialog's "dialog.caller"
// property and gets the edited text back when the dialog leaves the window stack. The skin fills the buttons,
// places the parts and supplies the default items.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "object_vector.h"
#include "t_frame.h"

class TTextField;

class TStandardDialog : public TDialog {
 public:
  // Tags by which the dialog and its skin find the parts.
  enum { TAG_PAGE_LABEL = 1, TAG_GRID = 3, TAG_EDITOR = 4 };
  // Component event fired when CLEAR on an empty editor closes the dialog.
  enum { EV_CLOSED_BY_CLEAR = 33 };

  // Empty title, type 2.
  TStandardDialog();
  TStandardDialog(const TString& title, int type);
  ~TStandardDialog() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  // A gained focus takes the caller's editing settings into the editor (never its text, which the editor got when
  // the dialog was pushed: text typed here survives a popup closing over the dialog).
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  // Copies the caller's settings and text into the editor.
  bool onPushed(TWindowStack* stack) override;
  // Gives the editor's text and caret back to the caller.
  bool onRemoved() override;
  // The dialog never sizes itself from its content: always passes false.
  void setAutoSize(bool on) override;

  // 0, 1 (8 buttons a page) or 2 (12 buttons a page); a new type rebuilds the buttons.
  int getType();
  void setType(int type);
  int getPage();
  // Below 1 goes to the last page, past the last page to the first.
  void setPage(int page);
  // Type 0: 0; else at least 1, also for an empty list.
  int getPageCount();
  // The dialog holds the vector given.
  bool setItems(TObjectVector* items);
  // Empties the dialog's own vector and fills it with the strings, in order.
  bool setItems(const char** strings, int count);
  TObjectVector* getItems();
  // Inserts the text at the editor's caret.
  void setText(const TString& text);
  TString getEditorText();
  int getEditorCursorPosition();
  // The text SELECT accepted; empty until then.
  TString getResultText();
  bool isPageLabelVisible();
  void setPageLabelVisible(bool on);
  // The caller's settings and text into the editor, then the editor's caret at cursor.
  void initEditorFromCaller(int cursor);
  // The "dialog.caller" property: the text field the dialog works for, or null.
  TTextField* getCaller();
  TTextField* getEditor();

 private:
  struct Record;
  void build(const TString& title, int type);
  TContainer* grid();
  int perPage();
  void addButtons(TContainer* grid, int count);
  void refresh();
  void turnPage(int page);
  bool gridKey(int key);
  bool passToEditor(TEvent* event);
  void copySettingsFromCaller(TTextField* caller, bool scrollArrows);

  Record* m_srecord;
};
