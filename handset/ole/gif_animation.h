// GIF animations over giflib: frames composed on the logical screen, and their delays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels.h"

struct GifFileType;

namespace hs {
namespace ole {

// Encoded data as giflib reads it.
struct GifSource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

class GifAnimation {
 public:
  GifAnimation() = default;
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Walks the data (which must outlive this object) without decoding pixels:
  // the screen, each frame's place, disposal, transparent index and delay.
  // E_FAIL for data that is not a whole GIF with a frame, E_OUTOFMEMORY when
  // the screen or the frames together exceed the limits.
  HRESULT open(const uint8_t* data, size_t size);

  UINT frameCount() const { return static_cast<UINT>(frames_.size()); }
  // Milliseconds, one a frame.
  const std::vector<LONG>& delays() const { return delays_; }

  // The screen as frame `index` leaves it, in 32bppARGB; what no frame has
  // covered is transparent. Going forward continues from the last frame made.
  HRESULT render(UINT index, Pixels& out);

 private:
  struct Frame {
    int disposal = 0;
    int transparent = -1;
  };

  void dispose(UINT frame);
  void draw(UINT frame);

  GifSource source_;
  UINT width_ = 0, height_ = 0;
  std::vector<Frame> frames_;
  std::vector<LONG> delays_;
  GifFileType* gif_ = nullptr;  // the decoded frames, made by the first render
  Pixels canvas_;
  Pixels saved_;  // the screen before a frame that restores it afterwards
  long shown_ = -1;  // the frame on the canvas
};

}  // namespace ole
}  // namespace hs
