// The combo box: a drop-down selector made of a read-only edit field showing the selected item, an arrow beside it
// and a list that drops below them inside the combo box's own bounds (the box grows by the drop height while the
// list is open). SELECT opens the list and accepts its focused item, UP and DOWN move in it, CLEAR closes it; a tap
// on the field or the arrow toggles it and a tap on an item selects the item. While open it listens to the touches
// its parent receives, so that a touch elsewhere closes it; inside a scroll pane it scrolls the pane to show the
// list and back on close. Its skin delegate places and paints the three children.
#pragma once
#include <cstdint>

#include "t_class.h"
#include "t_container.h"

class TImageLabel;
class TList;
class TTextField;

class TComboBox : public TContainer {
 public:
  // Raised with parameter 0 each time an item is selected.
  enum { EV_ITEM_SELECTED = 64 };
  // The skin property that gives the drop height when the box has none of its own.
  enum { SKIN_DROP_HEIGHT = 52000 };

  TComboBox();
  ~TComboBox() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  // Losing the focus closes an open list.
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  // The touches the parent (source: the parent) or the list (source: the list) receives while the list is open.
  bool handleListenedTouchEvent(TEvent* event, TComponent* source) override;
  // Forwarded to the list.
  bool isTraversable() override;
  void setTraversable(bool on) override;
  // The three children are fixed: every other child operation is refused (-1 or false) and changes nothing.
  int add(TComponent* child) override;
  bool insert(int index, TComponent* child) override;
  bool remove(TComponent* child) override;
  bool removeAt(int index) override;
  bool removeAll() override;
  void setComponentAt(int index, TComponent* child) override;

  virtual TList* getList();
  virtual TTextField* getEditField();
  virtual TImageLabel* getArrow();
  virtual int getItemCount();
  // -1 when none.
  virtual int getSelectedIndex();
  // Shows the item's text in the field, focuses the item in the list and raises event 64; an index that names no
  // item does nothing.
  virtual void setSelectedIndex(int index);
  virtual int getFocusedItemIndex();
  virtual void setFocusedItemIndex(int index);
  virtual bool isOpen();
  virtual int getDropHeight();
  // Negative heights are ignored.
  virtual void setDropHeight(int height);
  // 0 number, 1 arrow, 2 plain (the list's plain style); other values are ignored.
  virtual void setItemStyle(int style);
  virtual int getItemStyle();
  virtual bool addItem(const TString& text);
  virtual bool insertItem(int index, const TString& text);
  // The field follows when the item is the selected one.
  virtual bool setItemText(int index, const TString& text);
  // The selection stays on its item: removing it leaves none (-1, an empty field), removing an earlier item lowers
  // the index.
  virtual bool removeItem(int index);
  // No selection is left (-1, an empty field).
  virtual bool removeAllItems();
  // Nothing when already open.
  virtual void openList();
  // Nothing when closed. Shrinks the box by exactly the height the opening added.
  virtual void closeList();

  // How far the parent scroll pane was scrolled to show the open list.
  int getScrollCorrection();

 private:
  struct Record;
  Record* m_cbrecord;
  void pressLooks(const CJepPoint& p);
  void clearPressedLooks();
  // A release on the field-and-arrow row inside a scroll pane: scrolls the pane so that the open list shows.
  void correctParentScroll(TContainer* parent, const TRectangle& box, int rowHeight);
};
