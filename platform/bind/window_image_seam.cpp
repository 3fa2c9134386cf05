// The loading animation's image calls. The image family is bound by name: its
// functions are weak references that the library's own image family fills in
// once it is part of the library; until then the animation has no images.
#include "window_image_seam.h"

#include <atomic>

extern "C" {
typedef struct TIMG TIMG;
TIMG* TIMG_CreateImageFromFile(const char* path) __attribute__((weak));
void TIMG_DestroyImage(TIMG* image) __attribute__((weak));
int TIMG_DecodeNextImage(TIMG* image) __attribute__((weak));
int TIMG_GetWidth(TIMG* image) __attribute__((weak));
int TIMG_GetHeight(TIMG* image) __attribute__((weak));
int TIMG_GetDelayTime(TIMG* image) __attribute__((weak));
void TIMG_DrawImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc)
    __attribute__((weak));
}

namespace varn {

namespace {

TIMG* image(void* p) { return static_cast<TIMG*>(p); }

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

bool imageFamilyPresent() {
  return TIMG_CreateImageFromFile && TIMG_DestroyImage && TIMG_DecodeNextImage && TIMG_GetWidth && TIMG_GetHeight &&
         TIMG_GetDelayTime && TIMG_DrawImage;
}

std::atomic<const AnimationImages*> g_override{nullptr};

}  // namespace

const AnimationImages* animationImages() {
  if (const AnimationImages* o = g_override.load()) return o;
  return imageFamilyPresent() ? &kImageFamily : nullptr;
}

void setAnimationImages(const AnimationImages* images) { g_override.store(images); }

}  // namespace varn
