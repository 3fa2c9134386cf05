// The media player's interface as its clients see it: the factory that the
// library MvxCoreWM exports, IDShowPlayer in slot order, the two records that
// cross it, and the result codes, states and events.
//
// The system was 32-bit: the records' pointer words (the property record's
// name and value, the callback's context) are pointer-sized here; every
// other word stays 32 bits.
#pragma once
#include <cstdint>

#include "windows.h"

// Result codes of every operation that answers one.
#define GMVX_OK 0
#define GMVX_FAIL 1
#define GMVX_OUT_OF_MEMORY 2
#define GMVX_INVALID_ARGUMENT 3
#define GMVX_NOT_SUPPORTED_PROPERTY 7

// Player states (GetState).
#define GMVX_STATE_CLOSE 0
#define GMVX_STATE_OPENING 100
#define GMVX_STATE_OPEN 101
#define GMVX_STATE_PLAY 201
#define GMVX_STATE_PAUSE 202
#define GMVX_STATE_STOP 203

// Events handed to the client's callback, with their two parameters.
#define GMVX_EVENT_OPEN_OK 0         // 0, 0
#define GMVX_EVENT_PLAY_END 6        // 0, 0
#define GMVX_EVENT_BUFFERING 8       // progress in percent, 0
#define GMVX_EVENT_PLAY_TIME 9       // playing time in ms (never past a known duration), 0
#define GMVX_EVENT_ERROR 10          // error code below (0: the person closed the video window), 0
#define GMVX_EVENT_SOURCE_NOTIFY 16  // 0, 0

// Errors carried by GMVX_EVENT_ERROR.
#define GMVX_ERR_OPEN_FAIL 6
#define GMVX_ERR_RECONNECT_FAIL 13

// The client's event callback: (context, event, parameter 1, parameter 2).
// Events reach it only while both it and its context are set; it runs on
// whichever thread produced the event.
typedef int32_t (*MvxEventCallback)(void* context, int32_t event, int32_t param1, int32_t param2);

// Where and how the video shows: a field of -1 keeps the current value.
struct MvxCanvas {
  int32_t m_nReserved;
  int32_t m_nPosX;
  int32_t m_nPosY;
  int32_t m_nWidth;
  int32_t m_nHeight;
  int32_t m_nRotation;  // degrees: 0, 90 or 270
};
static_assert(sizeof(MvxCanvas) == 24, "six 32-bit words");

// A keyed value for the information, property and command operations.
struct MvxProperty {
  int32_t m_nReserved;
  const char* m_pszName;   // the key, compared case-sensitively
  void* m_pValue;          // points to the caller's value; for a few keys it is the value
  int32_t m_nValueLength;  // 0 for a 32-bit integer; bytes otherwise; written back for texts
};

// The player. Clients create it with CreateMediaPlayer4WM, destroy it by
// deleting it (slot 0), and only then unload the library.
class IDShowPlayer {
 public:
  virtual ~IDShowPlayer() = default;                                      // 0
  virtual int32_t AsyncOpenFile(const char* url) = 0;                     // 1
  virtual int32_t OpenMediaFile(const char* url) = 0;                     // 2
  virtual int32_t OpenMediaFileEx(const char* url) = 0;                   // 3
  virtual void CloseMediaFile() = 0;                                      // 4
  virtual int32_t Play() = 0;                                             // 5
  virtual int32_t Pause() = 0;                                            // 6
  virtual int32_t Stop() = 0;                                             // 7
  virtual int32_t SetPosition(uint32_t ms) = 0;                           // 8
  virtual uint32_t GetCurrentPosition() = 0;                              // 9
  virtual int32_t GetState() = 0;                                         // 10
  virtual uint32_t GetDuration() = 0;                                     // 11
  virtual int32_t ChangeCanvas(MvxCanvas* canvas) = 0;                    // 12
  virtual void SetVolume(uint32_t volume) = 0;                            // 13
  virtual uint32_t GetVolume() = 0;                                       // 14
  virtual int32_t GetContentsInfo(MvxProperty* property) = 0;             // 15
  virtual int32_t GetProperty(MvxProperty* property) = 0;                 // 16
  virtual int32_t SetProperty(MvxProperty* property) = 0;                 // 17
  virtual int32_t Command(MvxProperty* property) = 0;                     // 18
  virtual void RegistryCallback(MvxEventCallback callback, void* context) = 0;  // 19
  virtual int32_t HasAudio() = 0;                                         // 20
  virtual int32_t HasVideo() = 0;                                         // 21
  virtual int32_t IsSeekable() = 0;                                       // 22
  virtual void RefreshCanvas() = 0;                                       // 23
};

// The library's one export, resolved by name. The canvas argument is taken
// and not read: the player starts with the device's own canvas.
typedef IDShowPlayer* (*CreateMediaPlayer4WM_t)(HWND owner, MvxCanvas* canvas);
extern "C" IDShowPlayer* CreateMediaPlayer4WM(HWND owner, MvxCanvas* canvas);
