// The pictures between two full-screen RGB565 frames: thirty built-in kinds of wipes, covers, reveals, pushes,
// openings, zooms, squeezes, cube turns, a cross-fade and a card flip, and the bounce motion that replaces the four
// pushes when asked. Pure frame arithmetic: every picture is computed from the new frame, the old frame and the
// frame number, and written into a destination of the same size.
#pragma once
#include <cstdint>

// One kind of picture. The base draws nothing.
class TTransitionEffect {
 public:
  virtual ~TTransitionEffect() = default;
  // Frame f of F (0 < f < F) between old (0) and next (F) into dst; all three hold width x height pixels.
  virtual void draw(uint16_t* dst, const uint16_t* next, const uint16_t* old, int width, int height, int f, int frames);
};

enum { kTransitionKindCount = 30, kTransitionCrossFade = 28, kTransitionCustom = 30 };

// The built-in effect of a kind 0-29; null for any other kind.
TTransitionEffect* builtinTransitionEffect(int kind);

// The blend of the cross-fade and the fade effects: s over d at level 0-32, with the 32-bit product of the
// channel difference divided by 32 as a signed number.
uint16_t blendSigned(uint16_t s, uint16_t d, int level);

// The springy variant of the four pushes (kinds 12-15): the new screen travels past its place and comes back.
class TBounceMotion : public TTransitionEffect {
 public:
  void init(int kind, float divisor, int returnStep, float growth);
  // Moves one frame and draws it; false once the motion is at rest (the new screen in place).
  virtual bool step(uint16_t* dst, const uint16_t* next, const uint16_t* old, int width, int height);
  int getPosition() const { return m_position; }

 private:
  int m_kind = 12;
  int m_extent = 0;
  int m_position = 0;
  float m_divisor = 10.0f;
  int m_overshoot = 0;
  int m_advance = 10;
  int m_returnStep = 10;
  float m_growth = 1.1f;
  bool m_returning = false;
};
