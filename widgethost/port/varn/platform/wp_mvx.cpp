// The media client over the player core loaded by name, and its GMVX_ functions.
#include "wp_mvx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "handset.h"
#include "varn_process.h"

// Trace lines go straight to standard output through printf; nothing here turns them off.
#define MVX_TRACE(...) std::printf(__VA_ARGS__)

namespace {

// The player's states as the client's notices carry them.
int32_t stateOf(IDShowPlayer* player) { return player ? player->GetState() : GMVX_STATE_CLOSE; }

// Maps the three MIME strings a memory source may carry to the extension of its temporary file. A
// null or any other string gives nullptr, which DoMemoryOpen turns into GMVX_BAD_FORMAT. The match
// is exact and case-sensitive, so "audio/MP3" is refused.
const char* extensionOf(const char* mime) {
  if (!mime) return nullptr;
  if (std::strcmp(mime, "audio/plm") == 0) return ".plm";
  if (std::strcmp(mime, "audio/mp3") == 0) return ".mp3";
  if (std::strcmp(mime, "audio/wave") == 0) return ".wav";
  return nullptr;
}

// Creates the handset file exclusively, readable by its owner only, and writes the whole block; the file does
// not stay behind when that fails. 1 when written, 0 when the name exists, -1 on any other failure.
int writeNewFile(const char* handsetPath, const void* data, int32_t size) {
  // One buffer serves both translations: first the folder's host path, then the file's.
  char host[4096];
  // A fresh handset may not have its temporary folder yet.
  if (HsHostPath("\\Temp", host, sizeof host) == 0) mkdir(host, 0755);
  // A handset path that cannot be translated counts as a hard failure (-1), not as a taken name,
  // so the caller's retry loop stops.
  if (HsHostPath(handsetPath, host, sizeof host) != 0) return -1;
  // O_EXCL makes an existing name fail with EEXIST instead of overwriting it, which is how the
  // caller learns to try the next number. O_NOFOLLOW makes the open fail when the last component
  // is a symbolic link.
  int fd = open(host, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno == EEXIST ? 0 : -1;
  const char* p = static_cast<const char*>(data);
  int32_t left = size;
  // write may take fewer bytes than asked, so the loop advances by what was written. A zero or
  // negative return stops it with bytes left, and the file is then removed. A size of 0 skips the
  // loop and leaves an empty file that counts as written.
  while (left > 0) {
    ssize_t n = write(fd, p, static_cast<size_t>(left));
    if (n <= 0) break;
    p += n;
    left -= static_cast<int32_t>(n);
  }
  // Success needs every byte written and a clean close. When bytes were left, the descriptor is
  // closed on the next line instead, so each path closes it exactly once.
  bool ok = left == 0 && close(fd) == 0;
  if (left != 0) close(fd);
  if (!ok) unlink(host);
  return ok ? 1 : -1;
}

}  // namespace

// Close returns GMVX_FAIL at once when no player is loaded, so destroying a client that was
// finalized or never opened does nothing more.
mvxCWMImpl::~mvxCWMImpl() { Close(); }

// Both blocks are copied by value, and a null pointer keeps the previous copy. The owner's
// callback and the position, size and rotation in m_createParam are what later opens use.
int32_t mvxCWMImpl::Initialize(const MvxCreateParam* create, const MvxInitParam* init) {
  if (init) m_initParam = *init;
  if (create) m_createParam = *create;
  return GMVX_OK;
}

// Resetting m_createParam drops the owner's callback, so NotifyEvent reaches nobody after this.
int32_t mvxCWMImpl::Finalize() {
  Close();
  m_initParam = MvxInitParam{};
  m_createParam = MvxCreateParam{};
  return GMVX_OK;
}

// Here m_pSource is the URL string itself, not an MvxUrlSource, and the open never waits. Any
// result other than GMVX_OK is folded into GMVX_FAIL.
int32_t mvxCWMImpl::AsyncOpen(const MvxOpenParam* param) {
  if (!param || !param->m_pSource) return GMVX_FAIL;
  return DoAsyncOpen(static_cast<const char*>(param->m_pSource), false) == GMVX_OK ? GMVX_OK : GMVX_FAIL;
}

// A URL source goes to DoAsyncOpen with the caller's sync choice. A memory source is written to a
// temporary file and opened asynchronously whatever sync says. Any other kind fails.
int32_t mvxCWMImpl::OpenSource(const MvxOpenParam* param, bool sync) {
  if (!param || !param->m_pSource) return GMVX_FAIL;
  if (param->m_nSourceKind == kMvxSourceUrl) {
    auto* source = static_cast<const MvxUrlSource*>(param->m_pSource);
    return source->m_pszUrl ? DoAsyncOpen(source->m_pszUrl, sync) : GMVX_FAIL;
  }
  if (param->m_nSourceKind == kMvxSourceMemory) return DoMemoryOpen(static_cast<const MvxMemorySource*>(param->m_pSource));
  return GMVX_FAIL;
}

int32_t mvxCWMImpl::AsyncOpenEx(const MvxOpenParam* param) { return OpenSource(param, false); }
int32_t mvxCWMImpl::SyncOpenEx(const MvxOpenParam* param) { return OpenSource(param, true); }

// The steps run in this order. The state is read, then the player closes, then both open flags are
// cleared under the lock. The owner hears a transition from that state to GMVX_STATE_CLOSE, and
// only then are the player and its library released and a memory open's temporary file removed.
int32_t mvxCWMImpl::Close() {
  if (!m_pDSPlayer) return GMVX_FAIL;
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::Close()\n");
  int32_t before = stateOf(m_pDSPlayer);
  m_pDSPlayer->CloseMediaFile();
  {
    std::lock_guard<std::mutex> hold(m_openLock);
    m_bOpened = 0;
    m_bPlayPending = 0;
  }
  NotifyEvent(GMVX_EVENT_STATE_CHANGED, before, GMVX_STATE_CLOSE);
  DestroyMediaPlayer();
  DeleteMemoryFile();
  return GMVX_OK;
}

// Every transport step goes through here, and the states are read around the call so the owner
// hears the actual transition. The notice is sent even when the state did not change. The
// operation's own result is discarded: GMVX_OK whenever a player exists.
int32_t mvxCWMImpl::Transport(int32_t (IDShowPlayer::*operation)()) {
  if (!m_pDSPlayer) return GMVX_FAIL;
  int32_t before = stateOf(m_pDSPlayer);
  (m_pDSPlayer->*operation)();
  int32_t after = stateOf(m_pDSPlayer);
  NotifyEvent(GMVX_EVENT_STATE_CHANGED, before, after);
  return GMVX_OK;
}

// Without any player the request fails outright. With a player whose open has not completed, the
// play is only recorded and reported as GMVX_OK, and OnPlayerEvent carries it out later.
int32_t mvxCWMImpl::Play() {
  if (!m_pDSPlayer) return GMVX_FAIL;
  {
    // An open completing on the player's thread either sees this request or has already marked the media open.
    std::lock_guard<std::mutex> hold(m_openLock);
    if (!m_bOpened) {
      m_bPlayPending = 1;
      return GMVX_OK;
    }
  }
  return Transport(&IDShowPlayer::Play);
}

int32_t mvxCWMImpl::Stop() { return Transport(&IDShowPlayer::Stop); }
int32_t mvxCWMImpl::Pause() { return Transport(&IDShowPlayer::Pause); }
// Resume calls the player's Play directly, without the pending-open check that Play makes.
int32_t mvxCWMImpl::Resume() { return Transport(&IDShowPlayer::Play); }

// A negative ms becomes a very large unsigned position here. GMVX_Seek clamps first, but callers
// of this method are not clamped.
int32_t mvxCWMImpl::Seek(int32_t ms) {
  if (!m_pDSPlayer) return GMVX_FAIL;
  m_pDSPlayer->SetPosition(static_cast<uint32_t>(ms));
  return GMVX_OK;
}

int32_t mvxCWMImpl::GetState() { return m_pDSPlayer ? m_pDSPlayer->GetState() : 0; }

// The volume is passed on as unsigned without any range check; the range is the player's.
int32_t mvxCWMImpl::SetAudioVolume(int32_t volume) {
  if (!m_pDSPlayer) return GMVX_FAIL;
  m_pDSPlayer->SetVolume(static_cast<uint32_t>(volume));
  return GMVX_OK;
}

int32_t mvxCWMImpl::GetAudioVolume() { return m_pDSPlayer ? static_cast<int32_t>(m_pDSPlayer->GetVolume()) : 0; }
int32_t mvxCWMImpl::GetDuration() { return m_pDSPlayer ? static_cast<int32_t>(m_pDSPlayer->GetDuration()) : 0; }
// The word is ignored and no frame is taken.
int32_t mvxCWMImpl::ExtractCurrentFrame(intptr_t) { return GMVX_EXTRACT_UNSUPPORTED; }
int32_t mvxCWMImpl::Reserved(intptr_t) { return GMVX_OK; }
int32_t mvxCWMImpl::GetCurrentPlayTime() {
  return m_pDSPlayer ? static_cast<int32_t>(m_pDSPlayer->GetCurrentPosition()) : 0;
}

// The canvas fields other than x and y are -1. CanvasResize does the same with width and height.
int32_t mvxCWMImpl::ChangeDisplayPos(int32_t x, int32_t y) {
  MvxCanvas canvas{0, x, y, -1, -1, -1};
  return ChangeCanvas(&canvas);
}

int32_t mvxCWMImpl::CanvasResize(int32_t width, int32_t height) {
  MvxCanvas canvas{0, -1, -1, width, height, -1};
  return ChangeCanvas(&canvas);
}

int32_t mvxCWMImpl::ChangeCanvas(MvxCanvas* canvas) {
  return m_pDSPlayer ? m_pDSPlayer->ChangeCanvas(canvas) : GMVX_FAIL;
}

// A null record or name is refused before the player check, so GMVX_INVALID_ARGUMENT takes
// precedence over GMVX_FAIL.
int32_t mvxCWMImpl::GetContentsInfo(MvxProperty* property) {
  if (!property || !property->m_pszName) return GMVX_INVALID_ARGUMENT;
  return m_pDSPlayer ? m_pDSPlayer->GetContentsInfo(property) : GMVX_FAIL;
}

int32_t mvxCWMImpl::GetProperty(MvxProperty* property) {
  if (!property || !property->m_pszName) return GMVX_INVALID_ARGUMENT;
  return m_pDSPlayer ? m_pDSPlayer->GetProperty(property) : GMVX_FAIL;
}

// The window handle is remembered as a 32-bit value even before a player exists, so
// CreateMediaPlayer and DoAsyncOpen can hand it to the next player. Without a player the call
// still reports GMVX_OK.
int32_t mvxCWMImpl::SetProperty(MvxProperty* property) {
  if (!property || !property->m_pszName) return GMVX_INVALID_ARGUMENT;
  if (std::strcmp(property->m_pszName, "VIDEO_WINDOW") == 0 && property->m_pValue)
    m_hMessageDrain = *static_cast<const uint32_t*>(property->m_pValue);
  return m_pDSPlayer ? m_pDSPlayer->SetProperty(property) : GMVX_OK;
}

int32_t mvxCWMImpl::Command(MvxProperty* property) {
  if (!property || !property->m_pszName) return GMVX_INVALID_ARGUMENT;
  return m_pDSPlayer ? m_pDSPlayer->Command(property) : GMVX_FAIL;
}

// The record's first field is always 0, and the owner's return value becomes this function's.
int mvxCWMImpl::NotifyEvent(int32_t event, int32_t param1, int32_t param2) {
  if (!m_createParam.m_pfnEvent) return -1;
  MvxEvent record{0, event, param1, param2};
  return m_createParam.m_pfnEvent(this, &record);
}

// The context is the one DoAsyncOpen registered, namely this client. A null context gives -1
// without touching any client.
int32_t mvxCWMImpl::PlayerEventCallback(void* context, int32_t event, int32_t param1, int32_t param2) {
  if (!context) return -1;
  return static_cast<mvxCWMImpl*>(context)->OnPlayerEvent(event, param1, param2);
}

// On a completed open the flags change under the lock, but the owner and Play are called only
// after it is released. The owner first hears CLOSE to OPEN. The deferred play then runs, with its
// own state notice, and the player's event is forwarded last. Every other event is only forwarded.
int32_t mvxCWMImpl::OnPlayerEvent(int32_t event, int32_t param1, int32_t param2) {
  if (event == GMVX_EVENT_OPEN_OK) {
    uint8_t playNow;
    {
      std::lock_guard<std::mutex> hold(m_openLock);
      m_bOpened = 1;
      playNow = m_bPlayPending;
      m_bPlayPending = 0;
    }
    NotifyEvent(GMVX_EVENT_STATE_CHANGED, GMVX_STATE_CLOSE, GMVX_STATE_OPEN);
    if (playNow) Play();
  }
  return NotifyEvent(event, param1, param2);
}

// Any earlier player and library are released first. The library handle is kept only when the
// factory yields a player. A missing factory or a null player frees the library at once and leaves
// m_pDSPlayer null. The window handle is widened from its stored 32 bits to HWND.
bool mvxCWMImpl::CreateMediaPlayer() {
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::CreateMediaPlayer()\n");
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::CreateMediaPlayer_DS()\n");
  DestroyMediaPlayer();
  // The installation's own library folder, never the loader's search order.
  void* module = TKNL_LoadLibrary("MvxCoreWM");
  if (module) {
    auto create = reinterpret_cast<CreateMediaPlayer4WM_t>(TKNL_GetProcAddress(module, "CreateMediaPlayer4WM"));
    IDShowPlayer* player = create ? create(reinterpret_cast<HWND>(static_cast<uintptr_t>(m_hMessageDrain)),
                                           reinterpret_cast<MvxCanvas*>(&m_createParam))
                                  : nullptr;
    if (create) MVX_TRACE("[RMK_LOG] (IDShowPlayer*)pCreateMediaPlayer () : %p\n", static_cast<void*>(player));
    if (player) {
      m_pDSPlayer = player;
      m_hCoreModule = module;
      MVX_TRACE("[RMK_LOG] mvxCWMImpl::CreateMediaPlayer_DS() return GMVX_OK\n");
      MVX_TRACE("[RMK_LOG] mvxCWMImpl::CreateMediaPlayer() return %d\n", GMVX_OK);
      return true;
    }
    TKNL_FreeLibrary(module);
  }
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::CreateMediaPlayer_DS() return GMVX_FAIL\n");
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::CreateMediaPlayer() return %d\n", GMVX_FAIL);
  return false;
}

void mvxCWMImpl::DestroyMediaPlayer() {
  // The player goes (slot 0) before the library that holds its code.
  if (m_pDSPlayer) delete m_pDSPlayer;
  // Both members are nulled, so a second call, such as Close after Finalize, does nothing.
  m_pDSPlayer = nullptr;
  if (m_hCoreModule) TKNL_FreeLibrary(m_hCoreModule);
  m_hCoreModule = nullptr;
}

// Serves both open paths. Both call the player's AsyncOpenFile; they differ only in traces and in
// the closing state notice, which only the asynchronous path sends.
int32_t mvxCWMImpl::DoAsyncOpen(const char* url, bool sync) {
  const char* name = sync ? "DoSyncOpen" : "DoAsyncOpen";
  if (sync) {
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoSyncOpen()\n");
  } else {
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoAsyncOpen() Changed\n");
  }
  int32_t before = GetState();
  if (!sync) MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoAsyncOpen() eCurState = %d\n", before);
  // Any state other than GMVX_STATE_CLOSE means media is already open. The owner gets
  // GMVX_EVENT_ERROR with GMVX_ERR_OPEN_FAIL and GMVX_ERR_ALREADY_OPEN, and nothing is loaded.
  if (before != GMVX_STATE_CLOSE) {
    NotifyEvent(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL, GMVX_ERR_ALREADY_OPEN);
    MVX_TRACE("[RMK_LOG] NotifyEvent(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL, GMVX_ERR_ALREADY_OPEN)\n");
    return GMVX_FAIL;
  }
  MVX_TRACE("[RMK_LOG] CreateMediaPlayer (m_hMessageDrain)\n");
  bool created = CreateMediaPlayer();
  MVX_TRACE("[RMK_LOG] CreateMediaPlayer return %d\n", created ? GMVX_OK : GMVX_FAIL);
  MVX_TRACE("[RMK_LOG] [CHECK] m_pDSPlayer: %p\n", static_cast<void*>(m_pDSPlayer));
  if (!m_pDSPlayer) {
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::%s() return GMVX_FAIL\n", name);
    return GMVX_FAIL;
  }
  MVX_TRACE("[RMK_LOG] m_pDSPlayer->RegistryCallback\n");
  // The callback is registered before the open starts, so an open completing at once still reaches
  // OnPlayerEvent.
  m_pDSPlayer->RegistryCallback(PlayerEventCallback, this);
  MVX_TRACE("[RMK_LOG] m_pDSPlayer->RegistryCallback return\n");
  MVX_TRACE(sync ? "[RMK_LOG] m_pDSPlayer->OpenMediaFile (a_szUrl: %s)\n" : "[RMK_LOG] m_pDSPlayer->AsyncOpenFile (a_szUrl: %s)\n",
            url);
  if (m_pDSPlayer->AsyncOpenFile(url) != 0) {
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::%s() return GMVX_FAIL\n", name);
    return GMVX_FAIL;
  }
  // The window handle and the canvas from the create parameters are applied after the open has
  // started. The value size 4 is the size of m_hMessageDrain.
  MvxProperty window{0, "VIDEO_WINDOW", &m_hMessageDrain, 4};
  m_pDSPlayer->SetProperty(&window);
  MvxCanvas canvas{0, m_createParam.m_nPosX, m_createParam.m_nPosY, m_createParam.m_nWidth, m_createParam.m_nHeight,
                   m_createParam.m_nRotation};
  ChangeCanvas(&canvas);
  {
    // A streaming open still under way completes on the player's thread (event 0), which marks the media open
    // and makes a play asked meanwhile; until then a play waits.
    int32_t now = GetState();
    std::lock_guard<std::mutex> hold(m_openLock);
    // Any other state, such as an open that finished during AsyncOpenFile, marks the media open at
    // once, so a later Play goes straight to the player.
    if (now != GMVX_STATE_OPENING) m_bOpened = 1;
  }
  if (!sync) {
    int32_t after = GetState();
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoAsyncOpen() eChangedState = %d\n", after);
    NotifyEvent(GMVX_EVENT_STATE_CHANGED, before, after);
  }
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::%s() return GMVX_OK\n", name);
  return GMVX_OK;
}

int32_t mvxCWMImpl::DoMemoryOpen(const MvxMemorySource* source) {
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoMemoryOpen() %d\n", source->m_nSize);
  const char* extension = extensionOf(source->m_pszMime);
  if (!extension) {
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoMemoryOpen() return GMVX_BAD_FORMAT\n");
    return GMVX_BAD_FORMAT;
  }
  // A negative size fails, and so does a null pointer with bytes to copy. Null data with size 0
  // writes an empty file.
  if (source->m_nSize < 0 || (!source->m_pData && source->m_nSize > 0)) return GMVX_FAIL;
  DeleteMemoryFile();
  // The data address folded into 32 bits names the file; a name already there takes the next number.
  auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(source->m_pData));
  char name[64];
  int written = 0;
  // Example: data at address 74565, 2048 bytes, "audio/mp3" gives
  // \Temp\gmvx_temp_00074565_00002048.mp3. If that name exists, the next attempt uses 00074566.
  // The loop stops at the first write (1), at a hard failure (-1), or after 64 taken names.
  for (int attempt = 0; attempt < 64 && written == 0; ++attempt) {
    std::snprintf(name, sizeof name, "\\Temp\\gmvx_temp_%08d_%08d%s", static_cast<int32_t>(address + attempt),
                  source->m_nSize, extension);
    written = writeNewFile(name, source->m_pData, source->m_nSize);
  }
  if (written != 1) {
    MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoMemoryOpen() return GMVX_FAIL\n");
    return GMVX_FAIL;
  }
  // The name goes to the heap so DeleteMemoryFile can remove the file at Close or at the next
  // memory open. If the copy cannot be allocated, the file just written is removed at once.
  m_szMemoryFile = static_cast<char*>(std::malloc(std::strlen(name) + 1));
  if (!m_szMemoryFile) {
    char host[4096];
    if (HsHostPath(name, host, sizeof host) == 0) unlink(host);
    return GMVX_FAIL;
  }
  std::strcpy(m_szMemoryFile, name);
  int32_t rc = DoAsyncOpen(m_szMemoryFile, false);
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoMemoryOpen() m_szMemoryFile : %s\n", m_szMemoryFile);
  MVX_TRACE("[RMK_LOG] mvxCWMImpl::DoMemoryOpen() return %d\n", rc);
  return rc;
}

