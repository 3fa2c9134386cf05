// The sample widget from its package to its first frame: the package prepared (every entry taken out, its scripts
// and markup kept, the rest written to the source cache), the script context made, the user interface built from
// "main.xml", "main.js" run and the start handler called: everything the first frame shows is in place (the
// paint itself is the toolkit's and is not timed here). Its peer does the plain part of the same work: minizip
// extracting every entry to a folder and main.js evaluated in a bare engine context.
// Goal: 150 ms for the whole path on the handset, and at most twice the peer's time.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "js_api.h"
#include "plain_widget_tag.h"
#include "object_ref.h"
#include "t_component.h"
#include "widget_package.h"
#include "widget_runtime.h"

namespace {

std::string g_root;

void silence(WidgetInstance*, int, const char*) {}

// A handset root of its own with the sample package at "/w/hello.widget".
void setUp() {
  static bool ready = [] {
    g_root = std::filesystem::temp_directory_path() / ("widget_start_bench." + std::to_string(getpid()));
    std::filesystem::remove_all(g_root);
    std::string create = std::string("'") + WIDGET_BENCH_HANDSETCTL + "' --root '" + g_root + "' create --image '" +
                         WIDGET_BENCH_IMAGE + "' >/dev/null";
    if (std::system(create.c_str()) != 0) return false;
    setenv("VARN_HANDSET_ROOT", g_root.c_str(), 1);
    std::filesystem::create_directories(g_root + "/fs/w");
    std::filesystem::copy_file(WIDGET_BENCH_SAMPLE, g_root + "/fs/w/hello.widget");
    widget_get_runtime()->onError = silence;
    registerPlainWidgetTag();
    // Registered after the runtime's own statuses, so it runs before they go: the engine goes down first.
    std::atexit([] {
      widget_delete_runtime();
      std::filesystem::remove_all(g_root);
    });
    return true;
  }();
  if (!ready) std::abort();
}

void BM_WidgetPackageToFirstFrame(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    // Each round starts from the package alone: no source cache, no stamp.
    std::filesystem::remove_all(g_root + "/fs/w/hello");
    std::filesystem::remove(g_root + "/fs/w/hello_info.dat");
    WidgetInstance widget("/w/hello.widget");
    int prepared;
    while ((prepared = widget_prepare_package(widget.context)) == 2) {
    }
    TObjectRef<TComponent> root(prepared == 1 ? widget_start(&widget) : nullptr);
    if (root.isNull()) {
      state.SkipWithError("the sample did not start");
      break;
    }
    widget_dispatch_event(&widget, kEventStart, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(root->getBounds());
    widget_stop(&widget);
  }
  state.SetLabel("goal: 150 ms");
}

// Minizip takes every entry out to a folder; a bare engine context evaluates main.js.
void BM_PlainUnzipAndEvaluate(benchmark::State& state) {
  setUp();
  JSRuntime* runtime = widget_get_engine_runtime();  // the one engine runtime of the thread
  const std::string out = g_root + "/peer";
  for (auto _ : state) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    unzFile zip = unzOpen((g_root + "/fs/w/hello.widget").c_str());
    std::string script;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
      char name[256];
      unz_file_info info;
      unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
      std::string path = out + "/" + name;
      if (path.back() == '/') continue;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::vector<char> data(info.uncompressed_size);
      unzOpenCurrentFile(zip);
      unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
      unzCloseCurrentFile(zip);
      std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
      if (std::string(name) == "main.js") script.assign(data.begin(), data.end());
    }
    unzClose(zip);
    JSContext* cx = js_new_context(runtime, kWidgetStackChunk);
    static JSClass global = {"global",         JSCLASS_GLOBAL_FLAGS, js_property_stub, js_property_stub,
                             js_property_stub, js_property_stub,     js_enumerate_stub, js_resolve_stub,
                             js_convert_stub,  js_finalize_stub,     JSCLASS_NO_OPTIONAL_MEMBERS};
    JSObject* object = js_new_object(cx, &global, nullptr, nullptr);
    js_init_standard_classes(cx, object);
    jsval result;
    js_evaluate_script(cx, object, script.data(), uintN(script.size()), "main.js", 1, &result);
    js_destroy_context(cx);
  }
}

BENCHMARK(BM_WidgetPackageToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUnzipAndEvaluate)->Unit(benchmark::kMillisecond);
VARN_BENCH_PAIR("BM_WidgetPackageToFirstFrame", "BM_PlainUnzipAndEvaluate", 2.0);

}  // namespace
