// ambroker end to end on a fresh handset: its start-up and single instance, archives, launch requests, the
// shared start-up code, services, contents queries and its log.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "handset_testkit.h"
#include "manager_fixture.h"
#include "registry_fixture.h"
#include "varn_appmgr.h"
#include "varn_process.h"
#include "windows.h"

namespace {

using namespace e2e;
using Files = std::vector<std::pair<std::string, std::string>>;

std::string regGet(const std::string& key, const std::string& name) {
  std::string out;
  // A failing ctl call gives "(none)", a text no stored value is expected to equal, so a missing
  // value shows up in the test's message rather than as an empty string.
  if (hs_test::ctl("reg get '" + key + "' " + name, &out) != 0) return "(none)";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // Trailing newlines and carriage returns have been stripped, so a stored "\\" compares equal to
  // "\\" and not "\\\n".
  return out;
}

// The parent folders are made with a shell mkdir -p on the path's dirname. An ASSERT in a void
// helper returns only from this helper, so the calling test goes on after a failure here.
void writeFile(const std::string& path, const std::string& text) {
  ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
  // Binary mode writes the text byte for byte. The temporary stream flushes and closes at the end
  // of the statement, so the file is complete before the next line runs.
  std::ofstream(path, std::ios::binary) << text;
}

// An archive made with the zip program from files laid out in a scratch folder.
void makeZip(const std::string& zip, const Files& files) {
  // The scratch folder sits beside the archive (for example KivoStore.zip.d) and holds the files
  // at their relative paths.
  std::string dir = zip + ".d";
  for (const auto& f : files) writeFile(dir + "/" + f.first, f.second);
  // zip runs from inside the scratch folder with -r ., so entry names are the relative paths given
  // in files (for example app/m100s00301/m100s00301.exe) with no folder prefix. The scratch folder
  // is then removed.
  ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + zip + "')\" && cd '" + dir + "' && zip -q -r '" + zip +
                         "' . && rm -rf '" + dir + "'")
                            .c_str()),
            0);
}

// The log configuration: one character per category, the first the highest bit.
void writeLogConf(const std::string& root, const std::string& bits) {
  // The value is padded with '0' to 32 characters, so bits must be no longer than 32. For example
  // "001" becomes "001" plus 29 zeros: only the third category, bit 29 counting from 0, is on.
  writeFile(root + "/fs/VARN/appmgrlog.conf", bits + std::string(32 - bits.size(), '0'));
}

// Counts occurrences of what in text, overlapping ones included, because each search restarts one
// character after the last match. For example "aa" in "aaa" counts 2.
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The one process of an application, once the manager knows it (0 otherwise).
int onlyProcess(const char* appId) {
  // Room for four ids, so more than one process is seen as a count other than 1 and not cut down
  // to a single match.
  int ids[4] = {};
  int pid = 0;
  hs_test::waitFor([&] { return appmgrFindProcess(appId, ids, 4) == 1 && (pid = ids[0]) > 0; }, kSlowMs);
  return pid;
}

// SetUp skips Ambroker's own SetUp and keeps only HandsetRoot's preparation, so each test starts
// the manager itself, after arranging the registry, files or command line it needs.
class ManagerStart : public Ambroker {
 protected:
  void SetUp() override { HandsetRoot::SetUp(); }
};

// The second ambroker must exit with 0 while the first keeps answering requests. After the first
// is killed with SIGKILL, a fresh start must still come up and answer.
TEST_F(ManagerStart, SecondManagerEndsQuietlyAndAnAbandonedInstanceIsTakenOver) {
  manager_ = startManager();
  // A second manager, started while the first one runs, with an empty command line.
  PROCESS_INFORMATION second = start(u"\\VARN\\system\\ambroker\\ambroker.exe", u"");
  EXPECT_EQ(finish(second), 0u);
  // Connecting and querying after the second instance exits shows that the first one is still
  // serving.
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  EXPECT_EQ(appmgrIsRunning("gtest00000"), -5);
  TAPPC_Disconnect();

  // A manager that died holding its mutex leaves no window: the next one takes over.
  ASSERT_EQ(kill(static_cast<pid_t>(manager_.dwProcessId), SIGKILL), 0);
  // Reaps the killed manager before the replacement starts.
  finish(manager_);
  manager_ = startManager();
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  EXPECT_EQ(appmgrIsRunning("gtest00000"), -5);
  TAPPC_Disconnect();
  EXPECT_EQ(stopManager(), 0u);
}

