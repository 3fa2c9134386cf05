// The camera-capture dialog: the "picture taken" is the profile's
// "camera.picture" (a handset path), copied where the caller asks. Each
// capture is logged in ROOT/camera/captures (width, height, quality, file).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "handset.h"
#include "internal.h"
#include "shcamera.h"
#include "windows.h"

namespace {

bool sameFile(const std::u16string& a, const std::u16string& b) {
  std::string ha, hb;
  struct stat sa, sb;
  return hs::hostPathW(a.c_str(), ha) && hs::hostPathW(b.c_str(), hb) && stat(ha.c_str(), &sa) == 0 &&
         stat(hb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

extern "C" HRESULT SHCameraCapture(PSHCAMERACAPTURE capture) {
  if (!capture) return E_INVALIDARG;
  capture->szFile[0] = 0;
  std::string picture = hs::profile("camera.picture");
  if (capture->Mode != CAMERACAPTURE_MODE_STILL || picture.empty()) return S_FALSE;
  std::u16string source = hs::utf8ToUtf16(picture);
  DWORD a = GetFileAttributesW(source.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return S_FALSE;
  std::u16string folder = capture->pszInitialDir && *capture->pszInitialDir ? std::u16string(capture->pszInitialDir)
                                                                            : std::u16string(u"\\My Documents\\My Pictures");
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  // Make the folder and its parents.
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == u'\\' || folder[i] == u'/') CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
  std::u16string name;
  if (capture->pszDefaultFileName && *capture->pszDefaultFileName) {
    name = capture->pszDefaultFileName;
  } else {
    size_t cut = source.find_last_of(u"\\/");
    name = cut == std::u16string::npos ? source : source.substr(cut + 1);
  }
  std::u16string target = folder + u"\\" + name;
  if (target.size() >= MAX_PATH) return E_INVALIDARG;
  // The picture may already be where it is asked for: copying a file onto
  // itself would empty it.
  if (!sameFile(source, target) && !CopyFileW(source.c_str(), target.c_str(), FALSE)) return E_FAIL;
  hs::u16copy(capture->szFile, MAX_PATH, target.c_str());
  if (const char* root = HsRoot()) {
    std::string dir = std::string(root) + "/camera";
    mkdir(dir.c_str(), 0755);
    if (FILE* log = std::fopen((dir + "/captures").c_str(), "a")) {
      std::fprintf(log, "%u\t%u\t%d\t%s\n", capture->nResolutionWidth, capture->nResolutionHeight,
                   static_cast<int>(capture->StillQuality), hs::utf16ToUtf8(target.c_str()).c_str());
      std::fclose(log);
    }
  }
  return S_OK;
}
