// The camera through the shell's camera-capture dialog: its settings and the path of the last picture.
#pragma once
#include <mutex>

#include "shcamera.h"
#include "varn_device.h"

namespace varn {

class Camera {
 public:
  Camera();
  // Applies the fields that are not 0; a still-image quality the dialog does not know keeps the current one.
  void configure(const TIO_CaptureConfig& config);
  // Runs the dialog; its outcome shows in the captured path.
  int capture();
  // The captured path as narrow text: its length, -18 when it and its zero do not fit.
  int copyPath(char* buffer, int size) const;

 private:
  // Guards the record: a read may come from a device callback's thread while a capture runs.
  mutable std::mutex lock_;
  SHCAMERACAPTURE record_{};
};

}  // namespace varn
