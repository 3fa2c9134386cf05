// The media client: one object per piece of media, which loads the media player core MvxCoreWM from the
// installation's library folder when the media is opened, drives its player, turns the player's notices into
// notices for its owner and unloads the library again at close; and the GMVX_ functions, its plain-function face,
// which tolerate a null client.
//
// The player's records MvxCanvas and MvxProperty and its codes come from mvx_player.h; the client adds its own
// records and the few codes below.
#pragma once

#include <cstdint>
#include <mutex>

#include "mvx_player.h"

// The client's own result codes and event.
#define GMVX_BAD_FORMAT 4          // a memory open of a MIME type that has no file extension here
#define GMVX_EXTRACT_UNSUPPORTED 6  // what ExtractCurrentFrame answers
#define GMVX_ERR_ALREADY_OPEN 7    // second parameter of GMVX_EVENT_ERROR for an open over open media
#define GMVX_EVENT_STATE_CHANGED 7  // previous state, new state

// The only player kind: the core over DirectShow graphs.
constexpr int32_t kMvxPlayerKind = 100;
// Source kinds of MvxOpenParam.
constexpr int32_t kMvxSourceUrl = 0;
constexpr int32_t kMvxSourceMemory = 1;

class mvxCImpl;

struct MvxEvent {
  int32_t m_nReserved;
  int32_t m_nEvent;
  int32_t m_nParam1;
  int32_t m_nParam2;
};

typedef int (*MvxClientCallback)(mvxCImpl* client, MvxEvent* event);

struct MvxInitParam {
  int32_t m_nReserved;
  int32_t m_nPlayerKind;
};

struct MvxCreateParam {
  int32_t m_nReserved;
  MvxClientCallback m_pfnEvent;
  uint8_t m_bFlag;
  int32_t m_nPosX;
  int32_t m_nPosY;
  int32_t m_nWidth;
  int32_t m_nHeight;
  int32_t m_nRotation;
};

struct MvxOpenParam {
  int32_t m_nReserved;
  int32_t m_nSourceKind;
  void* m_pSource;  // AsyncOpen: the URL itself; the Ex opens: an MvxUrlSource or MvxMemorySource
  int32_t m_nReserved2;
  uint8_t m_bReserved;
};

struct MvxUrlSource {
  int32_t m_nReserved;
  const char* m_pszUrl;
  const char* m_pszMime;
  int32_t m_nReserved2;
  int32_t m_nReserved3;
};

struct MvxMemorySource {
  int32_t m_nReserved;
  int32_t m_nSize;
  const void* m_pData;
  const char* m_pszMime;
};

class mvxCImpl {
 public:
  virtual ~mvxCImpl() = default;
  virtual int32_t Initialize(const MvxCreateParam* create, const MvxInitParam* init) = 0;
  virtual int32_t Finalize() = 0;
  virtual int32_t AsyncOpen(const MvxOpenParam* param) = 0;
  virtual int32_t AsyncOpenEx(const MvxOpenParam* param) = 0;
  virtual int32_t SyncOpenEx(const MvxOpenParam* param) = 0;
  virtual int32_t Close() = 0;
  virtual int32_t Play() = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t Pause() = 0;
  virtual int32_t Resume() = 0;
  virtual int32_t Seek(int32_t ms) = 0;
  virtual int32_t GetState() = 0;
  virtual int32_t SetAudioVolume(int32_t volume) = 0;
  virtual int32_t GetAudioVolume() = 0;
  virtual int32_t GetDuration() = 0;
  virtual int32_t ExtractCurrentFrame(intptr_t word) = 0;
  virtual int32_t Reserved(intptr_t word) = 0;
  virtual int32_t GetCurrentPlayTime() = 0;
  virtual int32_t ChangeDisplayPos(int32_t x, int32_t y) = 0;
  virtual int32_t CanvasResize(int32_t width, int32_t height) = 0;
  virtual int32_t ChangeCanvas(MvxCanvas* canvas) = 0;
  virtual int32_t GetContentsInfo(MvxProperty* property) = 0;
  virtual int32_t GetProperty(MvxProperty* property) = 0;
  virtual int32_t SetProperty(MvxProperty* property) = 0;
  virtual int32_t Command(MvxProperty* property) = 0;
};

class mvxCWMImpl : public mvxCImpl {
 public:
  mvxCWMImpl() = default;
  ~mvxCWMImpl() override;
  int32_t Initialize(const MvxCreateParam* create, const MvxInitParam* init) override;
  int32_t Finalize() override;
  int32_t AsyncOpen(const MvxOpenParam* param) override;
  int32_t AsyncOpenEx(const MvxOpenParam* param) override;
  int32_t SyncOpenEx(const MvxOpenParam* param) override;
  int32_t Close() override;
  int32_t Play() override;
  int32_t Stop() override;
  int32_t Pause() override;
  int32_t Resume() override;
  int32_t Seek(int32_t ms) override;
  int32_t GetState() override;
  int32_t SetAudioVolume(int32_t volume) override;
  int32_t GetAudioVolume() override;
  int32_t GetDuration() override;
  int32_t ExtractCurrentFrame(intptr_t word) override;
  int32_t Reserved(intptr_t word) override;
  int32_t GetCurrentPlayTime() override;
  int32_t ChangeDisplayPos(int32_t x, int32_t y) override;
  int32_t CanvasResize(int32_t width, int32_t height) override;
  int32_t ChangeCanvas(MvxCanvas* canvas) override;
  int32_t GetContentsInfo(MvxProperty* property) override;
  int32_t GetProperty(MvxProperty* property) override;
  int32_t SetProperty(MvxProperty* property) override;
  int32_t Command(MvxProperty* property) override;

