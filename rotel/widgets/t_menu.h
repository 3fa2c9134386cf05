// The pop-up menu: a dialog whose content pane holds one list of items. Any item may own a sub-menu, another menu
// pushed on the same window stack above its parent, so a menu is a tree of windows with one branch open at a time.
// The menu opens sub-menus and closes the chain on keys and taps, gives itself default soft keys, and reports the
// item chosen as component events that reach the root menu's caller.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "object_vector.h"
#include "t_frame.h"

class TList;
class TMenu;

// The menu's own state beside the dialog's.
struct TMenuData {
  enum : uint32_t {
    SIZE_LIMITED = 1u << 0,
    ALIGNMENT = 1u << 1,
    LEVEL_SHIFT = 2,
    LEVEL_MASK = 0xFFu << LEVEL_SHIFT,
    LEFT_CLOSES_ROOT = 1u << 10,
    ROOT_ALIGNMENT = 1u << 17,
    OPEN = 1u << 18,
    MOVED = 1u << 19,
    NUMBER_CHOICE = 1u << 20,
  };

  // Element i belongs to row i: the row's sub-menu, or a bare component when the row has none.
  TObjectVector* getSubMenuVector();

  TObjectRef<TObjectVector> subMenus;
  // How many sub-menus hang below this menu; the vector is consulted only while it is above 0.
  int32_t subMenuCount = 0;
  TObjectRef<TList> list;
  TMenu* parent = nullptr;  // not a counted reference: the parent owns this menu
  uint32_t flags = SIZE_LIMITED | (1u << LEVEL_SHIFT) | LEFT_CLOSES_ROOT;
};

class TMenu : public TDialog {
 public:
  // Component events of the menu beside the action (1) a tapped leaf sends with its row's content as source.
  enum { EV_CHOSEN = 160, EV_FOCUS_MOVED = 161, EV_PAGE_CHANGED = 162 };

  TMenu();
  ~TMenu() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The menu looks like its list.
  TBackground* getBackground(int state) override;
  void setBackground(TBackground* background, int state) override;
  // A null delegate takes the class's default of the "mrxs" set; with replace, the sub-menus get the same first.
  bool setComponentUi(TComponentUi* ui, bool replace) override;
  void setEnabled(bool on) override;
  bool handleKeyEvent(TEvent* event) override;
  // The list offers each touch here first: a release on a row opens its sub-menu or chooses it.
  bool handleListenedTouchEvent(TEvent* event, TComponent* source) override;
  // A menu's content changes only through its item operations.
  int add(TComponent* child) override;
  bool insert(int index, TComponent* child) override;
  bool remove(TComponent* child) override;
  bool removeAt(int index) override;
  bool removeAll() override;
  // Refuses an empty menu; gives the menu its soft keys; never starts the dialog's auto-close timer.
  bool onPushed(TWindowStack* stack) override;
  // Delivered to the caller: this window's handler, else the parent menu's caller.
  bool handleComponentEvent(TEvent* event) override;

  // This window's handler, or up the parent menus; null at a root without one.
  virtual TNotificationHandler* getCaller();
  virtual int getAlignment();
  // 0 left, 1 right; any other value is 0. A root menu stores it as the root alignment too.
  virtual void setAlignment(int alignment);
  virtual bool isSizeLimited();
  virtual void setSizeLimited(bool on);
  virtual bool isFixedRows();
  virtual void setFixedRows(bool on);
  virtual int getItemsPerPage();
  virtual void setItemsPerPage(int count);
  virtual bool isVolumeKeyScrolling();
  virtual void setVolumeKeyScrolling(bool on);
  virtual bool isLeftKeyClosing();
  virtual void setLeftKeyClosing(bool on);
  // The list's focused row; named apart from the window's own focused child, which the window still needs.
  virtual int getFocusedItemIndex();
  virtual void setFocusedItemIndex(int index);
  virtual TComponent* getFocusedItem();
  virtual int getLevel();
  virtual TMenu* getSubMenu(int index);
  virtual TMenu* getParentMenu();
  virtual TList* getList();
  virtual int getItemCount();
  virtual int getItemId(int index);
  virtual TString getItemText(int index);
  virtual bool setItemText(int index, const TString& text);
  virtual bool isItemEnabled(int index);
  virtual void setItemEnabled(int index, bool enabled);
  virtual void setItemImage(int index, int value, TImage* image);
  virtual TImage* getItemImage(int index);
  virtual bool addItem(TComponent* content, int id, bool enabled);
  virtual bool addItem(const TString& text, int id, bool enabled);
  // Index 0 .. count - 1; at 0 into an empty menu it appends.
  virtual bool insertItem(int index, TComponent* content, int id, bool enabled);
  virtual bool insertItem(int index, const TString& text, int id, bool enabled);
  virtual bool setItem(int index, TComponent* content, bool enabled);
  virtual bool setItem(int index, const TString& text, bool enabled);
  virtual bool removeItem(int index);
  // Empties this menu and every sub-menu below it.
  virtual bool removeAllItems();
  virtual TMenu* getOrCreateSubMenu(int index);
  virtual void setLevel(int level);
  virtual bool isMoved();
  virtual void setMoved(bool on);

  bool isOpenMenu() const;
  int getSubMenuCount() const;

 private:
  bool mflag(uint32_t bit) const;
  void setMflag(uint32_t bit, bool on);
  bool inRange(int index);
  bool hasSubMenus() const;
  TMenu* subMenuAt(int index);
  bool addOrInsert(int index, bool append, TComponent* content, const TString& text, int id, bool enabled);
  bool send(int code, TComponent* source, intptr_t parameter);
  void giveSoftkeys();
  bool openSubMenu(TMenu* sub);
  bool chooseLeaf(TEvent* event);
  void popChain(TWindowStack* stack, bool releaseRoot);
  bool keyUpDown(TEvent* event);
  bool numberChoice(TEvent* event);

  TMenuData* m_mdata;
};
