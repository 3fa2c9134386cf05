// Events: packing of keys and touch points, component events, the platform key table, the nesting guard.
#include <gtest/gtest.h>

#include "t_event.h"
#include "varn_window.h"
#include "window_proc.h"

namespace {

// A default event is a key event with no key, no flags and no component.
TEST(Event, FreshEventIsAnEmptyKeyEvent) {
  TEvent e;
  EXPECT_EQ(e.getType(), TEvent::KEY_EVENT);
  EXPECT_EQ(e.getKeyEventType(), 0);
  EXPECT_EQ(e.getKeyValue(), JEP_KEY_NONE);
  EXPECT_EQ(e.getFlags(), 0);
  EXPECT_EQ(e.getComponent(), nullptr);
}

// Each coordinate is packed into 16 bits, so the full int16 range from -32768 to 32767 comes back
// unchanged.
TEST(Event, TouchPointsSurvivePacking) {
  const CJepPoint points[] = {{-5, 300}, {0, 0}, {32767, -32768}, {-32768, 32767}, {-1, -1}, {479, 799}};
  for (const CJepPoint& p : points) {
    TEvent e;
    e.setTouchEvent(TEvent::TOUCH_MOVED, p);
    EXPECT_EQ(e.getType(), TEvent::TOUCH_EVENT);
    EXPECT_EQ(e.getTouchEventType(), TEvent::TOUCH_MOVED);
    EXPECT_EQ(e.getPoint(), p) << p.x << "," << p.y;
  }
  // x goes in the low half and y in the high half: (2, 1) gives 0x0001_0002, and (-5, 300) gives
  // 0xFFFB low and 0x012C high.
  EXPECT_EQ(TEvent::packPoint(CJepPoint(2, 1)), 0x00010002);
  EXPECT_EQ(static_cast<uint32_t>(TEvent::packPoint(CJepPoint(-5, 300))), 0x012CFFFBu);
}

TEST(Event, KeyValueAndNativeCode) {
  TEvent e;
  e.setKeyEvent(TEvent::KEY_RELEASED, JEP_KEY_SELECT, 0xFB);
  EXPECT_EQ(e.getKeyValue(), JEP_KEY_SELECT);
  EXPECT_EQ(e.getNativeKeyCode(), 0xFB);
  EXPECT_EQ(e.getKeyEventType(), TEvent::KEY_RELEASED);
  e.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_KEYPAD_CANCEL, 0);
  EXPECT_EQ(e.getKeyValue(), JEP_KEY_KEYPAD_CANCEL);
  EXPECT_EQ(e.getNativeKeyCode(), 0);
}

TEST(Event, ComponentEventsMarkAndCarryPointers) {
  TEvent e;
  e.setFlags(TEvent::FLAG_SECOND);
  // The pointer values need more than 32 bits and are never dereferenced; they only check that
  // nothing is cut.
  TComponent* source = reinterpret_cast<TComponent*>(uintptr_t{0x7FFF12345678});
  intptr_t parameter = static_cast<intptr_t>(0x7FFF87654321);
  e.setComponentEvent(source, 9, parameter);
  EXPECT_EQ(e.getType(), TEvent::COMPONENT_EVENT);
  // setComponentEvent adds FLAG_MARK and keeps the flag already set.
  EXPECT_EQ(e.getFlags(), TEvent::FLAG_MARK | TEvent::FLAG_SECOND);
  EXPECT_EQ(e.getComponentEventType(), 9);
  EXPECT_EQ(e.getComponentEventParam(), parameter);  // a pointer-sized parameter is never cut
  EXPECT_EQ(e.getComponent(), source);

  TEvent m;
  // A media event carries a type, a signed parameter and a target, and sets no flags.
  m.setMediaEvent(3, -4, source);
  EXPECT_EQ(m.getMediaEventType(), 3);
  EXPECT_EQ(m.getMediaEventParam(), -4);
  EXPECT_EQ(m.getMediaTarget(), source);
  EXPECT_EQ(m.getFlags(), 0);
  TEvent copy;
  copy = e;
  EXPECT_EQ(copy.getComponent(), source);
}

// The handset's keys, through the platform's own key translation (plain and under the key lock), become the
// toolkit's key values; keys the toolkit has no value for make no event.
TEST(Event, HandsetKeysBecomeToolkitKeys) {
  struct Case {
    unsigned handsetKey;
    bool keyLock;
    JepKeyValue key;
  } cases[] = {
      {VK_UP, false, JEP_KEY_UP},          {VK_DOWN, false, JEP_KEY_DOWN},     {VK_LEFT, false, JEP_KEY_LEFT},
      {VK_RIGHT, false, JEP_KEY_RIGHT},    {VK_SELECT, false, JEP_KEY_SELECT}, {VK_TSOFT1, false, JEP_KEY_SOFT1},
      {VK_TSOFT2, false, JEP_KEY_SOFT2},   {VK_TEND, false, JEP_KEY_END},      {VK_CLEAR, false, JEP_KEY_CLEAR},
      {VK_TTALK, true, JEP_KEY_TALK},      {VK_TTALK, false, JEP_KEY_NONE},    {VK_TVOLUMEUP, true, JEP_KEY_VOLUME_UP},
      {VK_TVOLUMEDOWN, true, JEP_KEY_VOLUME_DOWN}, {'0', false, JEP_KEY_NUM0}, {'9', false, JEP_KEY_NUM9},
      {'A', false, JEP_KEY_NONE},          {VK_RETURN, false, JEP_KEY_NONE},
  };
  for (const Case& c : cases) {
    // The handset key passes through the platform's translation (which depends on the key lock)
    // and then the toolkit's: talk and the volume keys give values only under the lock here.
    int platform = varn::platformKeyCode(c.handsetKey, c.keyLock);
    EXPECT_EQ(TEvent::keyValueOfPlatformKey(platform), c.key) << c.handsetKey << " lock " << c.keyLock;
    TEvent e;
    // setPlatformKeyEvent reports success only when the key has a toolkit value.
    EXPECT_EQ(e.setPlatformKeyEvent(TKNL_EV_KEY_DOWN, platform), c.key != JEP_KEY_NONE) << c.handsetKey;
    if (c.key != JEP_KEY_NONE) {
      // The native code kept is the low byte of the platform code.
      EXPECT_EQ(e.getNativeKeyCode(), static_cast<unsigned char>(platform & 0xFF));
    }
  }
  // The platform's own key names, and the codes without a name.
  EXPECT_EQ(TEvent::keyValueOfPlatformKey(TWIN_KEY_END), JEP_KEY_END);
  EXPECT_EQ(TEvent::keyValueOfPlatformKey(TWIN_KEY_SOFT1), JEP_KEY_SOFT1);
  // Platform codes without a name map to the numbered key codes; -8 maps to none.
  EXPECT_EQ(TEvent::keyValueOfPlatformKey(-12), JEP_KEY_CODE_4);
  EXPECT_EQ(TEvent::keyValueOfPlatformKey(-18), JEP_KEY_CODE_16);
  EXPECT_EQ(TEvent::keyValueOfPlatformKey(-8), JEP_KEY_NONE);
}

