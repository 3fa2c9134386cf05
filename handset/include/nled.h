// The notification LED driver: how many LEDs the handset has, what each
// supports (a vibrator reports a cycle adjustment of -1), and switching one.
#pragma once
#include "ce_types.h"

#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

struct NLED_COUNT_INFO {
  UINT cLeds;
};

struct NLED_SUPPORTS_INFO {
  UINT LedNum;
  LONG lCycleAdjust;
  BOOL fAdjustTotalCycleTime;
  BOOL fAdjustOnTime;
  BOOL fAdjustOffTime;
  BOOL fMetaCycleOn;
  BOOL fMetaCycleOff;
};

struct NLED_SETTINGS_INFO {
  UINT LedNum;
  INT OffOnBlink;  // 0 off, 1 on, 2 blinking
  LONG TotalCycleTime;
  LONG OnTime;
  LONG OffTime;
  INT MetaCycleOn;
  INT MetaCycleOff;
};

extern "C" {
// The count (id 0) or one LED's supports (id 1, LedNum set by the caller); FALSE for another id or an
// LED the handset does not have.
BOOL NLedGetDeviceInfo(UINT infoId, void* output);
// Switches an LED (id 2): TRUE when the handset took the setting.
BOOL NLedSetDevice(UINT deviceId, void* input);
}