// Each case leaves PATH absent or wrong before a start, and each must end with PATH reset to "\\".
// The folder tree and the push registration are checked once, after the last run.
TEST_F(ManagerStart, RepairsThePathMakesTheTreeAndRegistersForPushes) {
  const std::string varnKey = "HKLM\\Software\\Morvane\\VARN";
  ASSERT_EQ(std::system(("mkdir -p '" + root_ + "/fs/VARN/app/PortalView'").c_str()), 0);
  struct {
    const char* what;
    const char* path;  // null: no value
  } const cases[] = {{"missing", nullptr}, {"another volume", "Storage Card"}, {"the root", "\\"}};
  // Each case sets PATH, or deletes it when path is null, then runs a full start and stop of the
  // manager.
  for (const auto& c : cases) {
    if (c.path)
      ASSERT_EQ(hs_test::ctl("reg set '" + varnKey + "' PATH sz '" + c.path + "'"), 0);
    else
      ASSERT_EQ(hs_test::ctl("reg delete '" + varnKey + "' PATH"), 0);
    manager_ = startManager();
    EXPECT_EQ(stopManager(), 0u) << c.what;
    EXPECT_EQ(regGet(varnKey, "PATH"), "\\") << c.what;
  }
  // The folders are expected under the handset's fs root after the starts, including the contents
  // folder under My Storage.
  for (const char* folder : {"My Storage/Program Files/VARN/contents", "VARN/app", "VARN/lib", "VARN/system",
                             "VARN/shared", "tmp"})
    EXPECT_TRUE(exists(root_ + "/fs/" + folder)) << folder;
  // The three values the manager must write under this key, which names it as the push receiver
  // for this registration.
  const std::string pushKey = "HKLM\\Software\\Morvane\\MMS\\apregtbl\\4261";
  EXPECT_EQ(regGet(pushKey, "ClassName"), "VARNAPPMGR");
  EXPECT_EQ(regGet(pushKey, "AppPath"), "\\VARN\\ambroker.exe");
  EXPECT_EQ(regGet(pushKey, "WindowName"), "AppMgr");
}

// The table traces three models. SCH-M710 has nothing installed, so the store archive is unpacked,
// both archives are kept and sysinfo comes from the archive. SCH-M715 is installed, so its files
// stay as written and both archives are deleted. SCH-M490 gets no store program, its store archive
// is deleted, and the system archive is unpacked and kept.
TEST_F(ManagerStart, ArchivesAreUnpackedOrDeletedAsTheModelAndTheInstallationSay) {
  const std::string home = root_ + "/fs/VARN";
  const std::string store = home + "/app/m100s00301/m100s00301.exe";
  const std::string sysinfo = home + "/system/SCH-M710/sysinfo.xml";
  struct {
    const char* model;
    bool installed;  // the store program and the model's sysinfo exist already
    const char* storeAfter;
    bool storeArchiveKept;
    const char* sysinfoAfter;
    bool systemArchiveKept;
  } const cases[] = {
      {"SCH-M710", false, "store from archive", true, "MODEL_CODE=archive\n", true},
      {"SCH-M715", true, "installed store", false, "installed sysinfo", false},
      {"SCH-M490", false, "", false, "MODEL_CODE=archive\n", true},
  };
  for (const auto& c : cases) {
    // Removes what the previous case unpacked or kept, so that each case starts from the same
    // tree.
    ASSERT_EQ(std::system(("rm -rf '" + home + "/app/m100s00301' '" + home + "/system/SCH-M710' '" + home +
                           "/KivoStore.zip' '" + home + "/shared/QRS_System.zip'")
                              .c_str()),
              0);
    if (c.installed) {
      writeFile(store, "installed store");
      writeFile(sysinfo, "installed sysinfo");
    }
    // A VARN.zip is planted in every case, and every case expects it to be gone afterwards
    // whatever the model.
    writeFile(home + "/VARN.zip", "leftover");
    makeZip(home + "/KivoStore.zip", {{"app/m100s00301/m100s00301.exe", "store from archive"}});
    makeZip(home + "/shared/QRS_System.zip", {{"system/SCH-M710/sysinfo.xml", "MODEL_CODE=archive\n"}});
    // The model is set before the manager starts, because each case's expected outcome depends
    // only on the model and on whether the files exist.
    ASSERT_EQ(hs_test::ctl(std::string("profile set model ") + c.model), 0);

    manager_ = startManager();
    EXPECT_EQ(stopManager(), 0u);
    EXPECT_FALSE(exists(home + "/VARN.zip")) << c.model;
    EXPECT_EQ(hs_test::readFile(store), c.storeAfter) << c.model;
    EXPECT_EQ(exists(home + "/KivoStore.zip"), c.storeArchiveKept) << c.model;
    EXPECT_EQ(hs_test::readFile(sysinfo), c.sysinfoAfter) << c.model;
    EXPECT_EQ(exists(home + "/shared/QRS_System.zip"), c.systemArchiveKept) << c.model;
  }
}