// The name is freed even when its host path cannot be made.
void mvxCWMImpl::DeleteMemoryFile() {
  if (!m_szMemoryFile) return;
  char host[4096];
  if (HsHostPath(m_szMemoryFile, host, sizeof host) == 0) unlink(host);
  std::free(m_szMemoryFile);
  m_szMemoryFile = nullptr;
}

// ---- The GMVX_ functions. ----

namespace {
// Shared by every client made through GMVX_Create; a kind of 0 means unset.
MvxInitParam g_initParam{};
}  // namespace

// Only a kind of 0 is replaced. Any other kind than kMvxPlayerKind is kept, and mvxCreateImpl then
// refuses to create a client.
void GMVX_CheckInitParam(void) {
  if (g_initParam.m_nPlayerKind == 0) g_initParam.m_nPlayerKind = kMvxPlayerKind;
}

void GMVX_Init(const MvxInitParam* param) {
  g_initParam = MvxInitParam{};
  if (param) g_initParam = *param;
  GMVX_CheckInitParam();
}

// GMVX_Create still works after this, because it fills in the default kind again.
void GMVX_Deinit(void) { g_initParam = MvxInitParam{}; }

MvxInitParam GMVX_GetInitParam(void) { return g_initParam; }

void GMVX_GetVersion(MvxVersion* version) {
  if (version) *version = MvxVersion{1, 1, 7, 0, 0};
}

