// The manager's server core: start, run loop, shut-down, the listening socket and the crash and stop signals.
#include "server_core.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>

#include "appmgr_log.h"
#include "cebase.h"
#include "collaboration_routing.h"
#include "connections.h"
#include "contents_requests.h"
#include "dataproxy_routing.h"
#include "dispatch_table.h"
#include "handset.h"
#include "manager_files.h"
#include "process_registry.h"
#include "push_module.h"
#include "server_hooks.h"
#include "service_registry.h"

namespace ambroker {
namespace {

std::atomic<int> g_run{0};
std::string g_home;
ServerInterface g_interface{};

// What the signal handlers need, prepared before they are installed.
volatile sig_atomic_t g_signalListenFd = -1;
char g_signalSocketPath[PATH_MAX];

int reservedOperation(void) { return 1; }

ProcessRecord* byId(int pid) { return registryByPid(pid); }

void buildInterface() {
  g_interface = ServerInterface{};
  g_interface.name = "AppMgr_Base.IAppMgr_IPCServer";
  g_interface.reserved1 = reservedOperation;
  g_interface.reserved2 = reservedOperation;
  g_interface.addWatch = watchAdd;
  g_interface.initWatch = watchInit;
  g_interface.registerModule = moduleRegisterCategory;
  g_interface.log = logWrite;
  g_interface.sendPacket = serverSendPacket;
  g_interface.addTimer = timerAdd;
  g_interface.removeTimer = timerRemove;
  g_interface.processById = byId;
  g_interface.processByAppId = registryByAppId;
  g_interface.addCloseListener = closeListenerAdd;
  g_interface.addEventListener = eventListenerAdd;
  g_interface.fireEventListeners = eventListenersFire;
}

// Stop signals end the manager quietly; a crash still removes the socket path
// but ends the process by its signal, so that nobody mistakes it for a clean stop.
void onSignal(int sig) {
  if (g_signalListenFd >= 0) close(g_signalListenFd);
  if (g_signalSocketPath[0]) unlink(g_signalSocketPath);
  if (sig == SIGSEGV) {
    ::signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
    return;
  }
  _exit(0);
}

void installSignals() {
  if (HsHostPath(appmgr::kServerSocketPath, g_signalSocketPath, sizeof g_signalSocketPath) != 0)
    g_signalSocketPath[0] = 0;
  for (int sig : {SIGINT, SIGSEGV, SIGTERM}) xcesignal(sig, onSignal);
  for (int sig : {SIGHUP, SIGTRAP}) xcesignal(sig, XCE_SIG_IGN);
}

int openListener() {
  int fd = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  if (fd < 0) return -1;
  xce_sockaddr_un a;
  std::memset(&a, 0, sizeof a);
  a.sun_family = XCE_AF_LOCAL;
  std::strncpy(a.sun_path, appmgr::kServerSocketPath, sizeof a.sun_path - 1);
  xceunlink(appmgr::kServerSocketPath);
  if (xcebind(fd, &a, sizeof a) != 0 || xcelisten(fd, 5) != 0) {
    ShowErrorCode("server socket: %s\n", xcestrerror(xceerrno()));
    xceclose(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int serverInit(const ServerOptions& options) {
  g_home = options.home ? options.home : "";
  logInit(g_home.c_str());
  if (!g_home.empty()) {
    ensureFolder(g_home + "/shared/");
    ensureFolder(g_home + "/system/");
  }
  hooksReset();
  dispatchReset();
  buildInterface();
  // The built-in notification module first, then any the caller brings.
  if (const ModuleInterface* push = pushQueryInterface(); push && moduleAdd(push) && push->init) push->init(&g_interface);
  for (int i = 0; i < options.moduleCount; ++i) {
    const ModuleInterface* m = options.modules[i];
    if (!m || !moduleAdd(m)) continue;
    if (m->init) m->init(&g_interface);
  }
  collaborationInit();
  registryInit();
  dataProxyInit();
  registryInstallHandlers();
  collaborationInstallHandlers();
  dataProxyInstallHandlers();
  contentsInstallHandlers();
  servicesReset();
  servicesInstallHandlers();
  if (options.installSignals) installSignals();
  int fd = openListener();
  if (fd < 0) return -1;
  connectionsInit(fd);
  g_signalListenFd = fd;
  g_run = 1;
  servicesLoad();
  return 0;
}

void serverRun() {
  // A pass that handled something is followed at once by the next: the
  // short sleep only guards an idle server against spinning.
  while (g_run.load()) {
    if (serverPass(100000) <= 0) usleep(1000);
    serverRunTimers();
  }
}

void serverStop() { g_run = 0; }

void serverShutdown() {
  g_run = 0;
  g_signalListenFd = -1;
  int fd = connectionsShutdown();
  if (fd >= 0) {
    xceclose(fd);
    xceunlink(appmgr::kServerSocketPath);
  }
  collaborationFree();
  registryFree();
  dataProxyFree();
  servicesReset();
  moduleFiniAll();
  logShutdown();
  g_home.clear();
}

void serverRunTimers() {
  xce_timeval now{};
  xcegettimeofday(&now, nullptr);
  timerRunDue(now.tv_sec, now.tv_usec);
}

const char* serverHome() { return g_home.c_str(); }

const ServerInterface* serverInterface() { return &g_interface; }

}  // namespace ambroker
