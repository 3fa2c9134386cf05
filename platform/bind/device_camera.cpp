// The camera: the shell's capture dialog with the platform's defaults.
#include "device_camera.h"

#include <cstring>

#include "text_convert.h"

namespace varn {

// Sets cbSize for the shell's capture record. The defaults are high still quality, all video
// types, 240x320, no video time limit and still mode.
Camera::Camera() {
  record_.cbSize = sizeof record_;
  record_.StillQuality = CAMERACAPTURE_STILLQUALITY_HIGH;
  record_.VideoTypes = CAMERACAPTURE_VIDEOTYPE_ALL;
  record_.nResolutionWidth = 240;
  record_.nResolutionHeight = 320;
  record_.nVideoTimeLimit = 0;
  record_.Mode = CAMERACAPTURE_MODE_STILL;
}

// A zero field keeps the current value, so a partial config changes only what it sets.
void Camera::configure(const TIO_CaptureConfig& config) {
  if (config.width) record_.nResolutionWidth = config.width;
  if (config.height) record_.nResolutionHeight = config.height;
  if (config.quality) record_.StillQuality = static_cast<CAMERACAPTURE_STILLQUALITY>(config.quality);
}

// Returns VARN_SUCCESS whatever the dialog's outcome. The chosen file is read later through
// copyPath.
int Camera::capture() {
  SHCameraCapture(&record_);
  return VARN_SUCCESS;
}

int Camera::copyPath(char* buffer, int size) const {
  NarrowText path = narrowFromWide(record_.szFile);
  if (!path) return VARN_FAILURE;
  size_t length = std::strlen(path.get());
  // The buffer must hold the path and its NUL. For "a.jpg", a size of 6 is needed and 5 is
  // returned.
  if (size < 0 || length + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, path.get(), length + 1);
  return static_cast<int>(length);
}

}  // namespace varn