// A request for 0 bytes gives nullptr whatever malloc would do for zero.
void* GMVX_Malloc(size_t size) { return size ? std::malloc(size) : nullptr; }
void GMVX_Free(void* block) { std::free(block); }

// Both blocks are required and the kind must be kMvxPlayerKind. An allocation failure gives
// nullptr instead of throwing. Initialize always answers GMVX_OK, so its result is not checked.
mvxCImpl* mvxCreateImpl(const MvxCreateParam* create, const MvxInitParam* init) {
  if (!create || !init || init->m_nPlayerKind != kMvxPlayerKind) return nullptr;
  auto* client = new (std::nothrow) mvxCWMImpl();
  if (client) client->Initialize(create, init);
  return client;
}

// Finalize closes open media and drops the owner's callback before the object is deleted.
void mvxDestroyImpl(mvxCImpl* client) {
  if (!client) return;
  client->Finalize();
  delete client;
}

mvxCImpl* GMVX_Create(const MvxCreateParam* param) {
  GMVX_CheckInitParam();
  return mvxCreateImpl(param, &g_initParam);
}

void GMVX_Destroy(mvxCImpl* client) { mvxDestroyImpl(client); }

// The client expression is evaluated twice, so it should be a plain variable. A null client gives
// onNull without any call.
#define GMVX_CALL(client, onNull, call) ((client) ? (client)->call : (onNull))

