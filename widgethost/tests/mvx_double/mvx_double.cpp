// A stand-in for the media player core, installed in a test root's library folder under the core's name, for
// what the real player cannot be made to do on demand: an "rtsp" open that completes later on the player's own
// thread, a play end or an error reported from another thread after a play, and a record of every call.
//
// Behaviour comes from the environment, read when a player is made:
//   MVX_DOUBLE_DURATION  the duration reported (ms; 30000 when unset)
//   MVX_DOUBLE_END       ms after each play at which its end is reported from the player's thread (never when unset)
//   MVX_DOUBLE_ERROR     ms after each play at which an error (detail 6) is reported from the player's thread
//   MVX_DOUBLE_OPEN      ms after an "rtsp" open at which it completes (50 when unset)
// A path holding "refuse" is refused as the real player refuses a file it cannot open. Every call is appended
// as one line to "<root>/mvx_calls.log": the name, its arguments, and "main"/"worker" for the thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "mvx_player.h"

namespace {

std::mutex g_logLock;

int envMs(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : otherwise;
}

// Runs one notice on its own thread after a delay, unless cancelled first.
class Later {
 public:
  ~Later() { cancel(); }
  void start(int ms, std::function<void()> job) {
    cancel();
    if (thread_.joinable()) thread_.detach();  // only a job that started the next one itself
    std::lock_guard<std::mutex> g(lock_);
    cancelled_ = false;
    thread_ = std::thread([this, ms, job] {
      {
        std::unique_lock<std::mutex> g(lock_);
        if (changed_.wait_for(g, std::chrono::milliseconds(ms), [&] { return cancelled_; })) return;
      }
      job();
    });
  }
  void cancel() {
    {
      std::lock_guard<std::mutex> g(lock_);
      cancelled_ = true;
    }
    changed_.notify_all();
    // A job that asks for a cancel from its own thread is ending anyway.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }
  bool mine() const { return thread_.get_id() == std::this_thread::get_id(); }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  std::thread thread_;
};

class DoublePlayer : public IDShowPlayer {
 public:
  DoublePlayer() : creator_(std::this_thread::get_id()) {
    const char* root = std::getenv("VARN_HANDSET_ROOT");
    log_ = std::string(root ? root : ".") + "/mvx_calls.log";
    duration_ = envMs("MVX_DOUBLE_DURATION", 30000);
    end_ = envMs("MVX_DOUBLE_END", -1);
    error_ = envMs("MVX_DOUBLE_ERROR", -1);
    open_ = envMs("MVX_DOUBLE_OPEN", 50);
  }
  ~DoublePlayer() override {
    // The player's threads end before it goes, as the real player's worker does.
    opening_.cancel();
    playing_.cancel();
    note("Release");
  }
  int32_t AsyncOpenFile(const char* url) override {
    note(std::string("AsyncOpenFile ") + (url ? url : "(null)"));
    if (!url) return 1;
    state_ = GMVX_STATE_OPENING;
    if (std::strncmp(url, "rtsp", 4) == 0) {
      opening_.start(open_, [this] {
        state_ = GMVX_STATE_OPEN;
        tell(GMVX_EVENT_OPEN_OK, 0);
      });
      return 0;
    }
    if (std::strstr(url, "refuse")) {
      tell(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL);
      state_ = GMVX_STATE_CLOSE;
      return 1;
    }
    state_ = GMVX_STATE_OPEN;
    tell(GMVX_EVENT_OPEN_OK, 0);
    return 0;
  }
  int32_t OpenMediaFile(const char* url) override { return AsyncOpenFile(url); }
  int32_t OpenMediaFileEx(const char* url) override { return AsyncOpenFile(url); }
  void CloseMediaFile() override {
    note("CloseMediaFile");
    if (!playing_.mine()) playing_.cancel();
    state_ = GMVX_STATE_CLOSE;
  }
  int32_t Play() override {
    note("Play");
    if (state_ == GMVX_STATE_PLAY) return 0;
    state_ = GMVX_STATE_PLAY;
    if (end_ >= 0) playing_.start(end_, [this] { tell(GMVX_EVENT_PLAY_END, 0); });
    if (error_ >= 0) playing_.start(error_, [this] { tell(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL); });
    return 0;
  }
  int32_t Pause() override {
    note("Pause");
    if (state_ != GMVX_STATE_PLAY) return 0;
    state_ = GMVX_STATE_PAUSE;
    return 0;
  }
  int32_t Stop() override {
    note("Stop");
    if (state_ != GMVX_STATE_PLAY && state_ != GMVX_STATE_PAUSE) return 0;
    if (!playing_.mine()) playing_.cancel();
    state_ = GMVX_STATE_STOP;
    return 0;
  }
  int32_t SetPosition(uint32_t ms) override {
    note("SetPosition " + std::to_string(static_cast<int32_t>(ms)));
    position_ = ms;
    return 0;
  }
  uint32_t GetCurrentPosition() override { return position_; }
  int32_t GetState() override { return state_; }
  uint32_t GetDuration() override { return static_cast<uint32_t>(duration_); }
  int32_t ChangeCanvas(MvxCanvas* c) override {
    note("ChangeCanvas " + std::to_string(c->m_nReserved) + " " + std::to_string(c->m_nPosX) + " " +
         std::to_string(c->m_nPosY) + " " + std::to_string(c->m_nWidth) + " " + std::to_string(c->m_nHeight) + " " +
         std::to_string(c->m_nRotation));
    return GMVX_OK;
  }
  void SetVolume(uint32_t volume) override {
    note("SetVolume " + std::to_string(volume));
    volume_ = volume;
  }
  uint32_t GetVolume() override { return volume_; }
  int32_t GetContentsInfo(MvxProperty* p) override {
    if (!p || !p->m_pszName) return GMVX_INVALID_ARGUMENT;
    if (std::strcmp(p->m_pszName, "DURATION") == 0 && p->m_nValueLength == 0) {
      *static_cast<int32_t*>(p->m_pValue) = duration_;
      return GMVX_OK;
    }
    return GMVX_NOT_SUPPORTED_PROPERTY;
  }
  int32_t GetProperty(MvxProperty*) override { return GMVX_NOT_SUPPORTED_PROPERTY; }
  int32_t SetProperty(MvxProperty* p) override {
    std::string line = std::string("SetProperty ") + p->m_pszName;
    if (std::strcmp(p->m_pszName, "VIDEO_WINDOW") == 0)
      line += " " + std::to_string(*static_cast<uint32_t*>(p->m_pValue));
    note(line);
    return GMVX_OK;
  }
  int32_t Command(MvxProperty* p) override {
    note(std::string("Command ") + p->m_pszName);
    return GMVX_OK;
  }
  void RegistryCallback(MvxEventCallback callback, void* context) override {
    callback_ = callback;
    context_ = context;
  }
  int32_t HasAudio() override { return 1; }
  int32_t HasVideo() override { return 0; }
  int32_t IsSeekable() override { return 1; }
  void RefreshCanvas() override {}