// The zip program takes its names from real files, so entries with "..", an absolute path or a
// backslash are written directly with Python's zipfile. Only the last, regular entry may land on
// disk.
TEST_F(ManagerStart, HostileArchiveEntriesAreRefused) {
  std::string zip = root_ + "/fs/VARN/shared/QRS_System.zip";
  // The backslash entry passes through three layers. The C++ literal gives four backslashes, the
  // shell's double quotes reduce them to two, and Python's string reduces them to one, so the
  // entry is named \back.txt.
  std::string script = "import zipfile\n"
                       "z = zipfile.ZipFile('" + zip + "', 'w')\n"
                       "z.writestr('../x', 'out')\n"
                       "z.writestr('/abs.txt', 'out')\n"
                       "z.writestr('\\\\\\\\back.txt', 'out')\n"
                       "z.writestr('system/../../y', 'out')\n"
                       "z.writestr('system/SCH-M710/sysinfo.xml', 'MODEL_CODE=archive')\n"
                       "z.close()\n";
  // The script goes to Python inside shell double quotes, which is why it uses only single quotes
  // itself.
  ASSERT_EQ(std::system(("mkdir -p '" + root_ + "/fs/VARN/shared' && " + VARN_PYTHON + " -c \"" + script + "\"").c_str()), 0);
  manager_ = startManager();
  EXPECT_EQ(stopManager(), 0u);
  // The regular entry is unpacked even though the hostile ones sit before it in the same archive.
  EXPECT_EQ(hs_test::readFile(root_ + "/fs/VARN/system/SCH-M710/sysinfo.xml"), "MODEL_CODE=archive");
  // The escape targets cover the handset root, the fs folder and the VARN home, for both relative
  // and absolute entry names.
  for (const char* outside : {"/fs/x", "/fs/abs.txt", "/abs.txt", "/fs/VARN/abs.txt", "/fs/back.txt", "/fs/y", "/y"})
    EXPECT_FALSE(exists(root_ + outside)) << outside;
}

// The manager's window is found by class VARNAPPMGR and title AppMgr, and it stays hidden. The
// test expects command 40002 to open a window titled "ambroker 정보", and command 40000 to end the
// manager with exit code 0, its socket file and window gone.
TEST_F(ManagerStart, CommandsShowTheAboutWindowAndCloseTheManager) {
  manager_ = startManager();
  HWND window = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 40002, 0));
  HWND about = nullptr;
  // The about window is found by title alone and polled for, since PostMessageW returns before the
  // command is handled.
  ASSERT_TRUE(hs_test::waitFor([&] { return (about = FindWindowW(nullptr, u"ambroker 정보")) != nullptr; }, kSlowMs));
  ASSERT_TRUE(PostMessageW(about, WM_CLOSE, 0, 0));
  EXPECT_TRUE(hs_test::waitFor([&] { return !IsWindow(about); }, kSlowMs));
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 40000, 0));
  EXPECT_EQ(finish(manager_), 0u);
  // The socket file must be gone once the manager has exited, not merely once the command was
  // posted.
  EXPECT_FALSE(exists(socket()));
  EXPECT_EQ(FindWindowW(u"VARNAPPMGR", u"AppMgr"), nullptr);
}