int32_t GMVX_AsyncOpen(mvxCImpl* c, const MvxOpenParam* p) { return GMVX_CALL(c, GMVX_FAIL, AsyncOpen(p)); }
int32_t GMVX_AsyncOpenEx(mvxCImpl* c, const MvxOpenParam* p) { return GMVX_CALL(c, GMVX_FAIL, AsyncOpenEx(p)); }
int32_t GMVX_Open(mvxCImpl* c, const MvxOpenParam* p) { return GMVX_CALL(c, GMVX_FAIL, SyncOpenEx(p)); }
int32_t GMVX_Close(mvxCImpl* c) { return GMVX_CALL(c, GMVX_FAIL, Close()); }
int32_t GMVX_Play(mvxCImpl* c) { return GMVX_CALL(c, GMVX_FAIL, Play()); }
int32_t GMVX_Stop(mvxCImpl* c) { return GMVX_CALL(c, GMVX_FAIL, Stop()); }
int32_t GMVX_Pause(mvxCImpl* c) { return GMVX_CALL(c, GMVX_FAIL, Pause()); }
int32_t GMVX_Resume(mvxCImpl* c) { return GMVX_CALL(c, GMVX_FAIL, Resume()); }

// Example: with duration 30000, ms 45000 seeks to 29000, and with duration 800 any target at or
// past 800 seeks to 0. A negative ms becomes a huge unsigned target and lands one second before
// the end. Without a player the duration is 0, so every target becomes 0.
int32_t GMVX_Seek(mvxCImpl* c, int32_t ms) {
  if (!c) return GMVX_FAIL;
  auto target = static_cast<uint32_t>(ms);
  auto duration = static_cast<uint32_t>(GMVX_GetDuration(c));
  uint32_t to = target;
  // At or past the end: one second before it, and never before the start.
  if (target >= duration) to = duration > 1000 ? duration - 1000 : 0;
  return c->Seek(static_cast<int32_t>(to));
}

