// A page of 300 UI elements built by the script UI bindings (the markup parsed, a script object and a toolkit
// component per element, every attribute through its property) beside its peer: libxml2 parsing the same page
// plus the engine making 300 plain objects with the same properties by script. Both run in a widget's script
// context made (and ended) outside the timing.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_pairs.h"
#include "js_api.h"
#include "widget_runtime.h"

namespace {

constexpr int kElements = 300;

void silence(WidgetInstance*, int, const char*) {}

// The attributes of row i: a text on even rows, a picture on odd ones (the picture file is not in the package,
// so both sides do the same work apart from the toolkit's).
struct Row {
  std::string tag;
  std::string attributes[9][2];
};

Row row(int i) {
  std::string n = std::to_string(i), y = std::to_string(i * 60);
  if (i % 2 == 0)
    return {"text",
            {{"name", "row" + n}, {"x", "0"}, {"y", y}, {"width", "480"}, {"height", "60"}, {"text", "Row " + n},
             {"fontColor", "#FFFFFF"}, {"bgAlpha", "255"}, {"onKeyEvent", "key"}}};
  return {"image",
          {{"name", "row" + n}, {"x", "0"}, {"y", y}, {"width", "480"}, {"height", "60"}, {"paintType", "CENTER"},
           {"borderColor", "#00C000"}, {"borderThickness", "3"}, {"onKeyEvent", "key"}}};
}

// A window holding a frame of 298 rows.
const std::string& page() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<window name=\"page\" x=\"0\" y=\"0\" width=\"480\" height=\"800\">\n"
                    "<frame name=\"list\" x=\"0\" y=\"60\" width=\"480\" height=\"600\" autoScroll=\"true\">\n";
    for (int i = 0; i < kElements - 2; ++i) {
      Row r = row(i);
      s += "  <" + r.tag;
      for (const auto& a : r.attributes) s += " " + a[0] + "=\"" + a[1] + "\"";
      s += "/>\n";
    }
    return s + "</frame>\n</window>\n";
  }();
  return text;
}

// 300 plain objects with the same properties, numbers as numbers.
const std::string& script() {
  static const std::string text = [] {
    std::string s = "var page = {name: 'page', x: 0, y: 0, width: 480, height: 800};\n"
                    "var list = {name: 'list', x: 0, y: 60, width: 480, height: 600, autoScroll: true};\n";
    for (int i = 0; i < kElements - 2; ++i) {
      Row r = row(i);
      s += "var " + r.attributes[0][1] + " = {";
      for (const auto& a : r.attributes) {
        bool number = a[1].find_first_not_of("0123456789") == std::string::npos;
        s += a[0] + ": " + (number ? a[1] : "'" + a[1] + "'") + ", ";
      }
      s += "};\n";
    }
    return s;
  }();
  return text;
}

std::string g_root;

// A handset root of the bench's own and the runtime brought up.
void setUp() {
  static bool ready = [] {
    g_root = std::filesystem::temp_directory_path() / ("ui_page_bench." + std::to_string(getpid()));
    std::filesystem::remove_all(g_root);
    std::string create = std::string("'") + UI_BENCH_HANDSETCTL + "' --root '" + g_root + "' create --image '" +
                         UI_BENCH_IMAGE + "' >/dev/null";
    if (std::system(create.c_str()) != 0) return false;
    setenv("VARN_HANDSET_ROOT", g_root.c_str(), 1);
    widget_get_runtime()->onError = silence;
    std::atexit([] {
      widget_delete_runtime();
      std::filesystem::remove_all(g_root);
    });
    return true;
  }();
  if (!ready) std::abort();
}

// Times `work` in a widget with a fresh script context each iteration; the context is made and ended untimed.
template <class Work>
void inFreshWidgets(benchmark::State& state, Work work) {
  setUp();
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<WidgetInstance>("/w/bench.widget");
    if (widget_create_context(w->context) != 0) {
      state.SkipWithError("no script context");
      break;
    }
    w->state = kWidgetRunning;
    state.ResumeTiming();
    bool done = work(w->context);
    state.PauseTiming();
    if (!done) state.SkipWithError("the work failed");
    widget_stop(w.get());
    state.ResumeTiming();
  }
}

void BM_UiPage300(benchmark::State& state) {
  const std::string& markup = page();
  inFreshWidgets(state, [&](WidgetContext* context) {
    WidgetMarkup m = {0, markup.data(), int(markup.size())};
    return widget_load_xml(context, &m) != nullptr;
  });
}

void BM_Libxml2AndScript300(benchmark::State& state) {
  const std::string& markup = page();
  const std::string& source = script();
  inFreshWidgets(state, [&](WidgetContext* context) {
    xmlDocPtr doc = xmlReadMemory(markup.data(), int(markup.size()), "page.xml", nullptr, 0);
    jsval v = JSVAL_VOID;
    bool ran = js_evaluate_script(context->jsContext, context->globalObject, source.data(), uintN(source.size()),
                                  "page.js", 1, &v);
    xmlFreeDoc(doc);
    return doc && ran;
  });
}

BENCHMARK(BM_UiPage300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2AndScript300)->Unit(benchmark::kMicrosecond);
// Goal: the page within four times its parse and its objects made by script.
VARN_BENCH_PAIR("BM_UiPage300", "BM_Libxml2AndScript300", 4.0);

}  // namespace
