// The shell's sound settings over the profile: "sound.<event>.type" (0 on,
// 1 file, 2 vibrate, 3 none), "sound.<event>.path" and "sound.<event>.name".
// Unset, all events sound (type 0) and line 1 rings "\Windows\Rings\Default.pkg".
#include <string>

#include "handset.h"
#include "internal.h"
#include "soundfile.h"
#include "windows.h"

namespace {

// For example, event 3 with "type" gives "sound.3.type".
std::string key(SND_EVENT event, const char* field) {
  return "sound." + std::to_string(static_cast<int>(event)) + "." + field;
}

}  // namespace

extern "C" {

HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* info) {
  if (!info || event < SND_EVENT_ALL || event >= SND_EVENTCOUNT) return E_INVALIDARG;
  bool line1 = event == SND_EVENT_RINGTONELINE1;
  int type = hs::profileInt(key(event, "type").c_str(), line1 ? SND_SOUNDTYPE_FILE : SND_SOUNDTYPE_ON);
  std::string path = hs::profile(key(event, "path").c_str());
  std::string name = hs::profile(key(event, "name").c_str());
  // The default ringtone fills in only when no path is stored. A stored name is kept, and
  // "Default" is used only when none is stored.
  if (line1 && path.empty()) path = "\\Windows\\Rings\\Default.pkg", name = name.empty() ? "Default" : name;
  *info = SNDFILEINFO{};
  info->sstType = static_cast<SND_SOUNDTYPE>(type);
  hs::u16copy(info->szPathName, MAX_PATH, hs::utf8ToUtf16(path).c_str());
  hs::u16copy(info->szDisplayName, MAX_PATH, hs::utf8ToUtf16(name).c_str());
  return S_OK;
}

HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* info, BOOL) {
  if (!info || event < SND_EVENT_ALL || event >= SND_EVENTCOUNT || info->sstType < SND_SOUNDTYPE_ON ||
      info->sstType > SND_SOUNDTYPE_NONE)
    return E_INVALIDARG;
  std::string path, name;
  // Only the file type keeps a path and name. Other types store both empty, which clears an
  // earlier file.
  if (info->sstType == SND_SOUNDTYPE_FILE) {
    // A sound file must be there to be played.
    WCHAR p[MAX_PATH];
    hs::u16copy(p, MAX_PATH, info->szPathName);
    if (!p[0]) return E_INVALIDARG;
    DWORD a = GetFileAttributesW(p);
    // A missing path and a directory are refused alike, before anything is written.
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    WCHAR n[MAX_PATH];
    hs::u16copy(n, MAX_PATH, info->szDisplayName);
    path = hs::utf16ToUtf8(p);
    name = hs::utf16ToUtf8(n);
  }
  // The keys are written in order and stop at the first failure, so earlier keys may already have
  // changed when E_FAIL returns.
  bool ok = HsProfileSet(key(event, "type").c_str(), std::to_string(info->sstType).c_str()) == 0 &&
            HsProfileSet(key(event, "path").c_str(), path.c_str()) == 0 &&
            HsProfileSet(key(event, "name").c_str(), name.c_str()) == 0;
  return ok ? S_OK : E_FAIL;
}

}  // extern "C"
