// The application object and the widget manager in this process on a fresh handset root, with the sample widget
// installed under three names: arguments to a package path, ids matched against paths, the manager's moves
// (open, reopen, pause, bring forward, close), keys through the host screen to the widget, the End-key rule
// with the synthetic press, and "INVOKE_WIDGET".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "player_application.h"
#include "t_event.h"
#include "t_message_box.h"
#include "t_window_stack.h"
#include "test_player.h"
#include "widget_manager.h"
#include "widget_runtime.h"

namespace {

TEST(PlayerArguments, JoinedIntoAPath) {
  struct Case {
    std::vector<const char*> args;
    const char* joined;
  };
  const Case cases[] = {
      {{"/My", "Storage\\a.widget"}, "/My Storage/a.widget"},
      {{"  /w/a.widget  "}, "/w/a.widget"},
      {{"\\w\\x", "", "y.widget"}, "/w/x  y.widget"},
      {{}, ""},
      {{" ", " "}, ""},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(joinPackageArguments(static_cast<int>(argv.size()), argv.data()), c.joined) << c.joined;
  }
}

TEST(PlayerArguments, IdMatchesThePackagesWholeBaseName) {
  struct Case {
    const char* id;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"clock", "/w/clock.widget", true},   {"clock", "/w/clock2.widget", false},
      {"clock2", "/w/clock2.widget", true}, {"lock", "/w/clock.widget", false},
      {"clock", "clock", true},             {"clock", "\\w\\clock.widget", true},
      {"clock", "/w/clock.widgetx", false}, {"clock", "/clock/x.widget", false},
      {"", "/w/.widget", false},            {nullptr, "/w/a.widget", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(widgetIdMatchesPath(c.id, c.path), c.matches) << (c.id ? c.id : "null") << " " << c.path;
}

class ManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hs_test::makeProcessRoot("widget_manager_test");
    for (const char* name : {"a", "b", "c"})
      ASSERT_TRUE(hs_test::install(SAMPLE_PACKAGE, std::string("/w/") + name + ".widget"));
  }
  TestPlayer* makePlayer(std::vector<const char*> args) {
    std::vector<char*> argv;
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    auto* app = new TestPlayer(static_cast<int>(argv.size()), argv.data());
    app->addRef();
    return app;
  }
  void end(TestPlayer* app) {
    app->stop();
    app->release();
    EXPECT_EQ(getPlayerApplicationIfAny(), nullptr);
    EXPECT_EQ(getWidgetManagerIfAny(), nullptr);
  }
  static std::string ids(TWidgetManager* m) {
    std::string s;
    for (int i = 0; i < m->getWidgetCount(); ++i) {
      WidgetInstance* w = m->getWidgetAt(i);
      s += std::string(s.empty() ? "" : " ") + w->id + ":" + std::to_string(w->state);
    }
    return s;
  }
  static bool key(TPlayerApplication* app, int kind, JepKeyValue value) {
    TEvent e;
    e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), value, 0);
    return app->dispatchEvent(&e);
  }
};

TEST_F(ManagerTest, WithoutAPackagePathTheProgramEnds) {
  // (The end is asked for from inside the constructor, where the test's own terminate is not yet in place.)
  TestPlayer* app = makePlayer({"/w/a.txt"});
  EXPECT_EQ(app->getPackagePath(), nullptr);
  app->start();
  EXPECT_EQ(app->terminated, 1);
  EXPECT_EQ(app->getWidgetManager(), nullptr);
  end(app);
}

