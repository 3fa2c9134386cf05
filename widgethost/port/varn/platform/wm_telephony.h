// The telephony port beneath the device services: voice and video calls, text messages and the vibrator,
// carried out by the handset's cellular core, message library, notification LED driver and the makers'
// video-call services. Main thread only; nothing is kept between calls but the video-call interface's handles.
#pragma once
#include <cstddef>
#include <cstdint>

// The provider data sent with every text message.
struct sms_provider_data_t {
  int32_t reserved0;           // 0
  int32_t one;                 // 1
  int32_t reserved8;           // 0
  int32_t callbackCount;       // characters of the callback number
  uint8_t callback[152];       // one byte a character: '*' as 10, '#' as 11
  int32_t callbackFlag;        // 1
  uint8_t rest[516];
};
static_assert(sizeof(sms_provider_data_t) == 688, "the message library reads 688 bytes of provider data");
static_assert(offsetof(sms_provider_data_t, callbackFlag) == 168, "the flag word follows the callback bytes");

// The record shared with the video-telephony software of vendor "LG" ("MEMSHAREVTCALLEXT").
struct lgvt_shared_t {
  char16_t requestName[64];
  uint8_t unused128[32];
  char16_t chReqNum[64];
  uint8_t unused288[128];
  int32_t contactOid;
  int32_t currentSystem;
  int32_t bVTMode;
  int32_t bCamUsed;
};
static_assert(sizeof(lgvt_shared_t) == 432, "the video-telephony software maps 432 bytes");
static_assert(offsetof(lgvt_shared_t, chReqNum) == 160 && offsetof(lgvt_shared_t, contactOid) == 416,
              "the video-telephony software reads the number and the words at their places");

constexpr int kWmMaxCallNumber = 79;
constexpr int kWmMaxSmsAddress = 255;
constexpr int kWmMaxCallbackNumber = 152;

// 0 when the call request was accepted, else -1 (also for a number over 79 characters).
int wm_voice_call(const char* number);
// Sets the video flag of vendor "SS", then as wm_voice_call.
int wm_samsung_video_call(const char* number);
// 0 when the video-call request was signalled to the "LG" software, else -1.
int wm_lg_video_call(const char* number);
// 0 sent (message id stored); -9 a null argument; -1 refused, not sent, or an address too long; -17 no memory.
int wm_send_sms(const char* destination, const char* callback, const char* text, int length, uint32_t* messageId);
// The LED that is the vibrator; 0 when none reports itself as one.
int wm_find_vibrator(void);
int wm_vibrator_on(void);
int wm_vibrator_off(void);

// The "LG" video-telephony interface: 1 success, 0 failure unless told.
int LGvtInface_ImmediateVTReq(const char16_t* number);
int LGvtInface_Initialize(void);
int LGvtInface_InitShredMem(void);
int LGvtInface_DeinitShrdMem(void);
int LGvtInface_InitializeEvent(int flag);
int LGvtInface_SetRequsetNumber(const char16_t* number);
int LGvtInface_RequestVideoCall(void);
int LGvtInface_SetRequsetName(const char16_t* name);
int LGvtInface_SetContactOid(int32_t id);
int LGvtInface_GetCurrentSystem(void);
int LGvtInface_GetVTEnabled(void);
int LGvtInface_GetCamUsed(void);
int LGvtInface_SetCamUsed(int32_t value);
int LGvtInface_Deinitialize(void);

// A number as debug lines show it: every character but the last two masked.
void wm_mask_number(const char16_t* number, char* out, size_t size);
