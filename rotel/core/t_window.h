// The toolkit's top-level window: a container shown by pushing it on a window stack and closed by popping it,
// with a content pane for its components, its own transition settings, and a notification handler that hears
// its components' events. The notification handler base and its event maps live here too.
#pragma once
#include "behavior.h"
#include "t_container.h"

class TWindowStack;
class TAnimator;

// Screen transition settings of a stack or a window: effect -1 is none. These are the stack's defaults; a window's
// start with the bounce option set (0xFF, -1 as a byte).
struct TTransitionSettings {
  int duration = 100;  // milliseconds
  int frames = 10;
  uint8_t option = 0;  // non-zero: the four pushes bounce
  int pushEffect = -1;
  int popEffect = -1;
};

class TNotificationHandler;

// One entry of a handler's event map: the operation called for component events of a code from components whose
// tag lies in first .. last (first -1: any tag). A map ends with an entry whose operation is null.
struct TEventMapEntry {
  bool (TNotificationHandler::*handler)(TEvent* event);
  int firstTag;
  int lastTag;
  int code;
};

class TNotificationHandler : public TObject {
 public:
  // Calls the map's entries that apply to the event, in order, until one answers true.
  virtual bool handleEvent(TEvent* event);
  // Keys the window left; false in the base.
  virtual bool handleKeyEvent(TEvent* event);
  // The first entry of the handler's map; null in the base.
  virtual const TEventMapEntry* getEventMap();
};

class TWindow : public TContainer {
 public:
  enum : uint32_t { WFLAG_CLOSE_ON_OUTSIDE = 1u << 2, WFLAG_OPEN = 1u << 16, WFLAG_SOFTKEY_SHOWN = 1u << 17,
                    WFLAG_COVERS_INDICATOR = 1u << 18 };

  TWindow();
  ~TWindow() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  // In screen coordinates: adds the window's bounds, or the rectangle clipped to them, to the stack's dirty area.
  void repaint() override;
  void repaint(const TRectangle& r) override;
  void setFocusable(bool on) override;
  void setEnabled(bool on) override;
  void setAutoSize(bool on) override;
  bool handleKeyEvent(TEvent* event) override;
  bool computeBounds() override;
  // Forwarded to the content pane.
  int add(TComponent* child) override;
  bool insert(int index, TComponent* child) override;
  bool remove(TComponent* child) override;
  bool removeAt(int index) override;
  bool removeAll() override;

  virtual TNotificationHandler* getNotificationHandler();
  virtual void setNotificationHandler(TNotificationHandler* handler);
  virtual TWindowStack* getWindowStack();
  virtual bool isSoftkeyShown();
  virtual void setSoftkeyShown(bool on);
  virtual bool isCoveringIndicator();
  virtual void setCoveringIndicator(bool on);
  virtual bool isDimming();
  virtual void setDimming(bool on);
  virtual TComponentUi* getSoftkeyUi();
  virtual void setSoftkeyUi(TComponentUi* ui);
  virtual TContainer* getContentPane();
  virtual bool isCloseOnOutsideTouch();
  virtual void setCloseOnOutsideTouch(bool on);
  virtual void setTransition(const TTransitionSettings& settings);
  virtual void getTransition(TTransitionSettings& settings);
  virtual bool covers(const TRectangle& r);
  virtual bool isOpen();
  virtual bool paintWindow(CJepGraphics* g, const TRectangle& r);
  virtual bool onRemoved();
  virtual bool onPushed(TWindowStack* stack);
  virtual bool handleComponentEvent(TEvent* event);

  // The window's runner of component animation effects, made on first use for the stack the window is on; null on
  // no stack. findAnimator gives it only when it exists.
  TAnimator* getAnimator();
  TAnimator* findAnimator() const;
  IBehaviorHandler* getBehaviorHandler();
  void setBehaviorHandler(IBehaviorHandler* handler);

  // Called by the stack: forget the stack after the window left it.
  void leaveStack(TWindowStack* stack);

 private:
  bool wflag(uint32_t bit) const;
  void dropAnimator();
  void setWflag(uint32_t bit, bool on);

  struct Record;
  Record* m_wrecord;
};