// "00001" switches on only the fifth category, bit 27. The manager's command line is the push
// text, and exactly one matching log line must result.
TEST_F(ManagerStart, CommandLinePushIsHandedToThePushModule) {
  writeLogConf(root_, "00001");
  manager_ = startManager(u"425cPUSHBODY");
  EXPECT_EQ(stopManager(), 0u);
  EXPECT_EQ(countOf(hs_test::readFile(root_ + "/fs/VARN/AMS.log"), "raw push of 128 bytes, PID 425c"), 1);
}

// The shared start-up code of every program.
class StartUp : public HandsetRoot {};

// There is no manager here: the first program's start-up must launch one and connect. A second
// program must find that same manager, with the same window owner, rather than start another.
TEST_F(StartUp, ProgramStartedWithoutManagerStartsItAndConnects) {
  ASSERT_EQ(FindWindowW(u"VARNAPPMGR", u"AppMgr"), nullptr);
  PROCESS_INFORMATION first = startClient("t000000001", "startup");
  ASSERT_TRUE(startedClient(first.dwProcessId)) << clientLog(first.dwProcessId);
  HWND window = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  ASSERT_NE(window, nullptr);
  DWORD managerPid = 0;
  // The manager's process id is read from its window's owner, because the test started only the
  // client.
  GetWindowThreadProcessId(window, &managerPid);
  adopt(managerPid);

  // A second program finds the running manager.
  PROCESS_INFORMATION second = startClient("t000000002", "startup");
  ASSERT_TRUE(startedClient(second.dwProcessId));
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  EXPECT_EQ(appmgrIsRunning("t000000001"), -5);
  EXPECT_EQ(appmgrIsRunning("t000000002"), -5);
  // The window's owner is read again after the second client started; an unchanged id means no
  // second manager took over.
  DWORD stillManager = 0;
  GetWindowThreadProcessId(FindWindowW(u"VARNAPPMGR", u"AppMgr"), &stillManager);
  EXPECT_EQ(stillManager, managerPid);
}

// Launch requests with every line of the log switched on.
class Launch : public Ambroker {
 protected:
  // Every one of the 32 log categories is switched on before the manager starts. The two test
  // clients are installed, and this process connects as gtest00000 to query the manager.
  void SetUp() override {
    HandsetRoot::SetUp();
    writeLogConf(root_, std::string(32, '1'));
    manager_ = startManager();
    installClient("t000000001");
    installClient("t000000002");
    ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  }
  // Rereads the whole log on each call, so counts taken before and after a request can be
  // compared.
  std::string amsLog() { return hs_test::readFile(root_ + "/fs/VARN/AMS.log"); }
  // Launches t000000001 and waits until it runs; its process id.
  int launchFirst() {
    // A launch request reads "appId awaited action [text]", and "-" means that no application is
    // awaited.
    sendCopyData(u"t000000001 - DEFAULT_ACTION");
    int pid = onlyProcess("t000000001");
    if (pid > 0) adopt(static_cast<DWORD>(pid));
    // EXPECT rather than ASSERT, so the caller still gets the pid and checks it with its own
    // ASSERT_GT.
    EXPECT_TRUE(pid > 0 && startedClient(pid));
    return pid;
  }
};

