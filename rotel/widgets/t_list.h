// The list: a vertical scroll pane whose children are item rows (a marker label and the item's content), with a
// selection model (none, single or multiple choice), item markers, number keys that choose rows, paging by fixed
// rows and a ticker option for long texts. It draws nothing itself: its skin delegate reads its state.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "t_class.h"
#include "t_image.h"
#include "t_scroll_pane.h"
#include "t_timer.h"

// What a list keeps per row beside the row itself.
class TListItemInfo : public TObject {
  JEP_DECLARE_CLASS()

 public:
  enum : uint32_t { SELECTED = 1u << 16, MARKER_IMAGE = 1u << 17 };

  explicit TListItemInfo(int id = 0) : itemId(id) {}

  uint32_t flags = 0;
  // Held here as well as by the row's marker label, so that neither holder outlives the picture.
  TObjectRef<TImage> markerImage;
  int markerValue = 0;
  int itemId = 0;
};

struct TListData;

class TList : public TScrollPane {
 public:
  // Selection types and item styles.
  enum { SELECT_MULTIPLE = 2, SELECT_NONE = 4, SELECT_SINGLE = 5 };
  enum { STYLE_NUMBER = 0, STYLE_ARROW = 1, STYLE_THUMBNAIL = 2, STYLE_PLAIN = 3 };
  // Component events of the list beside the container's 32 (focus) and 33 (the focused row acted on). 98 carries
  // the new first row of the visible range.
  enum { EV_PAGE_CHANGED = 96, EV_SELECTION_CHANGED = 97, EV_VISIBLE_RANGE = 98 };
  // How long a multi-digit number waits for its next digit.
  enum { NUMBER_WAIT_MS = 500 };

  TList();
  ~TList() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  void setFocusedComponent(TComponent* child) override;
  void setFocusedIndex(int index) override;
  bool removeAt(int index) override;
  bool removeAll() override;
  bool computeVisibleRange(int anchor, int mode) override;
  void onTimer(void* parameter) override;

  virtual bool isItemSelected(int index);
  virtual int getSelectedIndex();
  // Multiple choice only (else -1): (-1, -1) is the whole list; a negative from and a to past the end are clamped,
  // a from past the end, a to below 0 or from above to give -1.
  virtual int getSelectedCount(int from, int to);
  virtual int getSelectedIndices(int* out, int capacity, int from, int to);
  virtual void setItemSelected(int index, bool selected);
  virtual void selectItem(int index);
  virtual TString getItemText(int index);
  virtual void setItemText(int index, const TString& text);
  virtual int getSelectionType();
  virtual void setSelectionType(int type);
  virtual int getItemStyle();
  virtual void setItemStyle(int style);
  virtual bool isMarkerOnRight();
  virtual void setMarkerOnRight(bool on);
  virtual bool isFixedRows();
  virtual void setFixedRows(bool on);
  virtual bool isLeftRightPaging();
  virtual void setLeftRightPaging(bool on);
  virtual bool isNumberKeySelection();
  virtual void setNumberKeySelection(bool on);
  virtual bool isMultiDigitNumber();
  virtual void setMultiDigitNumber(bool on);
  virtual bool isNumberKeyFocusOnly();
  virtual void setNumberKeyFocusOnly(bool on);
  virtual bool isMarkerImagesUsed();
  virtual void setMarkerImagesUsed(bool on);
  virtual void setItemMarkerImage(int index, int value, TImage* image);
  virtual bool hasItemMarkerImage(int index);
  // The row's own picture in its marker label (a thumbnail), not a marker: numbers still choose the row.
  virtual void setItemImage(int index, TImage* image);
  virtual TImage* getItemMarkerImage(int index);
  virtual int getItemMarkerValue(int index);
  virtual int getItemId(int index);
  virtual bool setItemId(int index, int id);
  virtual int getItemsPerPage();
  // Values below 1 are taken as 1: the paging divides by it.
  virtual void setItemsPerPage(int count);
  virtual bool isItemTicker();
  virtual void setItemTicker(bool on);
  virtual bool isPageMode();
  virtual void setPageMode(bool on);
  // The rows that the last paint of the list's whole visible part drew (first, last); (0, 0) until one has. Not the
  // scroll pane's range of the same name (by reference), which key scrolling keeps.
  using TScrollPane::getVisibleRange;
  virtual void getVisibleRange(int* first, int* last);
  // Whether the skin may draw the rows from pictures of themselves while no row is pressed; off at first.
  virtual bool isItemCacheEnabled();
  virtual void setItemCacheEnabled(bool on);
  virtual bool addItem(const TString& text, int id, int tag, bool enabled);
  virtual bool addItem(TComponent* content, int id, int tag, bool enabled);
  virtual bool insertItem(int index, const TString& text, int id, int tag, bool enabled);
  virtual bool insertItem(int index, TComponent* content, int id, int tag, bool enabled);
  virtual bool setItem(int index, const TString& text, int id, bool enabled);
  virtual bool setItem(int index, TComponent* content, int id, bool enabled);
  virtual bool isFocusBarShown();
  void setFocusBarShown(bool shown) override;
  // Stores the drawn rows that getVisibleRange(int*, int*) answers; a new first row is announced first (event 98
  // with that row), so that a handler still reads the previous range. The skin calls it after a full paint.
  virtual void reportVisibleRange(int first, int last);
  // True while the item cache is on and no row of the list is pressed by a touch.
  virtual bool isDrawingFromCache();
  // Changes the state only while the item cache is on.
  virtual void setDrawingFromCache(bool on);

  // Shows the page of fixed rows holding the index: the offset and the bar moved to it, the list repainted.
  void scrollToPageOf(int index);
  // The item's content (its second child), or null.
  TComponent* getItemContent(int index);

 private:
  bool flag(uint32_t bit) const;
  void setFlag(uint32_t bit, bool on);
  TListItemInfo* info(int index);
  bool inRange(int index);
  int viewportHeight();
  bool buildItem(int index, bool append, TComponent* content, const TString& text, int id, int tag, bool enabled);
  bool replaceItem(int index, TComponent* content, const TString& text, int id, bool enabled);
  void bringIntoView(int index);
  bool scrollForChoice(int index, int cur);
  void focusMoveRepaint(TComponent* old, TComponent* now);
  void showPage(int start, int end, int scrollIndex);
  bool keyUpDown(TEvent* event, int key);
  bool keyLeftRight(int key);
  bool keyVolume(bool up);
  bool selectAction(TEvent* event);
  bool numberKey(TEvent* event, int key, int kind);
  bool focusChosen(int index, TObjectRef<TComponent>& old, bool& scrolled);
  bool chooseItem(TEvent* event, int index);
  void completeNumber();
  void flushRepaint(bool first);

  TListData* m_ldata;
};
