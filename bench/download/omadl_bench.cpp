// The download library fetching a 32 MiB media object from nginx, the whole
// scenario from the descriptor to the end (descriptor, media object to its
// file, installation hand-off), beside curl fetching the same file from the
// same nginx into a file. The library runs as a program runs it: loaded by
// name in a fresh handset root, its steps handed back from the program's loop.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_pairs.h"
#include "cebase.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "nginx_server.h"
#include "omadl.h"
#include "varn_fs.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "varn_window.h"
#include "windows.h"

// posix_spawn below passes this process's environment to curl.
extern char** environ;

namespace {

// 32 << 20 is 33554432 bytes, written as 8388608 four-byte words.
constexpr long kSize = 32L << 20;

// These slots are filled by looking up exported names in the loaded library, which is how the
// benchmark calls the library as a program loaded by name would.
struct Library {
  int (*Init)();
  int (*Create)(const OMAdl_Callbacks*, uint32_t, int);
  int (*SetURL)(int, const char*, int);
  int (*AddHeader)(int, const char*, const char*);
  int (*Start)(int);
  int (*Close)(int);
  int (*SetMOPath)(int, const char*);
  int (*Reply)(int, int, int);
  void (*EventHandler)(intptr_t, intptr_t, intptr_t);
};

// These globals are shared between the library's callbacks and the download loop, which resets
// them before each download and reads them after each step.
Library g_dl;
int g_lastState = 0, g_lastCode = 0;
bool g_described = false;

// The library posts its own work to the program's window as OMADL_EVENT; passing param1 back to
// its EventHandler runs that step. Returning 1 stops step from also passing the message to the
// default processing.
int onEvent(TWIN_Handle, uint32_t code, intptr_t param1, intptr_t) {
  if (code != OMADL_EVENT) return 0;
  g_dl.EventHandler(0, param1, 0);
  return 1;
}
// The last state and code reported by the library end the download loop; state 3 with code 200
// makes the loop answer the library once.
int onEnd(int, int state, int code, void*, int, int, const char*) {
  g_lastState = state;
  g_lastCode = code;
  if (state == 3 && code == 200) g_described = true;
  return 0;
}
int onBegin(int, int, void*, const char*, const char*, int) { return 1; }
int onInstall(int, void*, const char*, int, const char*, int) { return 1; }

// One message of the program's loop, waiting for it as a program does.
void step() {
  // TKNL_GetMessage waits for the next message, as a program's loop would.
  TKNL_Msg e;
  if (TKNL_GetMessage(&e) && TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
}

// The handset root, nginx and the program's window, made once.
struct World {
  std::string root = BENCH_ROOT, www = root + "/www";
  std::unique_ptr<omadl_test::NginxServer> nginx;
  TWIN_Handle window = 0;
  bool ready = false;

  World() {
    // Any root left from an earlier run is removed first, so each run starts from a fresh image.
    std::system(("rm -rf '" + root + "' && mkdir -p '" + www + "'").c_str());
    setenv("VARN_HANDSET_ROOT", root.c_str(), 1);
    if (std::system(("'" BENCH_HANDSETCTL "' --root '" + root + "' create --image '" BENCH_IMAGE_DIR "' >/dev/null")
                        .c_str()) != 0)
      return;
    {
      // The object is filled with words from a linear congruential sequence seeded with 1, so
      // every run serves the same 32 MiB of bytes.
      std::ofstream object(www + "/object.cab", std::ios::binary);
      uint32_t x = 1;
      for (long i = 0; i < kSize / 4; ++i) {
        x = x * 1664525u + 1013904223u;
        object.write(reinterpret_cast<const char*>(&x), 4);
      }
    }
    nginx = std::make_unique<omadl_test::NginxServer>(root, www);
    if (nginx->port() == 0) return;
    std::string base = "http://127.0.0.1:" + std::to_string(nginx->port());
    // The descriptor names the object by its size and its nginx URL, so the library has to fetch
    // the descriptor first and then the object.
    std::ofstream(www + "/dd.xml") << "<media DDVersion=\"2.0\"><product><compound>true</compound><mediaObject>"
                                      "<size>"
                                   << kSize << "</size><type>application/vnd.ms-cab-compressed</type><objectID>BENCH1"
                                   << "</objectID><server>" << base
                                   << "/object.cab</server></mediaObject></product><nextURL>" << base
                                   << "/</nextURL></media>";
    // The program: its home folder, the kernel, its window class and window.
    char native[1024] = {};
    // The root's fs folder holds the platform's native paths, so the parent folder of the
    // program's home is created there before the kernel starts.
    if (TFS_GetSystemAbsPath("probe", native, sizeof native) != 1) return;
    std::string home = root + "/fs" + native;
    std::system(("mkdir -p '" + home.substr(0, home.rfind('/')) + "'").c_str());
    if (!TKNL_coreInit(GetModuleHandleW(nullptr))) return;
    varn::setEventWindow(varn::createEventWindow());
    varn::registerPlatformClass(u"download_bench");
    TWIN_Desc d{};
    d.width = 480;
    d.height = 800;
    std::strncpy(d.title, "download_bench", sizeof d.title - 1);
    d.callback = onEvent;
    window = TWIN_Create(&d);
    void* lib = TKNL_LoadLibrary("l0000dlagt");
    if (!window || !lib) return;
    struct Named {
      const char* name;
      void** slot;
    } names[] = {{"OMAdl_Init", reinterpret_cast<void**>(&g_dl.Init)},
                 {"OMAdl_Create", reinterpret_cast<void**>(&g_dl.Create)},
                 {"OMAdl_SetURL", reinterpret_cast<void**>(&g_dl.SetURL)},
                 {"OMAdl_AddHeader", reinterpret_cast<void**>(&g_dl.AddHeader)},
                 {"OMAdl_Start", reinterpret_cast<void**>(&g_dl.Start)},
                 {"OMAdl_Close", reinterpret_cast<void**>(&g_dl.Close)},
                 {"OMAdl_SetMOPath", reinterpret_cast<void**>(&g_dl.SetMOPath)},
                 {"OMAdl_Reply", reinterpret_cast<void**>(&g_dl.Reply)},
                 {"OMAdl_EventHandler", reinterpret_cast<void**>(&g_dl.EventHandler)}};
    // A missing export returns early, which leaves ready false.
    for (const Named& n : names)
      if (!(*n.slot = TKNL_GetProcAddress(lib, n.name))) return;
    // The world is ready only when the library's Init returns 1.
    ready = g_dl.Init() == 1;
  }
  // Uses nginx, so it may be called only once the world is ready.
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(nginx->port()) + path; }
};

World& world() {
  static World w;
  return w;
}

// One whole download; false when it did not end with 15 and 200.
bool download(World& w) {
  OMAdl_Callbacks callbacks{};
  callbacks.begin = onBegin;
  callbacks.end = onEnd;
  callbacks.install = onInstall;
  // The session is tied to the program's window, which is where the library's OMADL_EVENT messages
  // arrive.
  int s = g_dl.Create(&callbacks, w.window, OMADL_CONNECT_3G);
  g_lastState = g_lastCode = 0;
  g_described = false;
  g_dl.SetURL(s, w.url("/dd.xml").c_str(), 0);
  g_dl.AddHeader(s, "User-Agent", "VARN/2.0");
  g_dl.AddHeader(s, "MDN", "01000000000");
  g_dl.Start(s);
  // A download that does not reach state 15 within 60 seconds ends the loop and counts as a
  // failure.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (g_lastState != 15 && std::chrono::steady_clock::now() < deadline) {
    step();
    if (g_described) {
      g_described = false;
      // On the descriptor's success, the loop gives an empty media-object path and replies 1, 1 to
      // go on to the object.
      g_dl.SetMOPath(s, "");
      g_dl.Reply(s, 1, 1);
    }
    // Any code other than 0, 200 or 206 ends the loop at once.
    if (g_lastCode != 0 && g_lastCode != 200 && g_lastCode != 206) break;
  }
  // The session is closed on every way out of the loop, including a failure.
  g_dl.Close(s);
  return g_lastState == 15 && g_lastCode == 200;
}

