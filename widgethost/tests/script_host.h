// The script test host: on a fresh handset root, the test process runs as a platform program, brings the widget
// runtime up with its modules (the UI tags among them), starts one widget from markup whose root is
// <widget> and runs a script text in it, then pumps the platform loop until the script sets its global `done`
// (or a limit passes) and reads globals and the runtime's error record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net_loop.h"
#include "platform_loop.h"
#include "js_ui_component.h"
#include "t_component.h"
#include "varn_fs.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wpfile.h"

namespace widget_test {

class ScriptHost : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = net_test::startProgram();
    widget_runtime_init();
  }
  void TearDown() override {
    stop();
    widget_runtime_shutdown();
    widget_delete_runtime();
  }
  // Starts the widget (its id is the package's base name) and runs the script; the start's answer (0 on success).
  int start(const std::string& script, const std::string& markup = "<widget name=\"widget\"/>",
            const char* package = "/My Storage/script.widget") {
    instance_ = std::make_unique<WidgetInstance>(package);
    std::string text = "<?xml version=\"1.0\"?>" + markup;
    WidgetMarkup m = {0, text.data(), int(text.size())};
    WidgetScript s = {"main.js", script.data(), int(script.size())};
    int rc = widget_start_context(instance_->context, &m, &s);
    if (rc == 0) instance_->state = kWidgetRunning;
    // The root is held by whoever shows it.
    shown_ = widget_get_root_component(instance_.get());
    return rc;
  }
  // Stops the widget and lets its components go.
  void stop() {
    if (instance_) widget_stop(instance_.get());
    instance_.reset();
    shown_ = nullptr;
  }
  // Runs the loop until the script's global `done` is true; false when the limit passed first.
  bool runUntilDone(int ms = 20000) {
    return pumpUntil([&] { return eval("done === true") == "true"; }, ms);
  }
  // A script expression's value as text; "<failed>" when it failed (the error record tells why).
  std::string eval(const std::string& source) {
    WidgetContext* context = instance_->context;
    jsval v = JSVAL_VOID;
    if (!js_evaluate_script(context->jsContext, context->globalObject, source.data(), uintN(source.size()), "t", 1,
                            &v))
      return "<failed>";
    JSString* s = js_value_to_string(context->jsContext, v);
    return s ? std::string(js_get_string_bytes(s), js_get_string_length(s)) : "<none>";
  }
  // Runs each script and compares its value, or "<failed>" with the error record.
  struct Case {
    std::string script;
    std::string expected;
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      g_widgetError = WidgetError{};
      std::string value = eval(c.script);
      if (value == "<failed>") value += " " + error();
      EXPECT_EQ(value, c.expected) << c.script;
    }
  }
  // The host folder that holds the running widget's source cache, made when missing; "" when there is none.
  std::string sourceFolder() {
    const char* dir = instance_ ? widget_get_source_dir(instance_->context) : nullptr;
    const char* virtualPath = dir ? wpfile_map_path(dir, WPFILE_AREA_ABS) : nullptr;
    char native[300];
    if (!virtualPath || TFS_GetSystemAbsPath(virtualPath, native, sizeof native) != 1) return "";
    std::string folder = root_ + "/fs" + native;
    std::filesystem::create_directories(folder);
    return folder;
  }
  // The component of the UI object the global of that name holds; null for anything else.
  TComponent* componentOf(const std::string& name) {
    JSContext* cx = instance_->context->jsContext;
    jsval v = JSVAL_VOID;
    js_get_property(cx, instance_->context->globalObject, name.c_str(), &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(cx, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
  // The error record as "code message".
  static std::string error() {
    return std::to_string(g_widgetError.code) + " " + (g_widgetError.message ? g_widgetError.message : "");
  }

  std::string root_;
  std::unique_ptr<WidgetInstance> instance_;
  TObjectRef<TComponent> shown_;
};

}  // namespace widget_test
