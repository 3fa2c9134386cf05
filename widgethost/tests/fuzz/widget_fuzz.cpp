// Fuzz target: arbitrary markup and scripts run as a widget through the real runtime. The input is split at the
// first "|||" into "main.xml" and "main.js"; the widget starts with the UI tags, gets its
// lifecycle, key and touch events and a second script, and stops. Runs on a handset root made by the run script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "object_ref.h"
#include "t_component.h"
#include "widget_runtime.h"

namespace {

bool g_ready = false;

void silence(WidgetInstance*, int, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_ready) {
    widget_get_runtime()->onError = silence;
    // Registered after the runtime's own statics: the engine goes down before them, and before the library's end.
    std::atexit([] { widget_delete_runtime(); });
    g_ready = true;
  }
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find("|||");
  std::string markup = input.substr(0, cut);
  std::string script = cut == std::string::npos ? std::string() : input.substr(cut + 3);
  std::string more = script.substr(script.size() / 2);

  WidgetInstance widget("/w/fuzz.widget");
  WidgetMarkup m = {0, markup.data(), static_cast<int>(markup.size())};
  WidgetScript s = {"main.js", script.data(), static_cast<int>(script.size())};
  if (widget_start_context(widget.context, &m, &s) == 0) {
    widget.state = kWidgetRunning;
    // Nobody shows the root here: this holds the tree until the widget has stopped.
    TObjectRef<TComponent> root(widget_get_root_component(&widget));
    widget_dispatch_event(&widget, kEventStart, "argument", nullptr, nullptr);
    widget_dispatch_input(&widget, kEventKey, 0, 9, 0);
    widget_dispatch_input(&widget, kEventTouch, 2, 10, 20);
    widget_dispatch_event(&widget, kEventMessage, "PING", "a", "b");
    WidgetScript again = {"more.js", more.data(), static_cast<int>(more.size())};
    widget_run_script(widget.context, &again);
    widget_dispatch_event(&widget, kEventPause, nullptr, nullptr, nullptr);
    widget_dispatch_event(&widget, kEventStop, nullptr, nullptr, nullptr);
    widget_stop(&widget);
  }
  return 0;
}
