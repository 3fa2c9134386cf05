// The base of every visual element of the toolkit: bounds, state flags, named properties (backgrounds per state,
// soft keys, behaviour), the UI delegate that lays it out and paints it, and its key, touch, focus and paint
// handling. Containers, windows and the widgets derive from it. Main thread only.
#pragma once
#include "component_ui.h"
#include "geometry.h"
#include "jep_graphics.h"
#include "object_hash.h"
#include "t_background.h"
#include "t_event.h"
#include "t_image.h"

class TBehavior;
class TContainer;
class TWindow;

// The component events of the toolkit (type 3 events).
enum JepComponentEvent {
  JEP_EV_ACTION = 1,
  JEP_EV_FOCUS_GAINED = 2,
  JEP_EV_FOCUS_LOST = 3,
  JEP_EV_BEHAVIOR = 4,
  JEP_EV_SOFT1 = 5,
  JEP_EV_SOFT2 = 6,
  JEP_EV_USER_ACTION = 7,
  JEP_EV_SIZE_CHANGED = 8,
  JEP_EV_PRESSED = 9,
  JEP_EV_RELEASED = 10,
  JEP_EV_FOCUSED_CHILD_CHANGED = 32,
  JEP_EV_SELECTION = 33,
  JEP_EV_CHILD_PRESSED = 34,
  JEP_EV_CHILD_RELEASED = 35,
  JEP_EV_WINDOW_COVERED = 64,
  JEP_EV_WINDOW_SHOWN = 65,
  JEP_EV_WINDOW_ABOVE_CLOSED = 66,
  JEP_EV_WINDOW_CLOSED = 67,
};

class TComponent : public TObjectHash, public IAnimationCallback, public IBackgroundAnimationTarget {
 public:
  // State flag bits.
  enum : uint32_t {
    FLAG_VISIBLE = 1u << 0,
    FLAG_FOCUSABLE = 1u << 1,
    FLAG_ENABLED = 1u << 2,
    FLAG_HAS_BEHAVIOR = 1u << 3,
    FLAG_AUTO_SIZE = 1u << 4,
    FLAG_LAYOUT_NEEDED = 1u << 16,
    FLAG_FOCUSED = 1u << 17,
    FLAG_BOUNDS_UNSET = 1u << 19,
    FLAG_BG_NORMAL = 1u << 20,
    FLAG_BG_FOCUSED = 1u << 21,
    FLAG_BG_FOCUSABLE = 1u << 22,
    FLAG_BG_DISABLED = 1u << 23,
    FLAG_SOFTKEYS = 1u << 25,
    FLAG_SOFTKEY_COMPONENTS = 1u << 26,
    FLAG_SIZE_CHANGED = 1u << 28,
    FLAG_PRESSED = 1u << 29,
  };
  // Background states: 0 chooses by the component's state.
  enum { BG_CHOOSE = 0, BG_NORMAL = 1, BG_FOCUSED = 2, BG_FOCUSABLE = 3, BG_DISABLED = 4 };
  // Layout types read by flowing containers.
  enum { LAYOUT_NONE = 0, LAYOUT_HORIZONTAL = 1, LAYOUT_VERTICAL = 2 };