// The key event maker: the kinds follow the platform event except for the soft keys, which always press.
TEST(Event, KeyEventsFromPlatformEvents) {
  // Platform events 1025, 1026 and 1027 give pressed, released and repeated, and 1028 makes no key
  // event; the soft keys press whatever the event.
  struct Case {
    int platformEvent;
    int code;
    bool made;
    int kind;
    JepKeyValue key;
    unsigned char native;
  } cases[] = {
      {1025, TWIN_KEY_UP, true, TEvent::KEY_PRESSED, JEP_KEY_UP, 0xFF},
      {1026, TWIN_KEY_SELECT, true, TEvent::KEY_RELEASED, JEP_KEY_SELECT, 0xFB},
      {1027, '5', true, TEvent::KEY_REPEATED, static_cast<JepKeyValue>('5'), '5'},
      {1026, TWIN_KEY_SOFT1, true, TEvent::KEY_PRESSED, JEP_KEY_SOFT1, 0xFA},
      {1027, TWIN_KEY_SOFT2, true, TEvent::KEY_PRESSED, JEP_KEY_SOFT2, 0xF9},
      {1028, TWIN_KEY_UP, false, 0, JEP_KEY_NONE, 0},
      {1025, -9, false, 0, JEP_KEY_NONE, 0},
  };
  for (const Case& c : cases) {
    TEvent e;
    // The event starts as a touch, so a refused key event can be seen to leave it unchanged.
    e.setTouchEvent(TEvent::TOUCH_UP, CJepPoint(1, 1));
    ASSERT_EQ(e.setPlatformKeyEvent(c.platformEvent, c.code), c.made) << c.platformEvent << " " << c.code;
    if (!c.made) {
      EXPECT_EQ(e.getType(), TEvent::TOUCH_EVENT);  // left as it was
      continue;
    }
    EXPECT_EQ(e.getType(), TEvent::KEY_EVENT);
    EXPECT_EQ(e.getKeyEventType(), c.kind) << c.code;
    EXPECT_EQ(e.getKeyValue(), c.key);
    EXPECT_EQ(e.getNativeKeyCode(), c.native);
  }
  TEvent done, cancelled;
  done.setKeypadEvent(JEP_KEY_KEYPAD_DONE);
  cancelled.setKeypadEvent(JEP_KEY_KEYPAD_CANCEL);
  // The keypad values are 256 and 257, past one byte, and they carry native code 0.
  EXPECT_EQ(done.getKeyValue(), 256);
  EXPECT_EQ(cancelled.getKeyValue(), 257);
  EXPECT_EQ(cancelled.getKeyEventType(), TEvent::KEY_PRESSED);
  EXPECT_EQ(cancelled.getNativeKeyCode(), 0);
  TEvent touch;
  // The parameter packs x 16 in the low half and y 0xFFFE, which is -2, in the high half.
  EXPECT_TRUE(touch.setPlatformTouchEvent(519, static_cast<int32_t>(0xFFFE0010)));
  EXPECT_EQ(touch.getTouchEventType(), 4);
  EXPECT_EQ(touch.getPoint(), CJepPoint(16, -2));
  EXPECT_FALSE(touch.setPlatformTouchEvent(516, 0));
}

// Each guard raises the depth for its scope. The behavior-sent mark survives inner exits and is
// cleared only when the outermost guard ends. A reference count of 1 afterwards shows the guards
// kept no references of their own.
TEST(Event, NestingGuardsClearTheMarkAtTheOutermostEnd) {
  TObjectRef<TEventNesting> nesting(new TEventNesting());
  {
    TEventNestingGuard outer(nesting);
    EXPECT_EQ(nesting->getDepth(), 1);
    nesting->setBehaviorEventSent(true);
    {
      TEventNestingGuard inner(nesting);
      EXPECT_EQ(nesting->getDepth(), 2);
    }
    EXPECT_EQ(nesting->getDepth(), 1);
    EXPECT_TRUE(nesting->isBehaviorEventSent());
  }
  EXPECT_EQ(nesting->getDepth(), 0);
  EXPECT_FALSE(nesting->isBehaviorEventSent());
  EXPECT_EQ(nesting->refCount(), 1);
}

}  // namespace
