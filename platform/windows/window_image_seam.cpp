// The loading animation's image calls: the library's own image family.
#include "window_image_seam.h"

#include <atomic>

#include "varn_image.h"

namespace varn {

namespace {

// Turns the table's untyped image back into the TIMG that the first entry made; the entries below
// never check it.
TIMG* image(void* p) { return static_cast<TIMG*>(p); }

// The default table, in the field order of AnimationImages; each entry hands its arguments
// unchanged to the matching TIMG_ call.
const AnimationImages kImageFamily = {
    [](const char* path) -> void* { return TIMG_CreateImageFromFile(path); },
    [](void* p) { TIMG_DestroyImage(image(p)); },
    [](void* p) { return TIMG_DecodeNextImage(image(p)); },
    [](void* p) { return TIMG_GetWidth(image(p)); },
    [](void* p) { return TIMG_GetHeight(image(p)); },
    [](void* p) { return TIMG_GetDelayTime(image(p)); },
    [](TFB* fb, int x, int y, int w, int h, void* p, int sx, int sy, TGC* gc) {
      TIMG_DrawImage(fb, x, y, w, h, image(p), sx, sy, gc);
    },
};

// Only the pointer is stored, so a table given to setAnimationImages must outlive its use; the
// atomic lets it be swapped while another thread reads.
std::atomic<const AnimationImages*> g_override{nullptr};

}  // namespace

const AnimationImages* animationImages() {
  // A non-null override wins; storing null falls back to the default family.
  if (const AnimationImages* o = g_override.load()) return o;
  return &kImageFamily;
}

void setAnimationImages(const AnimationImages* images) { g_override.store(images); }

}  // namespace varn