TEST_F(Launch, StartsTheApplicationAndForwardsToItsWindow) {
  int pid = launchFirst();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(clientLog(pid).substr(0, clientLog(pid).find("start")),
            "launched VARN_NORMAL_ t000000001 DEFAULT_ACTION\ncwd \\VARN\\app\\t000000001\n");
  // The application's window is registered under its id as the class name, and forwarding needs
  // that window to exist.
  ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"t000000001", nullptr) != nullptr; }, kSlowMs));

  // A running application gets the rest of the text at its window; nothing more starts.
  sendCopyData(u"t000000001 - DEFAULT_ACTION hello  world");
  // With "-" as the action the test expects the client to log "copydata none". The two spaces in
  // "hello  world" must reach the client unchanged.
  sendCopyData(u"t000000001 - - 000");
  sendCopyData(u"t000000001 - VIEW tail", false);
  EXPECT_TRUE(clientLogHas(pid, "copydata hello  world\ncopydata none\ncopydata tail\n")) << clientLog(pid);
  int ids[4];
  // Still one process: requests for a running application never start another.
  EXPECT_EQ(appmgrFindProcess("t000000001", ids, 4), 1);

  // The platform call refuses a second start and leaves the current folder.
  char before[PATH_MAX], after[PATH_MAX];
  // The working directory is compared before and after, because a launch moves into the
  // application's folder (the client logs cwd \VARN\app\t000000001). A refused start must leave it
  // as it was.
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  EXPECT_EQ(TKNL_CreateProcess("t000000001", nullptr, 0, nullptr, 0), -7);
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST_F(Launch, DeferredLaunchRunsOnceWhenTheAwaitedApplicationEnds) {
  int first = launchFirst();
  ASSERT_GT(first, 0);

  // t000000002 waits on t000000001, and until then it is not running. A second deferred request
  // for it replaces the first, so only NEWER_ACTION c may ever run.
  sendCopyData(u"t000000002 t000000001 VIEW_ACTION a b");
  EXPECT_EQ(appmgrIsRunning("t000000002"), -28);
  sendCopyData(u"t000000002 t000000001 NEWER_ACTION c");  // replaces the older one
  EXPECT_EQ(appmgrIsRunning("t000000002"), -28);

  ASSERT_EQ(kill(first, SIGKILL), 0);
  int deferred = onlyProcess("t000000002");
  ASSERT_GT(deferred, 0);
  adopt(static_cast<DWORD>(deferred));
  EXPECT_TRUE(clientLogHas(deferred, "launched VARN_NORMAL_ t000000002 NEWER_ACTION c\n"));

  // The slot is empty once it ran: the awaited application ending again starts nothing.
  int again = launchFirst();
  ASSERT_GT(again, 0);
  ASSERT_EQ(kill(again, SIGKILL), 0);
  // The test waits until t000000001 gives the same value t000000002 gave while it was only
  // deferred, so the manager has seen its end before the log is counted.
  ASSERT_TRUE(hs_test::waitFor([] { return appmgrIsRunning("t000000001") == -28; }, kSlowMs));
  EXPECT_EQ(countOf(amsLog(), "launch t000000002 (NEWER_ACTION) started"), 1) << amsLog();
  EXPECT_EQ(countOf(amsLog(), "VIEW_ACTION"), 0);
}

// A platform program's own end says goodbye on each of its channels before
// its main channel closes: the record goes with the goodbyes, and the launch still runs.
TEST_F(Launch, DeferredLaunchRunsWhenTheAwaitedApplicationEndsNormally) {
  // Here the awaited program exits by itself through the client's "do exit" command, not by
  // SIGKILL.
  int first = launchFirst();
  ASSERT_GT(first, 0);
  sendCopyData(u"t000000002 t000000001 VIEW_ACTION a");
  command("t000000001", "do exit");
  int deferred = onlyProcess("t000000002");
  ASSERT_GT(deferred, 0) << amsLog();
  adopt(static_cast<DWORD>(deferred));
  EXPECT_TRUE(clientLogHas(deferred, "launched VARN_NORMAL_ t000000002 VIEW_ACTION a\n"));
  EXPECT_EQ(countOf(amsLog(), "launch t000000002 (VIEW_ACTION) started"), 1) << amsLog();
}

