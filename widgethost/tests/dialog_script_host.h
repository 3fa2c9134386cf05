// The script test host for the dialog tags: the default skin where the toolkit looks for it, the toolkit's UI set
// made over it, an application whose stack holds a base window, and the host's part of "SHOW_POPUP" (a dialog
// goes on that stack, opened as the host opens it or plainly).
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jeppl_system.h"
#include "js_ui_component.h"
#include "script_host.h"
#include "t_application.h"
#include "t_event.h"
#include "t_file.h"
#include "t_frame.h"
#include "t_window_stack.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace widget_test {

class DialogScriptHost : public ScriptHost {
 protected:
  class QuietApp : public TApplication {
   public:
    void terminate() override {}
  };

  // Set before SetUp: dialogs open with their effect, as the host opens them.
  bool openWithEffect = false;

  void SetUp() override {
    ScriptHost::SetUp();
    std::ifstream in(DEFAULT_SKIN, std::ios::binary);
    std::vector<unsigned char> skin((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(skin.empty());
    char shared[] = "";
    TFile::createDir(shared, 2);
    TObjectRef<TFile> file(new TFile("mrxs30.res", 2));
    ASSERT_EQ(file->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
    ASSERT_EQ(file->write(skin.data(), static_cast<int>(skin.size())), static_cast<int>(skin.size()));
    file = nullptr;
    JEPPL_setFrameworkResName("shared/mrxs30.res");
    ASSERT_EQ(initToolkitModules(), 1);
    // A set made before the skin was in place stays unstyled: made again over it.
    if (TPlugUiManager::getCurrentUiSet()) finalizeUiSet();
    ASSERT_EQ(initUiSet(), 1);
    app_ = new QuietApp();
    app_->addRef();
    stack() = app_->getWindowStack(0);
    base_ = new TWindow();
    stack()->push(base_.get(), nullptr);
    shown() = 0;
    effect() = openWithEffect;
    widget_get_runtime()->onCommand = [](WidgetInstance*, const char*, const char* command, intptr_t a, intptr_t) {
      if (std::string(command) != "SHOW_POPUP") return 0;
      ++shown();
      auto* dialog = dynamic_cast<TDialog*>(reinterpret_cast<TComponent*>(a));
      if (!dialog || stack()->indexOf(dialog) >= 0) return 0;
      dialog->open(stack(), effect());
      return 1;
    };
  }
  void TearDown() override {
    widget_get_runtime()->onCommand = nullptr;
    stop();
    base_ = nullptr;
    app_->setExitWhenEmpty(true);
    app_->release();
    stack() = nullptr;
    ScriptHost::TearDown();
  }

  static TWindowStack*& stack() {
    static TWindowStack* s = nullptr;
    return s;
  }
  static int& shown() {
    static int n = 0;
    return n;
  }
  static bool& effect() {
    static bool on = false;
    return on;
  }
  // The value, or the error record ("code message") when the script failed.
  std::string failure(const std::string& script) {
    g_widgetError = WidgetError{};
    std::string value = eval(script);
    return value == "<failed>" ? error() : value;
  }
  static void tap(TComponent* c, JepKeyValue key) {
    TEvent e;
    e.setKeyEvent(TEvent::KEY_PRESSED, key, 0);
    c->handleKeyEvent(&e);
    e.setKeyEvent(TEvent::KEY_RELEASED, key, 0);
    c->handleKeyEvent(&e);
  }

  QuietApp* app_ = nullptr;
  TObjectRef<TWindow> base_;
};

}  // namespace widget_test
