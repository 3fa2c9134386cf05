// Screen transitions as pure frame arithmetic: every kind's picture against pictures computed independently
// (data/transition_reference.py), and the worked values of the kinds, the blend, the timing and the bounce.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen_transition.h"
#include "transition_effects.h"

namespace {

typedef std::vector<uint16_t> Frame;

Frame readPixels(std::istringstream& in) {
  Frame out;
  std::string word;
  while (in >> word) out.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
  return out;
}

TEST(TransitionTest, EveryKindMatchesTheReferencePictures) {
  std::ifstream file(ROTEL_TEST_DATA "/transition_cases.txt");
  ASSERT_TRUE(file.good());
  std::string line;
  int width = 0, height = 0, cases = 0, bounceKind = -1;
  Frame next, old;
  TBounceMotion motion;
  Frame bounceScreen;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "size") {
      in >> width >> height;
    } else if (tag == "new") {
      next = readPixels(in);
      ASSERT_EQ(next.size(), static_cast<size_t>(width * height));
    } else if (tag == "old") {
      old = readPixels(in);
    } else if (tag == "case") {
      int kind = 0, frames = 0, f = 0;
      in >> kind >> frames >> f;
      Frame expected = readPixels(in);
      // A destination full of a colour no kind writes, so that a pixel left untouched shows.
      Frame screen(expected.size(), 0x1234);
      TTransitionEffect* effect = builtinTransitionEffect(kind);
      ASSERT_NE(effect, nullptr);
      effect->draw(screen.data(), next.data(), old.data(), width, height, f, frames);
      EXPECT_EQ(screen, expected) << "kind " << kind << " frame " << f << " of " << frames << " on " << width << "x"
                                  << height;
      ++cases;
    } else if (tag == "bounce") {
      int kind = 0, position = 0;
      in >> kind >> position;
      Frame expected = readPixels(in);
      if (kind != bounceKind) {
        motion.init(kind, 10.0f, 10, 1.1f);
        bounceKind = kind;
      }
      bounceScreen.assign(expected.size(), 0x1234);
      bool moving = motion.step(bounceScreen.data(), next.data(), old.data(), width, height);
      EXPECT_EQ(motion.getPosition(), position) << "bounce kind " << kind;
      EXPECT_EQ(bounceScreen, expected) << "bounce kind " << kind << " at " << position;
      EXPECT_EQ(moving, position != (kind <= 13 ? height : width));
      ++cases;
    }
  }
  EXPECT_EQ(cases, 3 * 30 * 8 + 24);
}

int countRowsOf(const Frame& screen, int width, uint16_t colour) {
  int rows = 0;
  for (size_t y = 0; y < screen.size() / width; ++y) {
    bool all = true;
    for (int x = 0; x < width; ++x) all = all && screen[y * width + x] == colour;
    rows += all;
  }
  return rows;
}

TEST(TransitionTest, WorkedValues) {
  const int w = 240, h = 320;
  Frame next(w * h, 0xFFFF), old(w * h, 0x0841), screen(w * h);
  TTransitionEffect* wipe = builtinTransitionEffect(0);
  wipe->draw(screen.data(), next.data(), old.data(), w, h, 1, 10);
  EXPECT_EQ(countRowsOf(screen, w, 0xFFFF), 32);
  EXPECT_EQ(screen[32 * w], 0x0841);
  wipe->draw(screen.data(), next.data(), old.data(), w, h, 5, 10);
  EXPECT_EQ(countRowsOf(screen, w, 0xFFFF), 160);

  // The cross-fade at levels 16 (frame 5) and 3 (frame 1) of 10.
  TTransitionEffect* fade = builtinTransitionEffect(kTransitionCrossFade);
  fade->draw(screen.data(), next.data(), old.data(), w, h, 5, 10);
  EXPECT_EQ(screen[0], blendSigned(0xFFFF, 0x0841, 16));
  fade->draw(screen.data(), next.data(), old.data(), w, h, 1, 10);
  EXPECT_EQ(screen[w * h - 1], blendSigned(0xFFFF, 0x0841, 3));
  EXPECT_EQ(blendSigned(0xFFFF, 0x0000, 16), 0x7BEF);
  EXPECT_EQ(blendSigned(0x0000, 0xFFFF, 16), 0x7BF0);
  EXPECT_EQ(blendSigned(0x1234, 0xABCD, 32), 0x1234);
  EXPECT_EQ(blendSigned(0x1234, 0xABCD, 0), 0xABCD);

  // Kinds outside 0-29, and kind 30 without the caller's effect, run the cross-fade.
  TTransitionState state;
  for (int kind : {28, 31, -2, 30}) {
    state.selectEffect(kind, nullptr);
    EXPECT_EQ(state.effect, fade) << kind;
  }
  TTransitionEffect own;
  state.selectEffect(30, &own);
  EXPECT_EQ(state.effect, &own);
  state.selectEffect(7, nullptr);
  EXPECT_EQ(state.effect, builtinTransitionEffect(7));
  EXPECT_EQ(builtinTransitionEffect(30), nullptr);
  EXPECT_EQ(builtinTransitionEffect(-1), nullptr);

  EXPECT_EQ(TScreenTransition::periodOf(100, 10), 10);
  EXPECT_EQ(TScreenTransition::periodOf(5, 10), 1);
  EXPECT_EQ(TScreenTransition::periodOf(300, 0), 300);

  // The flip is black at its middle frame.
  builtinTransitionEffect(29)->draw(screen.data(), next.data(), old.data(), w, h, 5, 10);
  EXPECT_EQ(countRowsOf(screen, w, 0), h);
}