TEST_F(ManagerTest, OpensSwitchesAndClosesWidgets) {
  TestPlayer* app = makePlayer({"/w/a.widget"});
  EXPECT_STREQ(app->getPackagePath(), "/w/a.widget");
  testing::internal::CaptureStdout();
  app->start();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello started\n");
  EXPECT_EQ(app->terminated, 0);
  TWidgetManager* m = app->getWidgetManager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ids(m), "a:1");
  EXPECT_NE(m->getHostScreen()->getHostWindow()->getContentPane()->getComponentCount(), 0);

  // The current widget's path changes nothing.
  EXPECT_EQ(m->openWidget("/w/a.widget", nullptr), 1);
  EXPECT_EQ(ids(m), "a:1");
  // A paused current widget stays loaded when another opens; opening it again brings it forward.
  EXPECT_EQ(m->pauseWidget(nullptr), 1);
  EXPECT_EQ(m->pauseWidget(nullptr), 0);
  EXPECT_EQ(m->openWidget("/w/b.widget", nullptr), 1);
  EXPECT_EQ(ids(m), "b:1 a:2");
  EXPECT_EQ(m->getWidgetPlace("/w/b.widget"), 2);
  EXPECT_EQ(m->getWidgetPlace("/w/a.widget"), 1);
  EXPECT_EQ(m->getWidgetPlace("/w/c.widget"), 0);
  EXPECT_EQ(m->getWidgetPlace(nullptr), -1);
  EXPECT_EQ(m->openWidget("/w/a.widget", nullptr), 1);
  EXPECT_EQ(ids(m), "a:1 b:2");
  // A new path while a widget runs: the running one is paused and closed first.
  testing::internal::CaptureStdout();
  EXPECT_EQ(m->openWidget("/w/c.widget", nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello stopped\nhello started\n");
  EXPECT_EQ(ids(m), "c:1 b:2");
  // A package that cannot be prepared joins no list; its failure dialog, once closed, brings the first widget
  // forward again.
  EXPECT_EQ(m->pauseWidget(nullptr), 1);
  EXPECT_EQ(m->openWidget("/w/none.widget", nullptr), 1);
  EXPECT_EQ(ids(m), "c:2 b:2");
  auto* failure = dynamic_cast<TMessageBox*>(app->getWindowStack(0)->getTopWindow());
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->getTag(), 93001);
  failure->close();
  EXPECT_EQ(ids(m), "c:1 b:2");
  EXPECT_EQ(app->terminated, 0);

  // Keys go through the host window to the focused panel's handler; its true answer consumes the key.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(key(app, TEvent::KEY_PRESSED, JEP_KEY_SELECT));
  EXPECT_FALSE(key(app, TEvent::KEY_PRESSED, static_cast<JepKeyValue>('4')));
  EXPECT_FALSE(key(app, TEvent::KEY_RELEASED, static_cast<JepKeyValue>('4')));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "key PRESS SELECT\nkey PRESS 4\nkey RELEASE 4\n");

  // A widget that handles the End key gets it, a lone release after a synthetic press.
  m->getCurrentWidget()->endKeyHandled = true;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(key(app, TEvent::KEY_RELEASED, JEP_KEY_END));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "key PRESS END\nkey RELEASE END\n");
  EXPECT_EQ(app->getLastEndKeyKind(), 1);
  m->getCurrentWidget()->endKeyHandled = false;

  // "INVOKE_WIDGET" opens only an existing ".widget" file.
  WidgetContext* c = m->getCurrentWidget()->context;
  ASSERT_TRUE(hs_test::install(SAMPLE_PACKAGE, "/w/a.txt"));
  ASSERT_EQ(hs_test::run("mkdir -p '" + std::string(HsRoot()) + "/fs/w/d.widget'"), 0);
  for (const char* path : {"/w/a.txt", "/w/x.widget", "/w/d.widget"})
    widget_send_command(c, nullptr, "INVOKE_WIDGET", reinterpret_cast<intptr_t>(path), 0);
  widget_send_command(c, nullptr, "INVOKE_WIDGET", 0, 0);
  EXPECT_EQ(ids(m), "c:1 b:2");
  // A command to another open widget by its id; none for a widget not open.
  EXPECT_EQ(widget_send_command(c, "/w/b.widget", "PING", 0, 0), 1);
  EXPECT_EQ(widget_send_command(c, "/w/z.widget", "PING", 0, 0), 0);
  testing::internal::CaptureStdout();
  // (From the host itself it opens at once; a widget's own request waits for its call to return.)
  m->onPlayerCommand(nullptr, "INVOKE_WIDGET", reinterpret_cast<intptr_t>("/w/a.widget"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello stopped\nhello started\n");
  EXPECT_EQ(ids(m), "a:1 b:2");

  // The End key's release closes the current widget; the next comes forward; with none left the program ends.
  EXPECT_TRUE(key(app, TEvent::KEY_PRESSED, JEP_KEY_END));
  EXPECT_TRUE(key(app, TEvent::KEY_RELEASED, JEP_KEY_END));
  EXPECT_EQ(ids(m), "b:1");
  EXPECT_EQ(app->terminated, 0);
  EXPECT_TRUE(key(app, TEvent::KEY_RELEASED, JEP_KEY_END));  // lone: a press is made for it first
  EXPECT_EQ(ids(m), "");
  EXPECT_EQ(app->terminated, 1);
  // The resource holder is made on the first request and kept.
  TResourceReader* resources = app->getResourceReader();
  EXPECT_NE(resources, nullptr);
  EXPECT_EQ(app->getResourceReader(), resources);
  end(app);
}

// "SHOW_POPUP" opens a dialog on the host's stack once; anything but a dialog is refused.
TEST_F(ManagerTest, ShowPopupOpensOnlyDialogsAndOnlyOnce) {
  TestPlayer* app = makePlayer({"/w/a.widget"});
  testing::internal::CaptureStdout();
  app->start();
  testing::internal::GetCapturedStdout();
  TWidgetManager* m = app->getWidgetManager();
  ASSERT_NE(m, nullptr);
  TWindowStack* stack = app->getWindowStack(0);
  ASSERT_NE(stack, nullptr);
  TWindow* host = stack->getTopWindow();
  auto show = [&](TComponent* c) {
    return m->onPlayerCommand(nullptr, "SHOW_POPUP", reinterpret_cast<intptr_t>(c), 0);
  };
  TObjectRef<TMessageBox> box(new TMessageBox(2));
  TObjectRef<TWindow> plain(new TWindow());
  EXPECT_EQ(show(nullptr), 0);
  EXPECT_EQ(show(plain.get()), 0);
  EXPECT_EQ(stack->getTopWindow(), host);
  EXPECT_EQ(show(box.get()), 1);
  EXPECT_EQ(stack->getTopWindow(), box.get());
  EXPECT_EQ(show(box.get()), 0) << "already shown";
  EXPECT_EQ(stack->getTopWindow(), box.get());
  EXPECT_EQ(stack->getWindow(stack->getWindow(2) ? 2 : 1), box.get()) << "pushed once";
  // Closed, it may be shown again.
  box->close();
  EXPECT_EQ(stack->getTopWindow(), host);
  EXPECT_EQ(show(box.get()), 1);
  box->close();
  end(app);
}

}  // namespace
