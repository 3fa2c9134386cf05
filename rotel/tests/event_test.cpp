// Events: packing of keys and touch points, component events, the platform key table, the nesting guard.
#include <gtest/gtest.h>

#include "t_event.h"

namespace {

TEST(Event, FreshEventIsAnEmptyKeyEvent) {
  TEvent e;
  EXPECT_EQ(e.getType(), TEvent::KEY_EVENT);
  EXPECT_EQ(e.getKeyEventType(), 0);
  EXPECT_EQ(e.getKeyValue(), JEP_KEY_NONE);
  EXPECT_EQ(e.getFlags(), 0);
  EXPECT_EQ(e.getComponent(), nullptr);
}

TEST(Event, TouchPointsSurvivePacking) {
  const CJepPoint points[] = {{-5, 300}, {0, 0}, {32767, -32768}, {-32768, 32767}, {-1, -1}, {479, 799}};
  for (const CJepPoint& p : points) {
    TEvent e;
    e.setTouchEvent(TEvent::TOUCH_MOVED, p);
    EXPECT_EQ(e.getType(), TEvent::TOUCH_EVENT);
    EXPECT_EQ(e.getTouchEventType(), TEvent::TOUCH_MOVED);
    EXPECT_EQ(e.getPoint(), p) << p.x << "," << p.y;
  }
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
  TComponent* source = reinterpret_cast<TComponent*>(uintptr_t{0x7FFF12345678});
  intptr_t parameter = static_cast<intptr_t>(0x7FFF87654321);
  e.setComponentEvent(source, 9, parameter);
  EXPECT_EQ(e.getType(), TEvent::COMPONENT_EVENT);
  EXPECT_EQ(e.getFlags(), TEvent::FLAG_MARK | TEvent::FLAG_SECOND);
  EXPECT_EQ(e.getComponentEventType(), 9);
  EXPECT_EQ(e.getComponentEventParam(), parameter);  // a pointer-sized parameter is never cut
  EXPECT_EQ(e.getComponent(), source);

  TEvent m;
  m.setMediaEvent(3, -4, source);
  EXPECT_EQ(m.getMediaEventType(), 3);
  EXPECT_EQ(m.getMediaEventParam(), -4);
  EXPECT_EQ(m.getMediaTarget(), source);
  EXPECT_EQ(m.getFlags(), 0);
  TEvent copy;
  copy = e;
  EXPECT_EQ(copy.getComponent(), source);
}

TEST(Event, PlatformKeyCodes) {
  struct Case {
    int platform;
    JepKeyValue key;
  } cases[] = {
      {-1, JEP_KEY_UP},    {-2, JEP_KEY_DOWN},     {-3, JEP_KEY_LEFT},      {-4, JEP_KEY_RIGHT},   {-5, JEP_KEY_SELECT},
      {-6, JEP_KEY_SOFT1}, {-7, JEP_KEY_SOFT2},    {-10, JEP_KEY_TALK},     {-11, JEP_KEY_END},    {-16, JEP_KEY_CLEAR},
      {-12, JEP_KEY_CODE_4}, {-13, JEP_KEY_VOLUME_UP}, {-14, JEP_KEY_VOLUME_DOWN}, {-18, JEP_KEY_CODE_16},
      {35, JEP_KEY_POUND}, {42, JEP_KEY_STAR},     {48, JEP_KEY_NUM0},      {57, JEP_KEY_NUM9},    {-8, JEP_KEY_NONE},
      {65, JEP_KEY_NONE},  {0, JEP_KEY_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(TEvent::keyValueOfPlatformKey(c.platform), c.key) << c.platform;
}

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
