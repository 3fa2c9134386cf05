// The shell's sound settings: what plays for an event (the ring tone of line 1,
// or all events at once): a sound file, the default sound, vibration or nothing.
#pragma once
#include "ce_types.h"
#include "hresult.h"

typedef enum tagSND_EVENT {
  SND_EVENT_ALL = 0,
  SND_EVENT_RINGTONELINE1 = 1,
  SND_EVENT_RINGTONELINE2 = 2,
  SND_EVENT_KNOWNCALLERRINGTONELINE1 = 3,
  SND_EVENT_ROAMINGRINGTONELINE1 = 4,
  SND_EVENT_RINGTONEVOIP = 5,
  SND_EVENTCOUNT = 6
} SND_EVENT;

typedef enum tagSND_SOUNDTYPE {
  SND_SOUNDTYPE_ON = 0,
  SND_SOUNDTYPE_FILE = 1,
  SND_SOUNDTYPE_VIBRATE = 2,
  SND_SOUNDTYPE_NONE = 3
} SND_SOUNDTYPE;

typedef struct tagSNDFILEINFO {
  WCHAR szPathName[MAX_PATH];
  WCHAR szDisplayName[MAX_PATH];
  SND_SOUNDTYPE sstType;
} SNDFILEINFO;

extern "C" {
HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* info);
HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* info, BOOL suppressUI);
}
