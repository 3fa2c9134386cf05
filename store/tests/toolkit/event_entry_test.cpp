// The store build of the toolkit: platform events through doHandleEvent to a recording application, as keys,
// touches and raw platform events; and its memory, which the global allocation operators give.
#include <gtest/gtest.h>

#include <vector>

#include "jeppl_memory.h"
#include "port_bootstrap.h"
#include "t_application.h"
#include "t_event.h"
#include "t_string.h"

namespace {

struct Seen {
  int type, kind;
  intptr_t value;
};

class RecordingApplication : public TApplication {
 public:
  bool dispatchEvent(TEvent* event) override {
    intptr_t value = event->getType() == TEvent::KEY_EVENT
                         ? static_cast<intptr_t>(event->getKeyValue()) | (event->getNativeKeyCode() << 16)
                         : event->getRawParam2();
    seen.push_back({event->getType(), event->getRawParam1(), value});
    return answer;
  }
  std::vector<Seen> seen;
  bool answer = true;
};

RecordingApplication* g_recorder = nullptr;

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_recorder; }

namespace {

TEST(StoreEventEntry, PlatformEventsReachTheApplication) {
  RecordingApplication app;
  app.addRef();  // the test's own reference: the port's release never destroys it
  g_recorder = &app;
  ASSERT_TRUE(recreateApplication());

  const int kPacked = (20 << 16) | 16;  // x 16, y 20
  struct Case {
    uint32_t code;
    intptr_t p1, p2;
    bool reaches;
    Seen expected;
  } cases[] = {
      // The locked OEM key: value 255 with the key code's low byte.
      {1025, -20, 0, true, {TEvent::KEY_EVENT, TEvent::KEY_PRESSED, 255 | (0xEC << 16)}},
      {1027, -20, 0, true, {TEvent::KEY_EVENT, TEvent::KEY_REPEATED, 255 | (0xEC << 16)}},
      {1025, -19, 0, false, {}},
      {1025, -17, 0, false, {}},
      {1025, -15, 0, false, {}},
      {1025, -9, 0, false, {}},
      {1026, -8, 0, false, {}},
      {1025, '7', 0, true, {TEvent::KEY_EVENT, TEvent::KEY_PRESSED, '7' | ('7' << 16)}},
      {1026, -1, 0, true, {TEvent::KEY_EVENT, TEvent::KEY_RELEASED, JEP_KEY_UP | (0xFF << 16)}},
      // A soft key's release and repeat arrive as presses.
      {1026, -6, 0, true, {TEvent::KEY_EVENT, TEvent::KEY_PRESSED, JEP_KEY_SOFT1 | (0xFA << 16)}},
      {1027, -7, 0, true, {TEvent::KEY_EVENT, TEvent::KEY_PRESSED, JEP_KEY_SOFT2 | (0xF9 << 16)}},
      // Touches by the touch table, the point packed as y high and x low.
      {513, kPacked, 0, true, {TEvent::TOUCH_EVENT, TEvent::TOUCH_DOWN, kPacked}},
      {515, kPacked, 0, true, {TEvent::TOUCH_EVENT, TEvent::TOUCH_MOVED, kPacked}},
      {514, kPacked, 0, true, {TEvent::TOUCH_EVENT, TEvent::TOUCH_UP, kPacked}},
      {520, kPacked, 0, true, {TEvent::TOUCH_EVENT, 3, kPacked}},
      {519, kPacked, 0, true, {TEvent::TOUCH_EVENT, 4, kPacked}},
      // A move to (7, 0) is dropped; a press there is not.
      {515, 7, 0, false, {}},
      {513, 7, 0, true, {TEvent::TOUCH_EVENT, TEvent::TOUCH_DOWN, 7}},
      // Everything else as a raw event of its code with both parameters.
      {2048, 4, 7, true, {2048, 4, 7}},
      {0x6FF00, 0xFF00, 0, true, {0x6FF00, 0xFF00, 0}},
      {516, 1, 2, true, {516, 1, 2}},
      {0x6BC03, 1, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.code << " (" << c.p1 << ", " << c.p2 << ")");
    app.seen.clear();
    EXPECT_EQ(doHandleEvent(c.code, c.p1, c.p2), c.reaches);
    ASSERT_EQ(app.seen.size(), c.reaches ? 1u : 0u);
    if (!c.reaches) continue;
    EXPECT_EQ(app.seen[0].type, c.expected.type);
    EXPECT_EQ(app.seen[0].kind, c.expected.kind);
    EXPECT_EQ(app.seen[0].value & 0xFFFFFF, c.expected.value);
  }
  // The application's answer is the entry's.
  app.answer = false;
  app.seen.clear();
  EXPECT_FALSE(doHandleEvent(2048, 4, 7));
  EXPECT_EQ(app.seen.size(), 1u);

  g_recorder = nullptr;
  recreateApplication();  // the port lets the recorder go
}

// Toolkit blocks and objects come from the global operators, zero-filled as the toolkit expects, whatever the
// heap switch says; the sanitizer sees each go back the way it came.
TEST(StoreToolkitMemory, GlobalOperatorsWhateverTheHeapSwitch) {
  for (unsigned char systemHeap : {0, 1}) {
    JEPPL_memSetCppSysHeap(systemHeap);
    unsigned long before = jepAllocationCount();
    auto* block = static_cast<unsigned char*>(jepAlloc(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(jepAllocationCount(), before + 1);
    JEPPL_memSetCppSysHeap(static_cast<unsigned char>(!systemHeap));  // a switch turned meanwhile changes nothing
    jepFree(block);
    TString* text = new TString("store");
    delete text;
  }
  JEPPL_memSetCppSysHeap(0);
  EXPECT_EQ(jepAlloc(0), nullptr);
}

}  // namespace
