// Packing of key and touch events, the platform key table and the events made from platform events, and the
// nesting guard.
#include "t_event.h"

void TEvent::setKeyEvent(KeyEventType kind, JepKeyValue key, unsigned char nativeCode) {
  m_type = KEY_EVENT;
  m_kind = kind;
  // The key value fills the low 16 bits and the native code bits 16 to 23; for example key UP (5)
  // with native code 0xFA packs as 0x00FA0005.
  m_value = static_cast<int32_t>((static_cast<uint32_t>(key) & 0xFFFF) | (static_cast<uint32_t>(nativeCode) << 16));
}

void TEvent::setTouchEvent(int kind, const CJepPoint& point) {
  m_type = TOUCH_EVENT;
  m_kind = kind;
  m_value = packPoint(point);
}

void TEvent::setMediaEvent(int type, intptr_t parameter, TComponent* target) {
  m_type = MEDIA_EVENT;
  m_kind = type;
  m_value = parameter;
  m_component = target;
}

void TEvent::setComponentEvent(TComponent* source, int code, intptr_t parameter) {
  m_type = COMPONENT_EVENT;
  m_flags |= FLAG_MARK;
  m_kind = code;
  m_value = parameter;
  m_component = source;
}

int32_t TEvent::packPoint(const CJepPoint& p) {
  // The x value is masked to 16 bits so a negative x cannot spill into y; for example x = -1, y =
  // 2 packs as 0x0002FFFF.
  return static_cast<int32_t>((static_cast<uint32_t>(p.y) << 16) | (static_cast<uint32_t>(p.x) & 0xFFFF));
}

CJepPoint TEvent::unpackPoint(int32_t packed) {
  uint32_t w = static_cast<uint32_t>(packed);
  // Each half is read back as int16_t so negative coordinates keep their sign; 0x0002FFFF gives x
  // = -1, y = 2.
  return CJepPoint(static_cast<int16_t>(w & 0xFFFF), static_cast<int16_t>(w >> 16));
}

JepKeyValue TEvent::keyValueOfPlatformKey(int platformCode) {
  static const struct {
    int platformCode;
    JepKeyValue key;
  } kTable[] = {
      {-10, JEP_KEY_TALK},   {-11, JEP_KEY_END},       {-16, JEP_KEY_CLEAR},      {-12, JEP_KEY_CODE_4},
      {-1, JEP_KEY_UP},      {-2, JEP_KEY_DOWN},       {-3, JEP_KEY_LEFT},        {-4, JEP_KEY_RIGHT},
      {-5, JEP_KEY_SELECT},  {-6, JEP_KEY_SOFT1},      {-7, JEP_KEY_SOFT2},       {-13, JEP_KEY_VOLUME_UP},
      {-14, JEP_KEY_VOLUME_DOWN}, {-18, JEP_KEY_CODE_16}, {35, JEP_KEY_POUND},   {42, JEP_KEY_STAR},
  };
  // Digit codes '0' to '9' (48 to 57) map to themselves, matching JEP_KEY_NUM0 to JEP_KEY_NUM9.
  if (platformCode >= '0' && platformCode <= '9') return static_cast<JepKeyValue>(platformCode);
  for (const auto& row : kTable)
    if (row.platformCode == platformCode) return row.key;
  return JEP_KEY_NONE;
}

bool TEvent::setPlatformKeyEvent(int platformEvent, int platformKeyCode) {
  if (platformEvent < 1025 || platformEvent > 1027) return false;
  JepKeyValue key = keyValueOfPlatformKey(platformKeyCode);
  if (key == JEP_KEY_NONE) return false;
  // The event codes follow KeyEventType: 1025 becomes KEY_PRESSED, 1026 KEY_RELEASED and 1027
  // KEY_REPEATED.
  KeyEventType kind = static_cast<KeyEventType>(platformEvent - 1025);
  if (key == JEP_KEY_SOFT1 || key == JEP_KEY_SOFT2) kind = KEY_PRESSED;
  // Only the low byte of the platform code is kept; for example -6 (SOFT1) is stored as 0xFA.
  setKeyEvent(kind, key, static_cast<unsigned char>(platformKeyCode & 0xFF));
  return true;
}

bool TEvent::setPlatformTouchEvent(int platformEvent, int32_t packedPoint) {
  int kind;
  switch (platformEvent) {
    case 513: kind = TOUCH_DOWN; break;
    case 514: kind = TOUCH_UP; break;
    case 515: kind = TOUCH_MOVED; break;
    case 519: kind = 4; break;
    case 520: kind = 3; break;
    default: return false;
  }
  setTouchEvent(kind, unpackPoint(packedPoint));
  return true;
}

void TEventNesting::leave() {
  // The depth is taken from bits 1 to 8, decremented and written back, leaving bit 0 and bits
  // above 8 unchanged.
  uint32_t depth = ((m_state >> 1) - 1) & 0xFF;
  m_state = (m_state & ~0x1FEu) | (depth << 1);
  // Only the leave that brings the depth back to zero clears the behaviour-event mark.
  if (depth == 0) m_state &= ~1u;
}

TEventNestingGuard::TEventNestingGuard(const TObjectRef<TEventNesting>& nesting) : m_nesting(nesting) {
  // A null nesting reference turns the guard into a no-op, and the destructor then skips leave as
  // well.
  if (!m_nesting.isNull()) m_nesting->enter();
}

TEventNestingGuard::~TEventNestingGuard() {
  if (!m_nesting.isNull()) m_nesting->leave();
}
