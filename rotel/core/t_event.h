// Toolkit events: the one record in which keys, touches, media notices and component notices travel.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "object_ref.h"

class TComponent;

enum JepKeyValue {
  JEP_KEY_NONE = 0,
  JEP_KEY_TALK = 1,
  JEP_KEY_END = 2,
  JEP_KEY_CLEAR = 3,
  JEP_KEY_CODE_4 = 4,
  JEP_KEY_UP = 5,
  JEP_KEY_DOWN = 6,
  JEP_KEY_LEFT = 7,
  JEP_KEY_RIGHT = 8,
  JEP_KEY_SELECT = 9,
  JEP_KEY_SOFT1 = 10,
  JEP_KEY_SOFT2 = 11,
  JEP_KEY_VOLUME_UP = 12,
  JEP_KEY_VOLUME_DOWN = 13,
  JEP_KEY_CODE_16 = 16,
  JEP_KEY_POUND = 35,
  JEP_KEY_STAR = 42,
  JEP_KEY_NUM0 = 48,
  JEP_KEY_NUM9 = 57,
  // The store build's key for the two OEM keys the platform reports as -20 while its key lock is on.
  JEP_KEY_LOCKED_OEM = 255,
  JEP_KEY_KEYPAD_DONE = 256,
  JEP_KEY_KEYPAD_CANCEL = 257,
};

// Five words: type, flags, kind or code, value (key and native code, packed point, or parameter), and the target
// or source component. Words 3 and 4 are as wide as a pointer, since component events carry pointers in them.
class TEvent {
 public:
  enum EventType { KEY_EVENT = 0, TOUCH_EVENT = 1, MEDIA_EVENT = 2, COMPONENT_EVENT = 3 };
  enum KeyEventType { KEY_PRESSED = 0, KEY_RELEASED = 1, KEY_REPEATED = 2 };
  enum TouchEventType { TOUCH_DOWN = 0, TOUCH_MOVED = 1, TOUCH_UP = 2 };
  enum { FLAG_MARK = 1, FLAG_SECOND = 2 };

  TEvent() : m_type(KEY_EVENT), m_flags(0), m_kind(0), m_value(0), m_component(nullptr) {}

  int getType() const { return m_type; }
  int getFlags() const { return m_flags; }
  void setFlags(int flags) { m_flags = flags & (FLAG_MARK | FLAG_SECOND); }

  void setKeyEvent(KeyEventType kind, JepKeyValue key, unsigned char nativeCode);
  int getKeyEventType() const { return m_kind; }
  JepKeyValue getKeyValue() const { return static_cast<JepKeyValue>(m_value & 0xFFFF); }
  unsigned char getNativeKeyCode() const { return static_cast<unsigned char>((m_value >> 16) & 0xFF); }

  void setTouchEvent(int kind, const CJepPoint& point);
  int getTouchEventType() const { return m_kind; }
  CJepPoint getPoint() const { return unpackPoint(static_cast<int32_t>(m_value)); }

  void setMediaEvent(int type, intptr_t parameter, TComponent* target);
  int getMediaEventType() const { return m_kind; }
  intptr_t getMediaEventParam() const { return m_value; }
  TComponent* getMediaTarget() const { return m_component; }

  void setComponentEvent(TComponent* source, int code, intptr_t parameter);
  int getComponentEventType() const { return m_kind; }
  intptr_t getComponentEventParam() const { return m_value; }
  TComponent* getComponent() const { return m_component; }

  // A platform event handed on as it came, or an event of a program's own type (none of the four above): the
  // event code as the type, its two parameters in words 2 and 3 (a program's record's address in word 3).
  void setRawEvent(int code, intptr_t p1, intptr_t p2) {
    m_type = code;
    m_flags = 0;
    m_kind = static_cast<int32_t>(p1);
    m_value = p2;
    m_component = nullptr;
  }
  int getRawParam1() const { return m_kind; }
  intptr_t getRawParam2() const { return m_value; }

  // A touch point in one word: y in the high 16 bits, x in the low 16 bits, both signed.
  static int32_t packPoint(const CJepPoint& p);
  static CJepPoint unpackPoint(int32_t packed);
  // The key value of a platform key code; JEP_KEY_NONE for a code that makes no key event.
  static JepKeyValue keyValueOfPlatformKey(int platformCode);
  // The key event of a platform key event (1025 pressed, 1026 released, 1027 repeated) with its platform key
  // code: SOFT1 and SOFT2 always come as pressed; the native code byte is the key code's low byte. False, and
  // the event unchanged, for other events and for key codes without a key value.
  bool setPlatformKeyEvent(int platformEvent, int platformKeyCode);
  // The touch event of a platform pointer event (513 down, 514 up, 515 moved; 519 and 520 as kinds 4 and 3) with
  // its point packed as x in the low and y in the high 16 bits. False, and the event unchanged, for other events.
  bool setPlatformTouchEvent(int platformEvent, int32_t packedPoint);
  // The keypad events the port makes after the native text-entry dialog: pressed, no native code.
  void setKeypadEvent(JepKeyValue key) { setKeyEvent(KEY_PRESSED, key, 0); }

 private:
  int32_t m_type;
  int32_t m_flags;
  int32_t m_kind;
  intptr_t m_value;
  TComponent* m_component;
};

// The nesting state of one component's input handling: bit 0 the behaviour-event-sent mark, bits 1-8 the depth.
class TEventNesting : public TObject {
 public:
  TEventNesting() : m_state(0) {}
  int getDepth() const { return static_cast<int>((m_state >> 1) & 0xFF); }
  bool isBehaviorEventSent() const { return (m_state & 1) != 0; }
  void setBehaviorEventSent(bool sent) { m_state = sent ? (m_state | 1u) : (m_state & ~1u); }
  void enter() { m_state = (m_state & ~0x1FEu) | ((((m_state >> 1) + 1) & 0xFF) << 1); }
  void leave();

 private:
  uint32_t m_state;
};

// One key or touch handling of a component: the outermost one to end clears the behaviour-event mark.
class TEventNestingGuard {
 public:
  explicit TEventNestingGuard(const TObjectRef<TEventNesting>& nesting);
  ~TEventNestingGuard();
  TEventNestingGuard(const TEventNestingGuard&) = delete;
  TEventNestingGuard& operator=(const TEventNestingGuard&) = delete;

 private:
  TObjectRef<TEventNesting> m_nesting;
};

// Components that want to see touches before their handling implement this.
class ITouchEventHook {
 public:
  virtual ~ITouchEventHook() = default;
  virtual void onTouchEvent(const TEvent& event) { (void)event; }
};
