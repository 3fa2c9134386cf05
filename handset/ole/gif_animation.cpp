// GIF pictures over giflib: frames composed on the logical screen.
#include "gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace hs {
namespace ole {
namespace {

// giflib's input callback copies up to the requested bytes from the current offset, clamped to
// what is left, and advances the offset; a negative request copies nothing, and at the end of the
// data it returns 0.
int readSource(GifFileType* gif, GifByteType* to, int bytes) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(bytes < 0 ? 0 : bytes), source->size - source->at);
  std::memcpy(to, source->data + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

GifFileType* openSource(GifSource& source) {
  // Rewinding lets the same source be opened twice: once for open's walk and again for render's
  // full decode.
  source.at = 0;
  int error = 0;
  return DGifOpen(&source, readSource, &error);
}

// Accepts null, so both Closing and the destructor can call it.
void close(GifFileType* gif) {
  int error = 0;
  if (gif) DGifCloseFile(gif, &error);
}

// Closes the file of a walk on every way out.
struct Closing {
  GifFileType* gif;
  ~Closing() { close(gif); }
};

// Consumes the remaining sub-blocks of an extension or image; giflib sets block to null after the
// last one, which ends the loop.
HRESULT skipBlocks(GifFileType* gif, GifByteType* block, bool code) {
  while (block)
    if ((code ? DGifGetCodeNext(gif, &block) : DGifGetExtensionNext(gif, &block)) == GIF_ERROR) return E_FAIL;
  return S_OK;
}

}  // namespace

GifAnimation::~GifAnimation() { close(gif_); }

HRESULT GifAnimation::open(const uint8_t* data, size_t size) {
  source_ = GifSource{data, size, 0};
  // The walk's handle is closed when open returns on any path; gif_ stays null, so render decodes
  // the data afresh.
  Closing walk{openSource(source_)};
  GifFileType* gif = walk.gif;
  if (!gif) return E_FAIL;
  // Negative screen sizes are clamped to 0 before checkSize; a size it rejects as invalid becomes
  // E_FAIL, while other failures such as E_OUTOFMEMORY pass through unchanged.
  HRESULT hr = checkSize(static_cast<uint64_t>(std::max(gif->SWidth, 0)), static_cast<uint64_t>(std::max(gif->SHeight, 0)));
  if (FAILED(hr)) return hr == E_INVALIDARG ? E_FAIL : hr;
  width_ = static_cast<UINT>(gif->SWidth);
  height_ = static_cast<UINT>(gif->SHeight);
  // A graphics control extension applies only to the next image, so control is reset to this value
  // after each frame.
  const GraphicsControlBlock none{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  GraphicsControlBlock control = none;
  uint64_t rasterBytes = 0;  // what decoding every frame takes
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return E_FAIL;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return E_FAIL;
      // Only a control block of exactly four bytes is decoded; any other block is skipped without
      // being read.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) DGifExtensionToGCB(4, block + 1, &control);
      if (FAILED(skipBlocks(gif, block, false))) return E_FAIL;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) return E_FAIL;
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || (!desc.ColorMap && !gif->SColorMap)) return E_FAIL;
    hr = checkSize(static_cast<uint64_t>(desc.Width), static_cast<uint64_t>(desc.Height));
    // Sums the pixel counts of all frames, one raster byte per pixel: two 1000 by 1000 frames add
    // 2,000,000 against kMaxPixels, which bounds what render's DGifSlurp allocates for rasters.
    rasterBytes += static_cast<uint64_t>(desc.Width) * static_cast<uint64_t>(desc.Height);
    if (FAILED(hr) || rasterBytes > kMaxPixels) return E_OUTOFMEMORY;
    int codeSize;
    GifByteType* block;
    // The compressed pixel data is skipped, not decoded.
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR || FAILED(skipBlocks(gif, block, true))) return E_FAIL;
    try {
      frames_.push_back(Frame{control.DisposalMode, control.TransparentColor});
      // GIF delays are in hundredths of a second, so a DelayTime of 5 becomes 50 ms.
      delays_.push_back(static_cast<LONG>(control.DelayTime) * 10);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    control = none;
  }
  // A GIF without a single image descriptor is refused.
  return frames_.empty() ? E_FAIL : S_OK;
}