int32_t GMVX_GetState(mvxCImpl* c) { return GMVX_CALL(c, 0, GetState()); }
int32_t GMVX_SetAudioVolume(mvxCImpl* c, int32_t v) { return GMVX_CALL(c, GMVX_FAIL, SetAudioVolume(v)); }
int32_t GMVX_GetAudioVolume(mvxCImpl* c) { return GMVX_CALL(c, 0, GetAudioVolume()); }
int32_t GMVX_GetDuration(mvxCImpl* c) { return GMVX_CALL(c, 0, GetDuration()); }
int32_t GMVX_ExtractCurrentFrame(mvxCImpl* c, intptr_t w) { return GMVX_CALL(c, GMVX_FAIL, ExtractCurrentFrame(w)); }
// A null client gives GMVX_FAIL here, although the method itself always answers GMVX_OK.
int32_t GMVX_Reserved(mvxCImpl* c, intptr_t w) { return GMVX_CALL(c, GMVX_FAIL, Reserved(w)); }
int32_t GMVX_GetCurrentPlayTime(mvxCImpl* c) { return GMVX_CALL(c, 0, GetCurrentPlayTime()); }
int32_t GMVX_ChangeDisplayPos(mvxCImpl* c, int32_t x, int32_t y) { return GMVX_CALL(c, GMVX_FAIL, ChangeDisplayPos(x, y)); }
int32_t GMVX_CanvasResize(mvxCImpl* c, int32_t w, int32_t h) { return GMVX_CALL(c, GMVX_FAIL, CanvasResize(w, h)); }
int32_t GMVX_ChangeCanvas(mvxCImpl* c, MvxCanvas* canvas) { return GMVX_CALL(c, GMVX_FAIL, ChangeCanvas(canvas)); }
int32_t GMVX_GetContentsInfo(mvxCImpl* c, MvxProperty* p) { return GMVX_CALL(c, GMVX_FAIL, GetContentsInfo(p)); }
// The record lives on the stack for this call only. A null name is refused by GetContentsInfo.
int32_t GMVX_GetContentsInfoByName(mvxCImpl* c, const char* name, int32_t size, void* value) {
  MvxProperty property{0, name, value, size};
  return GMVX_CALL(c, GMVX_FAIL, GetContentsInfo(&property));
}
int32_t GMVX_GetProperty(mvxCImpl* c, MvxProperty* p) { return GMVX_CALL(c, GMVX_FAIL, GetProperty(p)); }
int32_t GMVX_SetProperty(mvxCImpl* c, MvxProperty* p) { return GMVX_CALL(c, GMVX_FAIL, SetProperty(p)); }
int32_t GMVX_Command(mvxCImpl* c, MvxProperty* p) { return GMVX_CALL(c, GMVX_FAIL, Command(p)); }