// The cross-fade's wide paths (thirty-two and sixteen pixels a step, as the processor allows) and its tail give the
// blend of every pixel at every level, on lengths reaching each path; the pairs of opposite colours make the 32-bit
// product wrap from level 17 on, which the wide paths must wrap alike.
TEST(TransitionTest, CrossFadeAtEveryLevel) {
  const int sizes[][2] = {{37, 3}, {53, 3}, {16, 1}, {7, 1}};
  const uint16_t extremes[][2] = {{0xFFFF, 0}, {0, 0xFFFF}, {0x07E0, 0}, {0, 0x07E0}, {0xF81F, 0x07E0}};
  uint32_t seed = 30;
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    Frame next(w * h), old(w * h), screen(w * h);
    for (int i = 0; i < w * h; ++i) {
      seed = seed * 1103515245u + 12345u;
      next[i] = static_cast<uint16_t>(seed >> 8);
      seed = seed * 1103515245u + 12345u;
      old[i] = static_cast<uint16_t>(seed >> 8);
      if (i % 3 == 0) next[i] = extremes[i / 3 % 5][0], old[i] = extremes[i / 3 % 5][1];
    }
    for (int level = 0; level <= 32; ++level) {
      builtinTransitionEffect(kTransitionCrossFade)->draw(screen.data(), next.data(), old.data(), w, h, level, 32);
      for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(screen[i], blendSigned(next[i], old[i], level)) << w << "x" << h << " " << level << " " << i;
    }
  }
}

TEST(TransitionTest, BouncePushRightOvershootsAndRests) {
  const int w = 240, h = 4;
  Frame next(w * h, 0xFFFF), old(w * h, 0), screen(w * h);
  TBounceMotion motion;
  motion.init(15, 10.0f, 10, 1.1f);
  std::vector<int> positions;
  while (motion.step(screen.data(), next.data(), old.data(), w, h)) {
    positions.push_back(motion.getPosition());
    ASSERT_LT(positions.size(), 100u);
  }
  EXPECT_EQ(motion.getPosition(), 240);
  std::vector<int> start(positions.begin(), positions.begin() + 12);
  EXPECT_EQ(start, (std::vector<int>{10, 21, 33, 46, 60, 75, 91, 108, 126, 145, 165, 187}));
  int peak = 0;
  for (int p : positions) peak = std::max(peak, p);
  EXPECT_GT(peak, 264);
  EXPECT_LE(peak - 264, 40);
  // After the peak the screen comes back 10 pixels a frame.
  size_t at = std::find(positions.begin(), positions.end(), peak) - positions.begin();
  for (size_t i = at + 1; i < positions.size(); ++i) EXPECT_EQ(positions[i], positions[i - 1] - 10);
  // At rest the new screen stands whole.
  EXPECT_EQ(countRowsOf(screen, w, 0xFFFF), h);
}

TEST(TransitionTest, EmptyAndOneByOneFramesDrawSafely) {
  Frame next(1, 0xFFFF), old(1, 0x0001), screen(1, 0x1234);
  for (int kind = 0; kind < kTransitionKindCount; ++kind) {
    builtinTransitionEffect(kind)->draw(screen.data(), next.data(), old.data(), 1, 1, 1, 2);
    builtinTransitionEffect(kind)->draw(screen.data(), next.data(), old.data(), 1, 1, 1, 3);
    builtinTransitionEffect(kind)->draw(nullptr, next.data(), old.data(), 0, 0, 1, 2);
    builtinTransitionEffect(kind)->draw(screen.data(), next.data(), old.data(), 1, 1, 5, 0);
  }
  TBounceMotion motion;
  motion.init(14, 10.0f, 10, 0.5f);
  int steps = 0;
  while (motion.step(screen.data(), next.data(), old.data(), 1, 1) && ++steps < 10) {
  }
  EXPECT_LT(steps, 10);
  EXPECT_EQ(screen[0], 0xFFFF);
}

}  // namespace
