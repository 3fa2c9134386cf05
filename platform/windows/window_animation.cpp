// The loading animation: each frame is drawn centred in the window's frame
// buffer and flushed, and a one-shot timer of the frame's delay brings the next.
#include "window_animation.h"

#include "gc_bind.h"
#include "timer_bind.h"
#include "window_bind.h"
#include "window_image_seam.h"

namespace varn {

namespace {

constexpr int kDefaultDelay = 200;

struct Animation {
  void* image = nullptr;
  const AnimationImages* images = nullptr;  // the table the image came from
  THandle timer = 0;
  int noStartOnShow = 0;
};

Animation g_animation;

void tick(THandle timer, intptr_t window);

// Draws the image's current frame in the middle of the window, flushes it and
// waits the frame's delay.
void showFrame(WindowObject* w) {
  Animation& a = g_animation;
  // The program may have released the window's context (TGC_CreateGC hands it out).
  if (!w->gc || !liveContext(w->gc)) w->gc = newContext(w->hwnd);
  int width = a.images->width(a.image), height = a.images->height(a.image);
  // In 64 bits: a window's descriptor may hold any size.
  int x = offsetBy(0, (int64_t{w->desc.width} - width) / 2), y = offsetBy(0, (int64_t{w->desc.height} - height) / 2);
  a.images->draw(w->frameBuffer, x, y, width, height, a.image, 0, 0, w->gc);
  flushWindow(w, x, y, width, height);
  int delay = a.images->delay(a.image);
  a.timer = setTimer(static_cast<uint32_t>(delay > 0 ? delay : kDefaultDelay), 1, tick, static_cast<intptr_t>(w->hwnd));
}

void tick(THandle timer, intptr_t window) {
  Animation& a = g_animation;
  if (!a.image || timer != a.timer) return;
  cancelTimer(timer);
  a.timer = 0;
  WindowObject* w = ownWindow(static_cast<TWIN_Handle>(window));
  if (!w) return;
  a.images->decodeNext(a.image);
  showFrame(w);
}

}  // namespace

void configureLoadingAnimation(const char* path, int noStartOnShow) {
  if (!path) return;
  const AnimationImages* images = animationImages();
  stopLoadingAnimation();
  g_animation.images = images;
  g_animation.image = images ? images->createFromFile(path) : nullptr;
  g_animation.noStartOnShow = noStartOnShow;
}

bool loadingAnimationStartsOnShow() { return g_animation.image && !g_animation.noStartOnShow; }

void startLoadingAnimation(WindowObject* w) {
  Animation& a = g_animation;
  if (!a.image) return;
  if (a.timer) cancelTimer(a.timer);
  a.timer = 0;
  showFrame(w);
}

void stopLoadingAnimation() {
  Animation& a = g_animation;
  if (a.timer) cancelTimer(a.timer);
  a.timer = 0;
  if (a.image && a.images) a.images->destroy(a.image);
  a.image = nullptr;
}

}  // namespace varn