  HWND owner_ = nullptr;

 private:
  void tell(int32_t event, int32_t param1) {
    note("notice " + std::to_string(event) + " " + std::to_string(param1));
    if (callback_ && context_) callback_(context_, event, param1, 0);
  }
  void note(const std::string& what) {
    std::lock_guard<std::mutex> g(g_logLock);
    FILE* f = std::fopen(log_.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s %s\n", what.c_str(), std::this_thread::get_id() == creator_ ? "main" : "worker");
    std::fclose(f);
  }

  std::thread::id creator_;
  std::string log_;
  int duration_, end_, error_, open_;
  std::atomic<int32_t> state_{GMVX_STATE_CLOSE};
  std::atomic<uint32_t> position_{0};
  std::atomic<uint32_t> volume_{100};
  MvxEventCallback callback_ = nullptr;
  void* context_ = nullptr;
  Later opening_;
  Later playing_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IDShowPlayer* CreateMediaPlayer4WM(HWND owner, MvxCanvas*) {
  auto* player = new DoublePlayer();
  player->owner_ = owner;
  std::lock_guard<std::mutex> g(g_logLock);
  const char* root = std::getenv("VARN_HANDSET_ROOT");
  FILE* f = std::fopen((std::string(root ? root : ".") + "/mvx_calls.log").c_str(), "a");
  if (f) {
    std::fprintf(f, "Create %lu main\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)));
    std::fclose(f);
  }
  return player;
}
