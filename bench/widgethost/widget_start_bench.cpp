// A widget (the bench's own, start_widget: a page and a panel) from its package to its first frame: the package
// prepared (every entry taken out, its scripts and markup kept, the rest written to the source cache), the script
// context made, the user interface built from "main.xml", "main.js" run, the root put in the host window and the
// start handler called, then the first frame: the host screen shown as the widget host shows it after a start (the
// window stack painted into the screen's frame buffer and flushed to the main window). Its peer does the plain part
// of the same work: minizip extracting every entry to a folder and main.js evaluated in a bare engine context.
// Goal: 150 ms for the whole path on the handset, and at most one and a half times the peer's time.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "cebase.h"
#include "jep_graphics.h"
#include "js_api.h"
#include "kernel_windows.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "player_application.h"
#include "port_bootstrap.h"
#include "t_component.h"
#include "t_container.h"
#include "t_window_stack.h"
#include "toolkit_start.h"
#include "varn_kernel.h"
#include "widget_manager.h"
#include "widget_package.h"
#include "widget_runtime.h"

namespace {

std::string g_root;

void silence(WidgetInstance*, int, const char*) {}

// The port starts the toolkit (class model, the UI set the components paint with) when the main window is made,
// as it does in the host, when the program links the toolkit's start in.
[[gnu::used]] int (*const kToolkitStart)(void) = TJEP_Initialize;

// The host's application object, never started (its start would open the widget through the manager, with the
// manager's 100 ms retry steps): it only owns the window stack the host screen is pushed onto.
class BenchPlayer : public TPlayerApplication {
 public:
  BenchPlayer(int argc, char** argv) : TPlayerApplication(argc, argv) {}
  void terminate() override {}
};
BenchPlayer* g_player = nullptr;
THostScreen* g_screen = nullptr;

// The main window the screen's frame buffer is flushed to, made as the platform's start-up would make it.
bool makeMainWindow() {
  if (TKNL_coreInit(GetModuleHandleW(nullptr)) == 0) return false;
  char name[256] = {};
  if (xcegetprocessname(name, sizeof name) != 0) return false;
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
  char a0[] = "widget_start_bench";
  char* argv[] = {a0};
  if (createMainWindow(1, argv, 0, "WidgetStartBench") != 1) return false;
  port_fixture::pump(100);
  char path[] = "/w/hello.widget";
  char* args[] = {path};
  g_player = new BenchPlayer(1, args);
  g_player->addRef();
  g_player->TApplication::start();
  g_screen = new THostScreen();
  g_screen->addRef();
  g_screen->setUp();
  return true;
}

// A handset root of its own with the bench's widget at "/w/hello.widget".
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
    if (!makeMainWindow()) return false;
    // Registered after the runtime's own statuses, so it runs before they go: the engine goes down first.
    std::atexit([] {
      g_screen->release();
      g_player->TApplication::stop();
      g_player->release();
      widget_delete_runtime();
      std::filesystem::remove_all(g_root);
    });
    return true;
  }();
  if (!ready) std::abort();
}

// One start from the package alone (no source cache, no stamp) to the first frame, and the widget stopped again;
// false when the sample did not start.
bool startToFirstFrame() {
  std::filesystem::remove_all(g_root + "/fs/w/hello");
  std::filesystem::remove(g_root + "/fs/w/hello_info.dat");
  WidgetInstance widget("/w/hello.widget");
  int prepared;
  while ((prepared = widget_prepare_package(widget.context)) == 2) {
  }
  TObjectRef<TComponent> root(prepared == 1 ? widget_start(&widget) : nullptr);
  if (root.isNull()) return false;
  // As the widget manager starts a widget: the root in the host window's content pane and focused, the start
  // handler, then the host screen shown (pushed once, repainted whole, the dirty area painted and flushed).
  TContainer* pane = g_screen->getHostWindow()->getContentPane();
  pane->add(root.get());
  pane->setFocusedComponent(root.get());
  widget_dispatch_event(&widget, kEventStart, nullptr, nullptr, nullptr);
  g_screen->show();
  pane->remove(root.get());
  widget_stop(&widget);
  return true;
}

// Whether a start paints the sample's first frame: with the frame buffer cleared first, the root's blue (#2060C0)
// below the panel and the panel's yellow (#F0C020) inside it, as 16-bit pixels.
bool startPaints() {
  CJepGraphics* g = CJepGraphics::getGraphics(0, false);
  if (!g || !g->getBuffer() || g->getBitsPerPixel() != 16) return false;
  auto* pixels = static_cast<uint16_t*>(g->getBuffer());
  const int width = g->getBounds().getWidth();
  if (width < 480 || g->getBounds().getHeight() < 600) return false;
  std::fill(pixels, pixels + size_t(width) * size_t(g->getBounds().getHeight()), uint16_t(0));
  if (!startToFirstFrame()) return false;
  auto rgb565 = [](uint32_t rgb) {
    return uint16_t(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x1F));
  };
  return pixels[580 * width + 20] == rgb565(0x2060C0) && pixels[320 * width + 240] == rgb565(0xF0C020);
}

void BM_WidgetPackageToFirstFrame(benchmark::State& state) {
  setUp();
  if (!startPaints()) {
    state.SkipWithError("the sample did not start or its first frame was not painted");
    return;
  }
  for (auto _ : state) {
    if (!startToFirstFrame()) {
      state.SkipWithError("the sample did not start");
      break;
    }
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
VARN_BENCH_PAIR("BM_WidgetPackageToFirstFrame", "BM_PlainUnzipAndEvaluate", 1.5);

}  // namespace