  TComponent();
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  virtual TBackground* getBackground(int state);
  virtual void setBackground(TBackground* background, int state);
  virtual TRectangle getBounds();
  virtual void setBounds(int x, int y, int width, int height);
  virtual void setBounds(const TRectangle& r);
  virtual TRectangle getMaximumBounds();
  virtual void setMaximumBounds(const TRectangle& r);
  virtual TRectangle getMinimumBounds();
  virtual void setMinimumBounds(const TRectangle& r);
  virtual bool hasBehavior();
  virtual void setHasBehavior(bool has);
  virtual void setSoftkeys(TString left, TString center, TString right);
  virtual void getSoftkeys(TString& left, TString& center, TString& right);
  virtual void setSoftkeyComponents(TObjectRef<TComponent> left, TObjectRef<TComponent> center,
                                    TObjectRef<TComponent> right, bool useDefaultPos);
  virtual bool hasSoftkeys();
  virtual bool hasSoftkeyComponents();
  virtual void clearSoftkeys();
  virtual int getTag();
  virtual void setTag(int tag);
  virtual TWindow* getWindow();
  virtual void setWindow(TWindow* window);
  virtual TContainer* getParent();
  virtual void setParent(TContainer* parent);
  virtual TComponent* findComponentByTag(int tag);
  virtual TComponent* findFocusable(bool focusedOnly);
  virtual TBehavior* getBehavior();
  virtual void setBehavior(TBehavior* behavior);
  virtual TComponentUi* getComponentUi();
  virtual bool setComponentUi(TComponentUi* ui, bool replace);
  virtual bool hasCustomUi();
  virtual void getLayout(int& type, TDimension& gap);
  virtual void setLayout(int type, TDimension gap);
  virtual void repaint();
  virtual void repaint(const TRectangle& r);
  virtual TComponent* requestFocus(int tag);
  virtual bool isVisible();
  virtual void setVisible(bool on);
  virtual bool isFocusable();
  virtual void setFocusable(bool on);
  virtual bool isEnabled();
  virtual void setEnabled(bool on);
  virtual bool isAutoSize();
  virtual void setAutoSize(bool on);
  virtual bool isLayoutNeeded();
  virtual void setLayoutNeeded(bool on);
  virtual bool isFocused();
  virtual bool isBoundsUnset();
  virtual bool isSizeChanged();
  virtual void setSizeChanged(bool changed, bool force);
  virtual bool setInteractive(bool on);
  void setBackgroundAnimation(TImage* image) override;
  virtual bool captureTouch();
  virtual bool releaseTouch();
  virtual bool captureDrag();
  virtual bool releaseDrag();
  virtual TComponent* getPreviousDragOwner();
  virtual bool isPressed();
  virtual void setPressed(bool pressed, bool notify);
  virtual bool handleKeyEvent(TEvent* event);
  virtual bool handleTouchEvent(TEvent* event);
  virtual void setTouchListener(TComponent* listener);
  // The delegate's answer for the touch point: a part, zone or position code of its own; without a delegate 1
  // inside and 0 outside. Any non-zero answer counts as inside.
  virtual int hitTest(TEvent* event);
  // The cause is the key event that moved focus here, or null.
  virtual void setFocused(bool focused, const TEvent* cause = nullptr);
  virtual bool layout();
  virtual bool fireComponentEvent(TEvent* event);
  virtual bool validate();
  virtual TRectangle getValidatedBounds();
  virtual void setValidatedBounds(const TRectangle& r);
  virtual bool paint(CJepGraphics* g);
  virtual bool computeBounds();
  virtual CJepPoint getLocation();
  // Where this component's child coordinates start in its parent's coordinates: its location here; a scrolling
  // container moves it by its offset. Every mapping of a child point up the parents goes through it.
  virtual CJepPoint getChildOrigin();
  // The component's place on the screen: its location plus the child origins of its parents.
  virtual CJepPoint getAbsoluteLocation();
  // The part of the component that can be seen, on the screen: its bounds carried up through each parent's child
  // origin and cut down to each parent's bounds in turn (a parent it does not meet leaves it uncut).
  virtual TRectangle getVisibleScreenBounds();
  // Run-time type test against a class record: true for the records of the class's ancestors, never its own.
  virtual bool isKindOf(const TClass* cls) const;
  virtual bool handleBehaviorEvent(TEvent* event);
  virtual TComponent* getTouchListener();
  virtual bool handleListenedTouchEvent(TEvent* event, TComponent* source);
  virtual bool dispatchToTouchListener(TEvent* event);

  bool onAnimationFrame(TImage* image) override;

  // Runs a behaviour's action text: commands "L:argument" separated by ";"; the first known letter decides.
  bool runBehaviorAction(const char* text);
  const TObjectRef<TEventNesting>& getEventNesting() const;

  // Raises a component event of this component (code, parameter) through fireComponentEvent.
  bool fireEvent(int code, intptr_t parameter);

  // The property stored as a text under the key; false (out unchanged) when absent or not a text.
  bool getTextProperty(const char* key, TString& out) const;
  void putText(const char* key, const TString& text);

 protected:
  uint32_t flags() const;
  void setFlag(uint32_t bit, bool on);

 private:
  void showOwnSoftkeys();

  struct Record;
  Record* m_record;
};
