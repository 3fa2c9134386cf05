// Time of the handset: tick count, system and local time, time zone, sleeping.
#pragma once
#include "ce_types.h"

// A calendar time split into fields: wMonth runs 1 to 12, wDayOfWeek counts from 0 for Sunday.
typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef struct _TIME_ZONE_INFORMATION {
  // Minutes to add to local time to get UTC, so a zone nine hours ahead of UTC has a Bias of -540.
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
} TIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

extern "C" {
void Sleep(DWORD milliseconds);
// Milliseconds in a DWORD, so the count wraps after about 49.7 days; compare two ticks by unsigned
// subtraction.
DWORD GetTickCount(void);
void GetSystemTime(SYSTEMTIME* st);
void GetLocalTime(SYSTEMTIME* st);
// Answers one of the TIME_ZONE_ID_ values defined above.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* tz);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* ft);
}
