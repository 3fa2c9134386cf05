// Test support for handset roots.
#include "handset_testkit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "handset.h"

namespace hs_test {

static std::string env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string handsetctl() { return env("VARN_BUILD_DIR", VARN_DEFAULT_BUILD_DIR) + "/bin/handsetctl"; }
std::string imageDir() { return env("VARN_IMAGE_DIR", VARN_DEFAULT_IMAGE_DIR); }

namespace {

// The roots of a test program that passed go when it ends; those of one that
// failed stay to be looked at.
class RootSweeper : public ::testing::EmptyTestEventListener {
 public:
  void add(const std::string& root) { roots_.push_back(root); }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (!unit.Passed() || std::getenv("VARN_KEEP_ROOTS")) return;
    for (const auto& r : roots_) {
      std::error_code ec;
      std::filesystem::remove_all(r, ec);
    }
  }

 private:
  std::vector<std::string> roots_;
};

RootSweeper& sweeper() {
  static RootSweeper* s = [] {
    auto* made = new RootSweeper();
    ::testing::UnitTest::GetInstance()->listeners().Append(made);  // the listeners own it
    return made;
  }();
  return *s;
}

// A root's programs and libraries are links to the build's image, shared by every root: a test that writes one in
// place (instead of replacing it) changes it for every other test. Each root's linked files are noted when it is
// made and looked at again after the last test: one still linked whose size or time changed fails the program.
class SharedFilesGuard : public ::testing::Environment {
 public:
  void watch(const std::string& root) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root + "/fs", ec), end; !ec && it != end;
         it.increment(ec)) {
      struct stat st;
      if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
        files_.push_back({it->path().string(), st});
    }
  }
  void TearDown() override {
    for (const Shared& f : files_) {
      struct stat now;
      if (lstat(f.path.c_str(), &now) != 0 || now.st_ino != f.made.st_ino || now.st_dev != f.made.st_dev) continue;
      EXPECT_TRUE(now.st_size == f.made.st_size && now.st_mtim.tv_sec == f.made.st_mtim.tv_sec &&
                  now.st_mtim.tv_nsec == f.made.st_mtim.tv_nsec && now.st_mode == f.made.st_mode)
          << f.path << " was changed in place, and with it the image's file of every root: replace it instead "
          << "(remove it first, or write through the handset's file calls)";
    }
  }

 private:
  struct Shared {
    std::string path;
    struct stat made;
  };
  std::vector<Shared> files_;
};

SharedFilesGuard& guard() {
  static SharedFilesGuard* g = [] {
    auto* made = new SharedFilesGuard();
    ::testing::AddGlobalTestEnvironment(made);  // the framework owns it
    return made;
  }();
  return *g;
}

// Runs a program with its arguments, without a shell, its output dropped; its exit code, or -1.
int spawnQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string makeRoot(const std::string& name) {
  std::string n = name;
  if (n.empty()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) {
      // Outside a test (a suite's set-up), tests run one per process in parallel would share one name.
      std::error_code ec;
      return makeProcessRoot(std::filesystem::read_symlink("/proc/self/exe", ec).filename().string());
    }
    n = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : n)
      if (c == '/') c = '_';
  }
  std::string base = env("VARN_TEST_TMP", VARN_DEFAULT_TEST_TMP);
  std::string root = base + "/" + n;
  // In process: a shell and its programs for every root cost more than the work.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::create_directories(root, ec);
  setenv("VARN_HANDSET_ROOT", root.c_str(), 1);
  sweeper().add(root);
  if (spawnQuietly({handsetctl(), "--root", root, "create", "--image", imageDir()}) != 0)
    ADD_FAILURE() << "cannot create handset root " << root;
  guard().watch(root);
  return root;
}

std::string makeProcessRoot(const std::string& program) {
  std::string name = program + "." + ::testing::GTEST_FLAG(filter);
  for (char& c : name)
    if (c == '/' || c == '*' || c == ':' || c == '?') c = '_';
  return makeRoot(name);
}

int ctl(const std::string& args, std::string* out) {
  const char* root = std::getenv("VARN_HANDSET_ROOT");
  return run("'" + handsetctl() + "' --root '" + std::string(root ? root : "") + "' " + args, out);
}

int run(const std::string& cmd, std::string* out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = pclose(p);
  if (out) *out = text;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool install(const std::string& hostFile, const std::string& handsetPath) {
  const char* root = std::getenv("VARN_HANDSET_ROOT");
  if (!root) return false;
  std::string target = std::string(root) + "/fs" + handsetPath;
  for (char& c : target)
    if (c == '\\') c = '/';
  std::error_code ec;
  std::filesystem::create_directories(target.substr(0, target.rfind('/')), ec);
  // A file it replaces goes first: the root's programs and libraries are links to the image's, which a copy
  // written through would change for every root.
  std::filesystem::remove(target, ec);
  return std::filesystem::copy_file(hostFile, target, ec);
}

HWND plainWindow(const char16_t* className, const char16_t* title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = className;
  RegisterClassW(&wc);  // may be registered already
  return CreateWindowExW(0, className, title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

bool waitFor(const std::function<bool()>& cond, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return cond();
}

bool pumpUntil(const std::function<bool()>& cond, int ms) {
  return waitFor([&] {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    return cond();
  }, ms);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool waitForLine(const std::string& file, const std::string& line, int ms) {
  return waitFor([&] {
    std::string text = "\n" + readFile(file);
    return text.find("\n" + line + "\n") != std::string::npos;
  }, ms);
}

DebugOutput::DebugOutput() {
  const char* root = HsRoot();
  path_ = root ? std::string(root) + "/" HS_DEBUG_LOG : "";
  from_ = readFile(path_).size();
}

std::string DebugOutput::taken() {
  std::string text = readFile(path_);
  std::string since = text.size() > from_ ? text.substr(from_) : "";
  from_ = text.size();
  return since;
}

HANDLE Programs::start(const std::u16string& program, const std::u16string& commandLine, DWORD* processId) {
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &info))
    return nullptr;
  started_.push_back(info.hProcess);
  if (processId) *processId = info.dwProcessId;
  return info.hProcess;
}

void Programs::endAll() {
  for (HANDLE p : started_) {
    TerminateProcess(p, 1);
    WaitForSingleObject(p, 5000);
    CloseHandle(p);
  }
  started_.clear();
}

}  // namespace hs_test