HRESULT GifAnimation::render(UINT index, Pixels& out) {
  if (index >= frames_.size()) return E_INVALIDARG;
  if (!gif_) {
    // The canvas is allocated before decoding, so a size failure costs nothing else.
    HRESULT hr = canvas_.allocate(width_, height_, PixelFormat32bppARGB);
    if (FAILED(hr)) return hr;
    // The walk has bounded what decoding every frame allocates.
    gif_ = openSource(source_);
    if (!gif_) return E_FAIL;
    // The frame count must match the walk, because frames_ and SavedImages are indexed together.
    if (DGifSlurp(gif_) == GIF_ERROR || gif_->ImageCount != static_cast<int>(frames_.size())) {
      close(gif_);
      gif_ = nullptr;
      return E_FAIL;
    }
    shown_ = -1;
  }
  // Going backwards, or after a failure, restarts from a cleared canvas and replays from frame 0:
  // showing frame 5 and then frame 2 redraws frames 0 to 2.
  if (shown_ < 0 || index < static_cast<UINT>(shown_)) {
    std::fill(canvas_.bytes.begin(), canvas_.bytes.end(), 0);
    shown_ = -1;
  }
  try {
    for (UINT i = static_cast<UINT>(shown_ + 1); i <= index; ++i) {
      // Each frame's disposal is applied just before the next frame is drawn.
      if (i > 0) dispose(i - 1);
      // Saves the screen before drawing a restore-previous frame, so that dispose can put it back.
      if (frames_[i].disposal == DISPOSE_PREVIOUS) saved_ = canvas_;
      draw(i);
      shown_ = i;
    }
    out = canvas_;
  } catch (const std::bad_alloc&) {
    // After a failed copy the canvas state is unknown, so the next render starts over.
    shown_ = -1;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void GifAnimation::dispose(UINT frame) {
  if (frames_[frame].disposal == DISPOSE_PREVIOUS) {
    canvas_ = saved_;
  } else if (frames_[frame].disposal == DISPOSE_BACKGROUND) {
    // Back to transparent, as the screen started.
    const GifImageDesc& d = gif_->SavedImages[frame].ImageDesc;
    UINT right = std::min<UINT>(width_, static_cast<UINT>(d.Left + d.Width));
    UINT bottom = std::min<UINT>(height_, static_cast<UINT>(d.Top + d.Height));
    // Clears only the frame's rectangle, clipped to the screen, to zero bytes.
    for (UINT y = static_cast<UINT>(d.Top); y < bottom; ++y)
      for (UINT x = static_cast<UINT>(d.Left); x < right; ++x) std::memset(canvas_.row(y) + 4 * x, 0, 4);
  }
}

void GifAnimation::draw(UINT frame) {
  const SavedImage& image = gif_->SavedImages[frame];
  const GifImageDesc& d = image.ImageDesc;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
  if (!map || !image.RasterBits) return;
  int transparent = frames_[frame].transparent;
  UINT right = std::min<UINT>(width_, static_cast<UINT>(d.Left + d.Width));
  UINT bottom = std::min<UINT>(height_, static_cast<UINT>(d.Top + d.Height));
  for (UINT y = static_cast<UINT>(d.Top); y < bottom; ++y) {
    // Each row of RasterBits is d.Width bytes long and is indexed from the frame's own top-left
    // corner.
    const GifByteType* src = image.RasterBits + static_cast<size_t>(y - d.Top) * static_cast<size_t>(d.Width);
    uint8_t* dst = canvas_.row(y);
    for (UINT x = static_cast<UINT>(d.Left); x < right; ++x) {
      int index = src[x - d.Left];
      // Indexes beyond the colour map show nothing, like the transparent one.
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      uint8_t* p = dst + 4 * x;
      // Written in BGRA byte order with full alpha; pixels that are skipped keep whatever the
      // canvas already held.
      p[0] = c.Blue;
      p[1] = c.Green;
      p[2] = c.Red;
      p[3] = 255;
    }
  }
}

}  // namespace ole
}  // namespace hs
