// The component that holds other components: an ordered list of children held by reference, one focused child,
// focus moved by the arrow keys, key and touch events routed to children, children painted in a fixed order
// (the focused one last), flowing placement, and auto-size validation.
#pragma once
#include "object_vector.h"
#include "t_class.h"
#include "t_component.h"

class TContainer : public TComponent {
 public:
  // Container flag bits.
  enum : uint32_t {
    CFLAG_ORIENTATION = 3u,  // 0 any arrow, 1 horizontal (LEFT, RIGHT), 2 vertical (UP, DOWN)
    CFLAG_PLAIN_ORDER = 1u << 2,
    CFLAG_TRAVERSABLE = 1u << 3,
    CFLAG_SELECT_HANDLED = 1u << 4,
    CFLAG_FLOW_LAYOUT = 1u << 5,
    CFLAG_CLIP_CHILDREN = 1u << 6,
    CFLAG_TOUCH_FALLBACK = 1u << 7,
  };
  // Starts of the focus search.
  enum { SEARCH_FROM_FOCUSED = -1, SEARCH_FROM_LAST = -2, SEARCH_FROM_FIRST = 0 };

  TContainer();
  ~TContainer() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  void setWindow(TWindow* window) override;
  TComponent* findComponentByTag(int tag) override;
  TComponent* findFocusable(bool focusedOnly) override;
  void setAutoSize(bool on) override;
  void setSizeChanged(bool changed, bool force) override;
  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  bool validate() override;
  // Without a cached rendering the children are painted; with one (the store's build) the picture is drawn in
  // their place.
  bool paint(CJepGraphics* g) override;
  bool computeBounds() override;
  // A layout request also drops the cached rendering.
  void setLayoutNeeded(bool on) override;

  virtual int getLayoutDirection();
  virtual void setLayoutDirection(int orientation);
  virtual bool isPlainChildOrder();
  virtual void setPlainChildOrder(bool on);
  virtual int getComponentCount();
  virtual int getComponentIndex(TComponent* child);
  virtual TComponent* getComponent(int index);
  virtual void setComponentAt(int index, TComponent* child);
  virtual TComponent* getFocusedComponent();
  virtual void setFocusedComponent(TComponent* child);
  virtual int getFocusedIndex();
  virtual void setFocusedIndex(int index);
  virtual int getPreviousFocusedIndex();
  virtual bool isSelectHandled();
  virtual void setSelectHandled(bool on);
  virtual bool isTraversable();
  virtual void setTraversable(bool on);
  virtual void setClipChildren(bool on);
  virtual bool isClipChildren();
  virtual bool isTouchFallback();
  virtual void setTouchFallback(bool on);
  virtual int add(TComponent* child);
  virtual bool insert(int index, TComponent* child);
  virtual bool remove(TComponent* child);
  virtual bool removeAt(int index);
  virtual bool removeAll();
  virtual TRectangle getChildrenBounds();
  virtual TComponent* findNextFocusable(int key, int& index);
  virtual bool isFlowLayout();
  virtual void setFlowLayout(bool on);
  virtual void arrangeChildren();
  virtual void fireSelection();
  virtual void onChildPressed();
  virtual void onChildReleased();
  // The cached rendering: a picture of the container with its children, which its paint draws in their place
  // until it is dropped. Made once, by the screen's graphics context, filled with the container's plain-colour
  // background or else the colour given (the store's build makes it; the widget host's build never does).
  virtual void cacheRendering(TColor fill);
  virtual bool hasCachedRendering();
  virtual void dropCachedRendering();

  // The focus search: from `start` (SEARCH_FROM_FOCUSED, SEARCH_FROM_LAST, SEARCH_FROM_FIRST or one index above
  // 0) in the direction of the key; the child found (index in `index`) or null.
  TComponent* searchFocusable(int key, int start, int& index);

 private:
  bool cflag(uint32_t bit) const;
  void setCflag(uint32_t bit, bool on);
  static bool canTakeFocus(TComponent* c);
  // Places the child after the reference by the child's layout type and gap.
  static void placeAfter(TComponent* child, const TRectangle& reference);
  // Sets the bounds, keeping "applied" in the outline-margin mark when it was there.
  static void moveKeepingMargin(TComponent* child, const TRectangle& r);
  void makeFocused(int index, TComponent* child);
  bool routeTouchTo(TComponent* child, TEvent* event, bool focusedFirst);

  struct Record;
  Record* m_crecord;
};