// The cases are an id shaped as a path, an id ending in "/", a 40-character action, an awaited id
// of 11 characters, an id that is not installed, the manager's own class name, and a short text
// that is taken as a raw push. Each must add exactly its own log line.
TEST_F(Launch, RequestsThatCannotNameAnInstalledApplicationStartNothing) {
  struct {
    std::u16string text;
    const char* logLine;
  } const cases[] = {
      {u"../../sys1 - DEFAULT_ACTION", "launch request refused"},
      {u"t00000000/ - DEFAULT_ACTION", "launch request refused"},
      {u"t000000001 - " + std::u16string(40, u'A'), "launch request refused"},
      {u"t000000001 t0000000012 DEFAULT_ACTION", "launch request refused"},
      {u"t000000009 - DEFAULT_ACTION", "launch t000000009 dropped (-28)"},
      {u"VARNAPPMGR - DEFAULT_ACTION", "launch VARNAPPMGR names the manager"},
      {u"abc - DEFAULT_ACTION", "raw push of 42 bytes"},
  };
  for (const auto& c : cases) {
    // The count is taken per case before sending, so each request must add exactly one matching
    // line, wherever it lands in the log.
    int before = countOf(amsLog(), c.logLine);
    sendCopyData(c.text);
    EXPECT_EQ(countOf(amsLog(), c.logLine), before + 1) << c.logLine;
  }
  // No request in the table started a program, and t000000001 is not running afterwards.
  EXPECT_EQ(countOf(amsLog(), "started as"), 0);
  EXPECT_EQ(appmgrIsRunning("t000000001"), -28);
}

// Services, with only the service lines of the log switched on.
class Services : public Ambroker {
 protected:
  // "001" turns on only the third of the 32 categories, the service lines. Later checks count
  // launch and start lines and expect none.
  void SetUp() override {
    HandsetRoot::SetUp();
    writeLogConf(root_, "001");
    manager_ = startManager();
    installClient("t000000003");
    ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  }
  // The event window the test client logged at its start.
  HWND eventWindowOf(int pid) {
    std::string log = clientLog(static_cast<DWORD>(pid));
    size_t at = log.find("window ");
    if (at == std::string::npos) return nullptr;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(log.c_str() + at + 7, nullptr, 10)));
  }
  // The buffer is zeroed and at most 11 characters are copied, so the id is always NUL-terminated.
  // "t000000003" fits with room to spare, and longer ids are cut to 11.
  static int ask(int code, const std::string& appId) {
    char id[12] = {};
    appId.copy(id, 11);
    return askInt(15, code, id, sizeof id);
  }
};

