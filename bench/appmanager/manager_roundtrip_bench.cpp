// The manager's request round trip (TAPPMGR_IsRunning: 28 bytes out, 20 back) from 1 and from 8 client
// processes, beside the floor: a raw local-socket ping-pong of the same bytes with a server that does nothing.
//
// Both sides use the same harness: client processes that each make a batch of
// round trips on a signal, so an iteration is one batch from every client and
// the two times compare directly. The manager runs as the real program in a
// fresh handset root made from the build's image.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_pairs.h"
#include "windows.h"

namespace {

constexpr int kBatch = 200;  // round trips per client per iteration
constexpr size_t kRequest = 28, kReply = 20;

// TAPPMGR_IsRunning for an application that is not running: header {0, 12, 0, 1, 10, 3}, then the app id.
std::vector<uint8_t> isRunningRequest() {
  std::vector<uint8_t> p(kRequest, 0);
  p[4] = 12;
  p[10] = 1;
  p[12] = 10;
  p[14] = 3;
  std::memcpy(p.data() + 16, "b000000001", 10);
  return p;
}

bool full(int fd, void* data, size_t n, bool write) {
  auto* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    ssize_t r = write ? send(fd, p, n, MSG_NOSIGNAL) : recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Connects to a socket path of any length (through its folder's descriptor).
int connectTo(const std::string& path) {
  size_t slash = path.rfind('/');
  int dir = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::snprintf(sa.sun_path, sizeof sa.sun_path, "/proc/self/fd/%d/%s", dir, path.substr(slash + 1).c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd);
    fd = -1;
  }
  close(dir);
  return fd;
}

// Client processes: each connects, then makes kBatch round trips whenever told.
class Clients {
 public:
  Clients(const std::string& socketPath, int count) {
    for (int i = 0; i < count; ++i) {
      int go[2], done[2];
      if (pipe(go) != 0 || pipe(done) != 0) return;
      pid_t pid = fork();
      if (pid == 0) {
        // Only its own pipes: a sibling's left open here would never see its end.
        for (const Child& c : children_) close(c.go), close(c.done);
        close(go[1]);
        close(done[0]);
        _exit(run(socketPath, go[0], done[1]));
      }
      close(go[0]);
      close(done[1]);
      children_.push_back(Child{pid, go[1], done[0]});
    }
  }
  ~Clients() {
    for (const Child& c : children_) {
      close(c.go);
      close(c.done);
      waitpid(c.pid, nullptr, 0);
    }
  }
  // One batch from every client; false when one failed.
  bool batch() {
    for (const Child& c : children_)
      if (write(c.go, "g", 1) != 1) return false;
    bool ok = true;
    for (const Child& c : children_) {
      char r = 0;
      ok = read(c.done, &r, 1) == 1 && r == 'd' && ok;
    }
    return ok;
  }
  bool ready() const { return !children_.empty(); }

 private:
  struct Child {
    pid_t pid;
    int go, done;
  };
  static int run(const std::string& socketPath, int go, int done) {
    int fd = connectTo(socketPath);
    std::vector<uint8_t> request = isRunningRequest(), reply(kReply);
    char c;
    while (read(go, &c, 1) == 1) {
      bool ok = fd >= 0;
      for (int i = 0; ok && i < kBatch; ++i)
        ok = full(fd, request.data(), request.size(), true) && full(fd, reply.data(), reply.size(), false);
      if (write(done, ok ? "d" : "f", 1) != 1) break;
    }
    return 0;
  }
  std::vector<Child> children_;
};

// The manager, running in its own handset root for the whole program.
class Manager {
 public:
  Manager() {
    char dir[] = "/tmp/varn-bench-XXXXXX";
    if (!mkdtemp(dir)) return;
    root_ = dir;
    setenv("VARN_HANDSET_ROOT", root_.c_str(), 1);
    std::string create = "'" BENCH_HANDSETCTL "' --root '" + root_ + "' create --image '" BENCH_IMAGE_DIR "' >/dev/null";
    if (std::system(create.c_str()) != 0) return;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(u"\\VARN\\system\\ambroker\\ambroker.exe", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        nullptr, &info))
      return;
    process_ = info.hProcess;
    for (int i = 0; i < 500 && !up(); ++i) usleep(20000);
  }
  ~Manager() {
    if (HWND w = FindWindowW(u"VARNAPPMGR", u"AppMgr")) PostMessageW(w, WM_CLOSE, 0, 0);
    if (process_) {
      if (WaitForSingleObject(process_, 5000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
      CloseHandle(process_);
    }
    if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
  }
  std::string socketPath() const { return root_ + "/fs/tmp/appmgr_server_sock"; }
  bool up() const {
    int fd = root_.empty() ? -1 : connectTo(socketPath());
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

 private:
  std::string root_;
  HANDLE process_ = nullptr;
};

Manager& manager() {
  static Manager m;
  return m;
}

// The floor: a server process that answers every 28-byte request with 20 bytes and does nothing else.
class EchoServer {
 public:
  EchoServer() {
    char dir[] = "/tmp/varn-echo-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path().c_str());
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener, 16) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) serve(listener);
    close(listener);
  }
  ~EchoServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
      unlink(path().c_str());
      rmdir(dir_.c_str());
    }
  }
  std::string path() const { return dir_ + "/echo"; }

 private:
  [[noreturn]] static void serve(int listener) {
    std::vector<pollfd> fds{pollfd{listener, POLLIN, 0}};
    std::vector<uint8_t> request(kRequest), reply(kReply, 0);
    for (;;) {
      if (poll(fds.data(), fds.size(), -1) < 0) _exit(1);
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        if (!full(fds[i].fd, request.data(), request.size(), false) ||
            !full(fds[i].fd, reply.data(), reply.size(), true)) {
          close(fds[i].fd);
          fds[i].fd = -1;
        }
      }
      if (fds[0].revents & POLLIN) {
        int c = accept(listener, nullptr, nullptr);
        if (c >= 0) fds.push_back(pollfd{c, POLLIN, 0});
      }
    }
  }
  std::string dir_;
  pid_t pid_ = -1;
};

void runBatches(benchmark::State& state, const std::string& socketPath) {
  Clients clients(socketPath, static_cast<int>(state.range(0)));
  if (!clients.ready() || !clients.batch()) {  // the first batch warms up
    state.SkipWithError("clients could not reach the server");
    return;
  }
  for (auto _ : state) {
    if (!clients.batch()) {
      state.SkipWithError("a round trip failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch * state.range(0));
}

void BM_ManagerRoundTrip(benchmark::State& state) {
  if (!manager().up()) {
    state.SkipWithError("the manager did not start");
    return;
  }
  runBatches(state, manager().socketPath());
}

void BM_RawPingPong(benchmark::State& state) {
  EchoServer echo;
  runBatches(state, echo.path());
}

BENCHMARK(BM_RawPingPong)->Arg(1)->Arg(8)->UseRealTime();
BENCHMARK(BM_ManagerRoundTrip)->Arg(1)->Arg(8)->UseRealTime();

VARN_BENCH_PAIR("BM_ManagerRoundTrip/1/real_time", "BM_RawPingPong/1/real_time", 1.5);
VARN_BENCH_PAIR("BM_ManagerRoundTrip/8/real_time", "BM_RawPingPong/8/real_time", 2.0);

}  // namespace
