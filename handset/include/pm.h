// The power manager: device power states (the backlight is "BKL1:"), power
// requirements, the system power state, the battery and the idle timer.
#pragma once
#include "ce_types.h"

typedef enum _CEDEVICE_POWER_STATE {
  PwrDeviceUnspecified = -1,
  D0 = 0,
  D1 = 1,
  D2 = 2,
  D3 = 3,
  D4 = 4,
  PwrDeviceMaximum = 5
} CEDEVICE_POWER_STATE, *PCEDEVICE_POWER_STATE;

// Device flags: the device is named by text ("BKL1:").
#define POWER_NAME 0x00000001
#define POWER_FORCE 0x00001000

// System power states.
#define POWER_STATE_ON 0x00010000
#define POWER_STATE_OFF 0x00020000
#define POWER_STATE_CRITICAL 0x00040000
#define POWER_STATE_BOOT 0x00080000
#define POWER_STATE_IDLE 0x00100000
#define POWER_STATE_SUSPEND 0x00200000
#define POWER_STATE_UNATTENDED 0x00400000
#define POWER_STATE_RESET 0x00800000
#define POWER_STATE_USERIDLE 0x01000000
#define POWER_STATE_BACKLIGHTON 0x02000000
#define POWER_STATE_PASSWORD 0x10000000

// Battery flags.
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_FLAG_UNKNOWN 0xFF
#define AC_LINE_OFFLINE 0x00
#define AC_LINE_ONLINE 0x01

typedef struct _SYSTEM_POWER_STATUS_EX {
  BYTE ACLineStatus;
  BYTE BatteryFlag;
  BYTE BatteryLifePercent;
  BYTE Reserved1;
  DWORD BatteryLifeTime;
  DWORD BatteryFullLifeTime;
  BYTE Reserved2;
  BYTE BackupBatteryFlag;
  BYTE BackupBatteryLifePercent;
  BYTE Reserved3;
  DWORD BackupBatteryLifeTime;
  DWORD BackupBatteryFullLifeTime;
} SYSTEM_POWER_STATUS_EX, *PSYSTEM_POWER_STATUS_EX;

extern "C" {
DWORD SetDevicePower(LPVOID device, DWORD deviceFlags, CEDEVICE_POWER_STATE state);
DWORD GetDevicePower(LPVOID device, DWORD deviceFlags, PCEDEVICE_POWER_STATE state);
// Keeps the device at least at the state (D0 highest) until released; null on failure.
HANDLE SetPowerRequirement(LPVOID device, CEDEVICE_POWER_STATE state, ULONG deviceFlags, LPVOID systemState,
                           ULONG stateFlags);
DWORD ReleasePowerRequirement(HANDLE requirement);
// The name of the system power state ("on", ...) and its POWER_STATE_ flags.
DWORD GetSystemPowerState(LPWSTR name, DWORD chars, DWORD* flags);
// By name when one is given, else by the flags.
DWORD SetSystemPowerState(LPCWSTR name, DWORD stateFlags, DWORD options);
BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL update);
void SystemIdleTimerReset(void);
}
