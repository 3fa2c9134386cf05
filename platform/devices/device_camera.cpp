// The camera: the shell's capture dialog with the platform's defaults.
#include "device_camera.h"

#include <cstring>

#include "text_convert.h"

namespace varn {

// Defaults until configure changes them: high still quality, still mode, 240 by 320, and no video
// time limit.
Camera::Camera() {
  record_.cbSize = sizeof record_;
  record_.StillQuality = CAMERACAPTURE_STILLQUALITY_HIGH;
  record_.VideoTypes = CAMERACAPTURE_VIDEOTYPE_ALL;
  record_.nResolutionWidth = 240;
  record_.nResolutionHeight = 320;
  record_.nVideoTimeLimit = 0;
  record_.Mode = CAMERACAPTURE_MODE_STILL;
}

void Camera::configure(const TIO_CaptureConfig& config) {
  std::lock_guard<std::mutex> g(lock_);
  if (config.width) record_.nResolutionWidth = config.width;
  if (config.height) record_.nResolutionHeight = config.height;
  // Only values from the low to the high still quality are taken; any other number keeps the
  // current quality.
  if (config.quality >= CAMERACAPTURE_STILLQUALITY_LOW && config.quality <= CAMERACAPTURE_STILLQUALITY_HIGH)
    record_.StillQuality = static_cast<CAMERACAPTURE_STILLQUALITY>(config.quality);
}

int Camera::capture() {
  // The dialog works on a copy, so that the lock is not held while it is up.
  SHCAMERACAPTURE record;
  {
    std::lock_guard<std::mutex> g(lock_);
    record = record_;
  }
  SHCameraCapture(&record);
  std::lock_guard<std::mutex> g(lock_);
  // Only the file name comes back from the copy, so a configure made while the dialog was up is
  // not overwritten.
  std::memcpy(record_.szFile, record.szFile, sizeof record_.szFile);
  // The last character is forced to zero so the path stays terminated whatever the dialog wrote.
  record_.szFile[MAX_PATH - 1] = 0;
  return VARN_SUCCESS;
}

int Camera::copyPath(char* buffer, int size) const {
  std::lock_guard<std::mutex> g(lock_);
  NarrowText path = narrowFromWide(record_.szFile);
  if (!path) return VARN_FAILURE;
  size_t length = std::strlen(path.get());
  // The text and its zero must fit: a path of 10 narrow bytes needs a size of at least 11. A
  // negative size is rejected before the cast.
  if (size < 0 || length + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, path.get(), length + 1);
  return static_cast<int>(length);
}

}  // namespace varn
