// Component animation effects: the base every effect shares (target and captured picture, frames, running state,
// listener, margin), the parameter objects callers configure effects with, the listener interface, the 16-bit pixel
// view the renderers draw through and the visibility guard used while capturing.
#pragma once
#include <cstdint>
#include <cstring>

#include "geometry.h"
#include "jep_graphics.h"
#include "object.h"
#include "object_ref.h"
#include "t_component.h"

class TAnimator;

// Hears when an effect starts and ends, with the value given to the start.
class IEffectListener {
 public:
  virtual ~IEffectListener() = default;
  virtual void onEffectStart(int userValue) = 0;
  virtual void onEffectFinish(int userValue) = 0;
};

// One parameter: an id and a value word whose meaning its kind gives (0 int, 1 float, 2 float truncated to an int,
// 3 unused, 4 a component).
class TEffectParam {
 public:
  TEffectParam(int id, int value) : m_id(id), m_value(static_cast<uint32_t>(value)) {}
  virtual ~TEffectParam() = default;
  virtual int getKind() const { return 0; }
  int getId() const { return m_id; }
  int intValue() const { return static_cast<int>(m_value); }
  float floatValue() const {
    float f;
    std::memcpy(&f, &m_value, sizeof f);
    return f;
  }
  virtual TComponent* componentValue() const { return nullptr; }

 protected:
  TEffectParam(int id, float value) : m_id(id), m_value(0) { std::memcpy(&m_value, &value, sizeof value); }
  int m_id;
  uint32_t m_value;
};

class TFloatEffectParam : public TEffectParam {
 public:
  TFloatEffectParam(int id, float value, bool truncated = false) : TEffectParam(id, value), m_truncated(truncated) {}
  int getKind() const override { return m_truncated ? 2 : 1; }

 private:
  bool m_truncated;
};

class TUnusedEffectParam : public TEffectParam {
 public:
  explicit TUnusedEffectParam(int id) : TEffectParam(id, 0) {}
  int getKind() const override { return 3; }
};

class TComponentEffectParam : public TEffectParam {
 public:
  TComponentEffectParam(int id, TComponent* component) : TEffectParam(id, 0), m_component(component) {}
  int getKind() const override { return 4; }
  TComponent* componentValue() const override { return m_component; }

 private:
  TComponent* m_component;
};

// A view of 16-bit pixels in rows of `width`, over memory it does not own. pixelAt checks nothing: callers clip.
class TPixelSurface {
 public:
  TPixelSurface() = default;
  TPixelSurface(uint16_t* pixels, int width, int height) : m_pixels(pixels), m_width(width), m_height(height) {}
  // The pixels of a graphics object of its own size; empty when it has no 16-bit buffer.
  static TPixelSurface of(CJepGraphics* g);

  uint16_t* pixelAt(int x, int y) const { return m_pixels + (static_cast<intptr_t>(y) * m_width + x); }
  uint16_t* getPixels() const { return m_pixels; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  static int bytesPerPixel() { return 2; }
  TRectangle getBounds() const { return TRectangle(0, 0, m_width, m_height); }
  bool isEmpty() const { return !m_pixels || m_width <= 0 || m_height <= 0; }
  void clear();
  // The rectangle of the source to `at`, cut to both surfaces; false when the rectangle is not valid.
  bool copyRect(const CJepPoint& at, const TPixelSurface& source, const TRectangle& r);
  bool copyAll(const TPixelSurface& source);

 private:
  uint16_t* m_pixels = nullptr;
  int m_width = 0;
  int m_height = 0;
};

// Sets a component's visible flag for a scope and gives the recorded one back at its end.
class TVisibilityGuard {
 public:
  TVisibilityGuard(TComponent* component, bool visible);
  ~TVisibilityGuard();
  TVisibilityGuard(const TVisibilityGuard&) = delete;
  TVisibilityGuard& operator=(const TVisibilityGuard&) = delete;

 private:
  TComponent* m_component;
  bool m_saved;
};

class TAnimationEffect : public TObject {
 public:
  TAnimationEffect(TComponent* target, TAnimator* owner);
  ~TAnimationEffect() override;

  virtual bool start(int userValue);
  virtual bool setParam(const TEffectParam& param);
  virtual void setListener(IEffectListener* listener);
  virtual void setMargin(const TMargin& margin);
  virtual bool prepare(CJepGraphics* screen);
  virtual bool finish();
  virtual bool step(int unused);
  virtual bool drawStep(CJepGraphics* screen, bool flush);
  virtual void drawFinal(CJepGraphics* screen, bool flush);
  virtual bool reset() = 0;
  virtual bool advance(int unused) = 0;
  virtual bool drawFrame(CJepGraphics* screen, bool flush) = 0;
  virtual void hideTargets(bool visible);
  virtual void restoreTargets();

  int getState() const { return m_state; }
  bool isAutoRemove() const { return m_autoRemove; }
  void setAutoRemove(bool on) { m_autoRemove = on; }
  int getFrame() const { return m_frame; }
  int getFrameCount() const { return m_frameCount; }
  TComponent* getTarget() const { return m_target.get(); }
  CJepGraphics* getImage() const { return m_image.get(); }
  // The owner's runner forgets this effect's owner when it goes first.
  void detachOwner() { m_owner = nullptr; }
  TRectangle getArea();

  static CJepPoint getScreenPosition(TComponent* component);
  // A new picture of the component as it paints itself over what the screen shows under it (or over zeros), or
  // null when it lies wholly off the screen or has no area.
  static TObjectRef<CJepGraphics> captureComponent(CJepGraphics* screen, TComponent* component, bool clear);
  // The picture (or, for null, the background held by the runner) at the effect's area, cut to the screen.
  void drawPicture(CJepGraphics* screen, CJepGraphics* picture);

 protected:
  // The scaling effects' pixel walk asks the margin of any effect it draws.
  friend class TMarginProbe;
  bool hasMargin() const;
  // Whether picture pixel (sx, sy) lies inside the margin of a picture of width x height.
  bool insideMargin(int sx, int sy, int width, int height) const;
  // Frames 1 .. N-1, then false at N.
  bool countFrame();

  TObjectRef<CJepGraphics> m_image;
  TObjectRef<TComponent> m_target;
  TAnimator* m_owner;
  int m_state = 0;
  int m_frameCount = 30;
  int m_frame = 0;
  bool m_autoRemove = false;
  IEffectListener* m_listener = nullptr;
  int m_userValue = 0;
  bool m_savedVisible;
  TMargin m_margin;
};
