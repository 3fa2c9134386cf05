// The shell's camera-capture dialog. On this handset the picture "taken" is
// the file named by the profile's "camera.picture" (a handset path).
#pragma once
#include "ce_types.h"
#include "hresult.h"

typedef enum {
  CAMERACAPTURE_STILLQUALITY_DEFAULT = 0,
  CAMERACAPTURE_STILLQUALITY_LOW = 1,
  CAMERACAPTURE_STILLQUALITY_NORMAL = 2,
  CAMERACAPTURE_STILLQUALITY_HIGH = 3
} CAMERACAPTURE_STILLQUALITY;

typedef enum {
  CAMERACAPTURE_MODE_STILL = 0,
  CAMERACAPTURE_MODE_VIDEOONLY = 1,
  CAMERACAPTURE_MODE_VIDEOWITHAUDIO = 2
} CAMERACAPTURE_MODE;

#define CAMERACAPTURE_VIDEOTYPE_ALL 0xFFFF

typedef struct tagSHCAMERACAPTURE {
  DWORD cbSize;
  HWND hwndOwner;
  WCHAR szFile[MAX_PATH];  // out: the captured picture's handset path
  LPCWSTR pszInitialDir;
  LPCWSTR pszDefaultFileName;
  LPCWSTR pszTitle;
  CAMERACAPTURE_STILLQUALITY StillQuality;
  DWORD VideoTypes;
  DWORD nResolutionWidth;
  DWORD nResolutionHeight;
  DWORD nVideoTimeLimit;
  CAMERACAPTURE_MODE Mode;
} SHCAMERACAPTURE, *PSHCAMERACAPTURE;

extern "C" {
// S_OK with szFile filled: the profile's picture copied into the initial
// folder (default "\My Documents\My Pictures") under the default file name
// (else its own name). S_FALSE when the handset has no picture to give
// (as when the person cancels), E_INVALIDARG for a bad record.
HRESULT SHCameraCapture(PSHCAMERACAPTURE capture);
}