TEST_F(Services, RegisteredStartedPausedResumedAndStopped) {
  // The request codes sent through ask for this service test.
  enum { kRegister = 5, kUnregister = 6, kStart = 7, kStop = 8, kPause = 9, kResume = 10, kState = 11 };
  // An id too short to be an application, an id that is not installed, and a second registration
  // are each refused with -1.
  EXPECT_EQ(ask(kRegister, "abc"), -1);
  EXPECT_EQ(ask(kRegister, "t000000009"), -1);  // not installed
  EXPECT_EQ(ask(kRegister, "t000000003"), 1);
  EXPECT_EQ(ask(kRegister, "t000000003"), -1);
  EXPECT_EQ(ask(kState, "t000000003"), 0);

  EXPECT_EQ(ask(kStart, "t000000003"), 1);
  // Starting twice succeeds both times but starts one process, as the single process found further
  // down confirms.
  EXPECT_EQ(ask(kStart, "t000000003"), 1);
  int pid = onlyProcess("t000000003");
  ASSERT_GT(pid, 0);
  adopt(static_cast<DWORD>(pid));
  ASSERT_TRUE(startedClient(pid));
  EXPECT_EQ(ask(kState, "t000000003"), 1);

  // The service's callback channel is marked just after its start: pause once it is.
  EXPECT_TRUE(hs_test::waitFor([] { return ask(kPause, "t000000003") == 1; }, kSlowMs));
  // The control notice is announced: the service reads it at once. A stray
  // announcement with nothing to read does not stop it.
  HWND events = eventWindowOf(pid);
  ASSERT_NE(events, nullptr);
  EXPECT_TRUE(clientLogHas(pid, "msg 0x8006 0x20004"));
  // A stray announcement with nothing behind it; the service must still answer, and the state
  // query that follows is sent to it.
  PostMessageW(events, 0x40001, 0, 0);
  EXPECT_EQ(ask(kState, "t000000003"), 2);
  EXPECT_EQ(ask(kResume, "t000000003"), 1);
  EXPECT_TRUE(clientLogHas(pid, "signal 18"));
  EXPECT_EQ(ask(kState, "t000000003"), 1);
  EXPECT_EQ(ask(kStop, "t000000003"), 1);
  EXPECT_TRUE(clientLogHas(pid, "msg 0x8006 0x20001"));
  EXPECT_EQ(ask(kState, "t000000003"), 0);
  int ids[4];
  EXPECT_EQ(appmgrFindProcess("t000000003", ids, 4), 1);  // started once

  EXPECT_EQ(ask(kUnregister, "t000000003"), 1);
  // After unregistering, the state query and the pause are refused with different codes.
  EXPECT_EQ(ask(kState, "t000000003"), -1);
  EXPECT_EQ(ask(kPause, "t000000003"), -63);

  // The log holds the service lines and nothing of the categories left off.
  sendCopyData(u"t000000009 - DEFAULT_ACTION");
  std::string log = hs_test::readFile(root_ + "/fs/VARN/AMS.log");
  EXPECT_EQ(countOf(log, "service t000000003 registered\n"), 1) << log;
  // Every line carrying "> " is expected to be a service line for t000000003.
  EXPECT_EQ(countOf(log, "> "), countOf(log, "service t000000003")) << log;
  EXPECT_EQ(countOf(log, "launch"), 0) << log;
  EXPECT_EQ(countOf(log, "ambroker started"), 0) << log;
}

// This test uses Ambroker's own SetUp. The list is filled with NUL-terminated ids of 11 bytes each
// (10 characters and a NUL), so the second id starts at list + 11.
TEST_F(Ambroker, ContentsQueriesAnswerFromTheInstalledTree) {
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql"));
  // A null buffer is refused before the missing request channel is checked.
  EXPECT_EQ(TAPPMGR_GetContentsList(nullptr, 16, 0), -9);
  char list[1024];
  EXPECT_EQ(TAPPMGR_GetContentsList(list, 1024, 0), -1);  // no request channel yet
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  ASSERT_EQ(TAPPMGR_GetContentsList(list, 1024, 0), 2);
  EXPECT_STREQ(list, "m100s00302");
  EXPECT_STREQ(list + 11, "s200a00001");
  // A size of 1025 is refused outright. A size of 12 holds one 11-byte entry but not the 22 bytes
  // two entries need, and gets a different code.
  EXPECT_EQ(TAPPMGR_GetContentsList(list, 1025, 0), -11);
  EXPECT_EQ(TAPPMGR_GetContentsList(list, 12, 0), -18);

  TAPPMGR_ContentsInfo info;
  ASSERT_EQ(TAPPMGR_GetContentsInfo("m100s00302", reinterpret_cast<char*>(&info)), 1);
  EXPECT_STREQ(info.appId, "m100s00302");
  EXPECT_STREQ(info.ver, "1.0.2");
  EXPECT_STREQ(info.title, "\xC0\xA7\xC1\xAC");
  EXPECT_STREQ(info.mainIcon, "/contents/m.png");
  EXPECT_STREQ(info.vender, "Morvane");
  EXPECT_STREQ(info.data_type, "application/x-varn-app");
  ASSERT_EQ(TAPPMGR_GetContentsInfo("s200a00001", reinterpret_cast<char*>(&info)), 1);
  EXPECT_STREQ(info.data_type, TAPPMGR_LIBRARY_HANDLER_TYPE);
  // A failed lookup still writes to info, and both appId and data_type must be left empty.
  EXPECT_LT(TAPPMGR_GetContentsInfo("nothere", reinterpret_cast<char*>(&info)), 1);
  EXPECT_EQ(info.appId[0], 0);
  EXPECT_EQ(info.data_type[0], 0);
}

}  // namespace