  // The owner's callback with {0, event, p1, p2}; -1 when there is none.
  int NotifyEvent(int32_t event, int32_t param1, int32_t param2);
  // What the player calls, on whichever thread produced the notice.
  static int32_t PlayerEventCallback(void* context, int32_t event, int32_t param1, int32_t param2);

 private:
  int32_t OnPlayerEvent(int32_t event, int32_t param1, int32_t param2);
  bool CreateMediaPlayer();
  void DestroyMediaPlayer();
  // The open of a URL or memory source; memory sources open the same way in both.
  int32_t OpenSource(const MvxOpenParam* param, bool sync);
  int32_t DoAsyncOpen(const char* url, bool sync);
  int32_t DoMemoryOpen(const MvxMemorySource* source);
  void DeleteMemoryFile();
  // State before, the player's operation, state after, and the state-changed notice.
  int32_t Transport(int32_t (IDShowPlayer::*operation)());

  void* m_hCoreModule = nullptr;
  IDShowPlayer* m_pDSPlayer = nullptr;
  uint32_t m_hMessageDrain = 0;
  uint8_t m_bOpened = 0;
  uint8_t m_bPlayPending = 0;
  MvxInitParam m_initParam{};
  MvxCreateParam m_createParam{};
  char* m_szMemoryFile = nullptr;
  // Guards m_bOpened and m_bPlayPending, which the player's threads change as an open completes; never held
  // while the player or the owner is called.
  std::mutex m_openLock;
};

// ---- Set-up and factory. ----
void GMVX_CheckInitParam(void);
void GMVX_Init(const MvxInitParam* param);
void GMVX_Deinit(void);
struct MvxVersion {
  int32_t m_nKind;
  int16_t m_nMajor, m_nMinor, m_nBuild, m_nRevision;
};
void GMVX_GetVersion(MvxVersion* version);
void* GMVX_Malloc(size_t size);
void GMVX_Free(void* block);
mvxCImpl* GMVX_Create(const MvxCreateParam* param);
void GMVX_Destroy(mvxCImpl* client);
mvxCImpl* mvxCreateImpl(const MvxCreateParam* create, const MvxInitParam* init);
void mvxDestroyImpl(mvxCImpl* client);
// The process-wide init parameter (for tests and diagnostics).
MvxInitParam GMVX_GetInitParam(void);

// ---- Operations: a null client gives GMVX_FAIL for commands and 0 for queries. ----
int32_t GMVX_AsyncOpen(mvxCImpl* client, const MvxOpenParam* param);
int32_t GMVX_AsyncOpenEx(mvxCImpl* client, const MvxOpenParam* param);
int32_t GMVX_Open(mvxCImpl* client, const MvxOpenParam* param);
int32_t GMVX_Close(mvxCImpl* client);
int32_t GMVX_Play(mvxCImpl* client);
int32_t GMVX_Stop(mvxCImpl* client);
int32_t GMVX_Pause(mvxCImpl* client);
int32_t GMVX_Resume(mvxCImpl* client);
// A target at or past the end seeks one second before it, never below 0.
int32_t GMVX_Seek(mvxCImpl* client, int32_t ms);
int32_t GMVX_GetState(mvxCImpl* client);
int32_t GMVX_SetAudioVolume(mvxCImpl* client, int32_t volume);
int32_t GMVX_GetAudioVolume(mvxCImpl* client);
int32_t GMVX_GetDuration(mvxCImpl* client);
int32_t GMVX_ExtractCurrentFrame(mvxCImpl* client, intptr_t word);
int32_t GMVX_Reserved(mvxCImpl* client, intptr_t word);
int32_t GMVX_GetCurrentPlayTime(mvxCImpl* client);
int32_t GMVX_ChangeDisplayPos(mvxCImpl* client, int32_t x, int32_t y);
int32_t GMVX_CanvasResize(mvxCImpl* client, int32_t width, int32_t height);
int32_t GMVX_ChangeCanvas(mvxCImpl* client, MvxCanvas* canvas);
int32_t GMVX_GetContentsInfo(mvxCImpl* client, MvxProperty* property);
int32_t GMVX_GetContentsInfoByName(mvxCImpl* client, const char* name, int32_t size, void* value);
int32_t GMVX_GetProperty(mvxCImpl* client, MvxProperty* property);
int32_t GMVX_SetProperty(mvxCImpl* client, MvxProperty* property);
int32_t GMVX_Command(mvxCImpl* client, MvxProperty* property);
