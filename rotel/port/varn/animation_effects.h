// The twelve component animation effects: sliding (move, wipe, slide, bounce slide), scaling and fading (zoom,
// pop-up, stretch, fade, fade-zoom in and out) and turning (card flip, cube). Each renderer draws into the screen's
// 16-bit pixels cut to the screen, the effect's area and the pictures it reads.
#pragma once
#include "animation_effect.h"

// The effect of a type code (TAnimator::ZOOM ... FADE_ZOOM_OUT) for the component; null for any other code.
TAnimationEffect* makeAnimationEffect(int type, TComponent* component, TAnimator* owner);

// Base of the sliding family. reset keeps no state of its own and always reports true, and advance
// leaves the frame count to the base's countFrame. TWipeEffect replaces only renderMove, while
// TSlideEffect adds a second component and its own drawing path.
class TMoveEffect : public TAnimationEffect {
 public:
  TMoveEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) {}
  bool setParam(const TEffectParam& param) override;
  bool reset() override { return true; }
  bool advance(int) override { return countFrame(); }
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  // Virtual, so a subclass can change how a frame looks while keeping this class's setParam,
  // reset, advance and drawFrame.
  virtual bool renderMove(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f);
  // The picture placed at r, drawn only inside the area and the screen.
  static bool blitClipped(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& r, const TRectangle& area);

 protected:
  // The direction pair starts at zero on both axes and is protected so that every subclass's
  // renderer reads the same values.
  int m_dirX = 0;
  int m_dirY = 0;
};

// Inherits parameters, frame counting and drawFrame from TMoveEffect and differs only in its
// renderer.
class TWipeEffect : public TMoveEffect {
 public:
  using TMoveEffect::TMoveEffect;
  bool renderMove(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f) override;
};

// Adds a second component and its picture, and replaces drawFrame and the renderer, so it draws
// through renderSlide rather than renderMove. advance stays the frame-counted one from
// TMoveEffect.
class TSlideEffect : public TMoveEffect {
 public:
  using TMoveEffect::TMoveEffect;
  bool setParam(const TEffectParam& param) override;
  bool prepare(CJepGraphics* screen) override;
  bool reset() override;
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  // Reads two pictures, p2 and p, besides the screen surface, and is virtual so that
  // TBounceSlideEffect can reuse this class's prepare and drawFrame.
  virtual bool renderSlide(const TPixelSurface& s, const TPixelSurface& p2, const TPixelSurface& p,
                           const TRectangle& area, int f);

 protected:
  // The second component and its picture are held through TObjectRef and are protected so that the
  // bounce slide shares them.
  TObjectRef<TComponent> m_target2;
  TObjectRef<CJepGraphics> m_image2;
};

// Replaces the frame-counted advance inherited from TMoveEffect with its own, which keeps its
// motion state in the private fields below; getPosition and getAcceleration expose part of that
// state.
class TBounceSlideEffect : public TSlideEffect {
 public:
  using TSlideEffect::TSlideEffect;
  bool setParam(const TEffectParam& param) override;
  bool reset() override;
  bool advance(int) override;
  bool renderSlide(const TPixelSurface& s, const TPixelSurface& p2, const TPixelSurface& p, const TRectangle& area,
                   int f) override;
  int getPosition() const { return m_position; }
  float getAcceleration() const { return m_acceleration; }

 private:
  // Motion starts at rest, with distance, position, overshoot and speed at zero and the effect not
  // returning. Only the initial speed (10) and the acceleration (1.0) have non-zero defaults.
  int m_distance = 0;
  int m_position = 0;
  int m_overshootLimit = 0;
  float m_overshootRatio = 0.0f;
  int m_speed = 0;
  int m_initialSpeed = 10;
  float m_acceleration = 1.0f;
  bool m_returning = false;
};

class TZoomEffect : public TAnimationEffect {
 public:
  // Sets the base's frame count to 100 at construction, so zoom and its pop-up subclass start from
  // 100 frames rather than the base's value.
  TZoomEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) { m_frameCount = 100; }
  bool setParam(const TEffectParam& param) override;
  bool reset() override;
  bool advance(int) override;
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  // Not virtual, unlike the sliding renderers, so TPopupEffect draws its frames through this same
  // zoom renderer.
  bool renderZoom(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f);
  TRectangle getDrawn() const { return m_drawn; }

 protected:
  // Scale starts at 1.0 and direction at 1, and m_drawn begins as a default rectangle that
  // getDrawn returns by value.
  float m_scale = 1.0f;
  int m_direction = 1;
  TRectangle m_drawn;
};