void BM_OmadlMediaObject(benchmark::State& state) {
  World& w = world();
  if (!w.ready) {
    state.SkipWithError("no handset, nginx or library");
    return;
  }
  // Only the download is timed; the world is made once, before the first iteration.
  for (auto _ : state)
    if (!download(w)) {
      state.SkipWithError("the download failed");
      return;
    }
  state.SetBytesProcessed(state.iterations() * kSize);
}
// The argument 32 is not read by the benchmark; it appears in the name
// "BM_OmadlMediaObject/32/real_time" used by the pair below.
BENCHMARK(BM_OmadlMediaObject)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl(benchmark::State& state) {
  World& w = world();
  if (!w.ready) {
    state.SkipWithError("no handset, nginx or library");
    return;
  }
  std::string url = w.url("/object.cab"), out = w.root + "/curl.out";
  // With -f, an HTTP error makes curl exit nonzero, which the status check treats as a failure.
  const char* argv[] = {CURL, "-s", "-f", "-o", out.c_str(), url.c_str(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    int status = 0;
    // A nonzero status covers both a nonzero exit code and a killed process.
    if (posix_spawn(&pid, CURL, nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || status != 0) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_Curl)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// At least half of curl's throughput.
VARN_BENCH_PAIR("BM_OmadlMediaObject/32/real_time", "BM_Curl/32/real_time", 2.0);

}  // namespace