// Keeps zoom's setParam, advance and drawFrame, and adds its own prepare and a final frame.
class TPopupEffect : public TZoomEffect {
 public:
  using TZoomEffect::TZoomEffect;
  bool prepare(CJepGraphics* screen) override;
  bool reset() override;
  void drawFinal(CJepGraphics* screen, bool flush) override;
};

// Like the slide, this effect holds a second component and its picture, but privately, together
// with a mode that starts at 0.
class TStretchEffect : public TAnimationEffect {
 public:
  TStretchEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) {}
  bool setParam(const TEffectParam& param) override;
  bool prepare(CJepGraphics* screen) override;
  bool reset() override;
  bool advance(int) override { return countFrame(); }
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  void drawFinal(CJepGraphics* screen, bool flush) override;
  bool renderStretch(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f);

 private:
  TObjectRef<TComponent> m_target2;
  TObjectRef<CJepGraphics> m_image2;
  int m_mode = 0;
};

// Has no setParam override, so the base's parameter handling applies, and reset always reports
// true.
class TFadeEffect : public TAnimationEffect {
 public:
  TFadeEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) {}
  bool reset() override { return true; }
  bool advance(int) override { return countFrame(); }
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  bool renderFade(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f);
};

class TFadeZoomInEffect : public TAnimationEffect {
 public:
  TFadeZoomInEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) {}
  bool setParam(const TEffectParam& param) override;
  bool reset() override { return true; }
  bool advance(int) override { return countFrame(); }
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  bool renderFadeZoom(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f);

 private:
  // The direction starts at 1, the same default as zoom's.
  int m_direction = 1;
};

class TFadeZoomOutEffect : public TAnimationEffect {
 public:
  TFadeZoomOutEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) {}
  ~TFadeZoomOutEffect() override;
  bool reset() override;
  bool advance(int) override;
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  void drawFinal(CJepGraphics* screen, bool flush) override;
  bool renderFadeZoomOut(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& area, int f);

 private:
  // Starts true on construction, and the overridden advance and reset have this flag to work with.
  bool m_firstStep = true;
};

// The two turns share their second component, its picture and the work surface the frame is composed in.
class TTurnEffect : public TAnimationEffect {
 public:
  TTurnEffect(TComponent* target, TAnimator* owner) : TAnimationEffect(target, owner) {}
  ~TTurnEffect() override;
  bool prepare(CJepGraphics* screen) override;
  bool reset() override;
  bool advance(int) override { return countFrame(); }
  // The runner calls hideTargets(false) on every effect before painting the background window, and
  // calls restoreTargets afterwards in reverse list order.
  void hideTargets(bool visible) override;
  void restoreTargets() override;

 protected:
  // The background of the on-screen part of the area into the work surface; false when none of it is on screen.
  bool fillWork(const TPixelSurface& s, const TRectangle& area, TRectangle& onScreen);
  // Takes the onScreen rectangle that fillWork filled in, together with the same screen surface
  // and area.
  void workToScreen(const TPixelSurface& s, const TRectangle& area, const TRectangle& onScreen);

  TPixelSurface m_work;
  TObjectRef<TComponent> m_target2;
  TObjectRef<CJepGraphics> m_image2;
  // The second component's saved visibility starts false.
  bool m_savedVisible2 = false;
};

class TFlipEffect : public TTurnEffect {
 public:
  using TTurnEffect::TTurnEffect;
  bool setParam(const TEffectParam& param) override;
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  bool renderFlip(const TPixelSurface& s, const TPixelSurface& b, const TPixelSurface& a, const TRectangle& area,
                  int f);

 private:
  // Private to the flip, and separate from TMoveEffect's fields of the same names.
  int m_dirX = 0;
  int m_dirY = 0;
};

class TCubeEffect : public TTurnEffect {
 public:
  using TTurnEffect::TTurnEffect;
  bool setParam(const TEffectParam& param) override;
  bool drawFrame(CJepGraphics* screen, bool flush) override;
  bool renderCube(const TPixelSurface& s, const TPixelSurface& b, const TPixelSurface& a, const TRectangle& area,
                  int f);

 private:
  // Starts at -1, where zoom and fade-zoom-in start their direction at 1.
  int m_direction = -1;
};
