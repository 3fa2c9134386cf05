// The component effects' renderers against frames computed independently (data/effect_reference.py): areas half
// off each screen edge and wholly on it, every effect at every frame of 6 and of 7.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animation_effects.h"
#include "animator.h"
#include "t_container.h"

namespace {

// One 16-bit value per pixel, read from hex text.
typedef std::vector<uint16_t> Pixels;

// Reads every remaining word of the line as a hex value, so a line holds its whole picture.
Pixels readPixels(std::istringstream& in) {
  Pixels out;
  std::string word;
  while (in >> word) out.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
  return out;
}

// The file is a sequence of tagged lines. "block" sets the screen size and the effect's area, A
// and B give the component pictures, and "screen" gives the background. Each "effect" line renders
// one frame onto a copy of that background and gives the expected screen.
TEST(EffectPictures, EveryRendererMatchesTheReference) {
  std::ifstream file(ROTEL_TEST_DATA "/effect_cases.txt");
  ASSERT_TRUE(file.good());
  std::string line;
  int sw = 0, sh = 0, cases = 0;
  TRectangle area;
  Pixels a, b, before;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "block") {
      int x, y, w, h;
      in >> sw >> sh >> x >> y >> w >> h;
      area = TRectangle(x, y, w, h);
    } else if (tag == "A") {
      a = readPixels(in);
    } else if (tag == "B") {
      b = readPixels(in);
    } else if (tag == "screen") {
      before = readPixels(in);
    } else if (tag == "effect") {
      std::string name;
      int arg1, arg2, frames, f;
      in >> name >> arg1 >> arg2 >> frames >> f;
      // Fresh copies let every effect line start from the same background and pictures.
      Pixels expected = readPixels(in), screen = before, pa = a, pb = b;
      // Each surface draws straight into its vector's storage, so the vectors must live until the
      // comparison.
      TPixelSurface s(screen.data(), sw, sh), p(pa.data(), area.getWidth(), area.getHeight()),
          p2(pb.data(), area.getWidth(), area.getHeight());
      TObjectRef<TContainer> one(new TContainer()), two(new TContainer());
      one->setBounds(area);
      two->setBounds(area);
      // Parameter 0 sets the number of frames; f is the frame being rendered.
      TEffectParam count(0, frames);
      if (name == "move" || name == "wipe" || name == "slide") {
        TObjectRef<TMoveEffect> e(static_cast<TMoveEffect*>(
            makeAnimationEffect(name == "move" ? TAnimator::MOVE : name == "wipe" ? TAnimator::WIPE : TAnimator::SLIDE,
                                one.get(), nullptr)));
        // Move, wipe and slide take arg1 and arg2 as parameters 3000 and 3001; slide draws the B
        // picture and the A picture together.
        ASSERT_TRUE(e->setParam(count) && e->setParam(TEffectParam(3000, arg1)) && e->setParam(TEffectParam(3001, arg2)));
        if (name == "slide")
          static_cast<TSlideEffect*>(e.get())->renderSlide(s, p2, p, area, f);
        else
          e->renderMove(s, p, area, f);
      } else if (name == "zoom") {
        TObjectRef<TZoomEffect> e(new TZoomEffect(one.get(), nullptr));
        ASSERT_TRUE(e->setParam(count) && e->setParam(TFloatEffectParam(1000, static_cast<float>(arg1), true)));
        e->renderZoom(s, p, area, f);
      } else if (name == "stretch") {
        TObjectRef<TStretchEffect> e(new TStretchEffect(one.get(), nullptr));
        ASSERT_TRUE(e->setParam(count) && e->setParam(TEffectParam(5001, arg1)));
        e->renderStretch(s, p, area, f);
      } else if (name == "fade") {
        TObjectRef<TFadeEffect> e(new TFadeEffect(one.get(), nullptr));
        ASSERT_TRUE(e->setParam(count));
        e->renderFade(s, p, area, f);
      } else if (name == "cube") {
        TObjectRef<TCubeEffect> e(new TCubeEffect(one.get(), nullptr));
        // Cube and flip need the second container as their other face and must be reset before
        // rendering.
        ASSERT_TRUE(e->setParam(count) && e->setParam(TComponentEffectParam(6000, two.get())) &&
                    e->setParam(TEffectParam(6001, arg1)) && e->reset());
        e->renderCube(s, p2, p, area, f);
      } else if (name == "flip") {
        TObjectRef<TFlipEffect> e(new TFlipEffect(one.get(), nullptr));
        ASSERT_TRUE(e->setParam(count) && e->setParam(TComponentEffectParam(2000, two.get())) && e->reset());
        // Flip's two parameters are set only when the case gives them as nonzero.
        if (arg1) {
          ASSERT_TRUE(e->setParam(TEffectParam(2001, arg1)));
        }
        if (arg2) {
          ASSERT_TRUE(e->setParam(TEffectParam(2002, arg2)));
        }
        e->renderFlip(s, p2, p, area, f);
      } else {
        FAIL() << name;
      }
      EXPECT_EQ(screen, expected) << name << " " << arg1 << " " << arg2 << " frame " << f << " of " << frames
                                  << " at " << area.getX() << "," << area.getY();
      ++cases;
    }
  }
  // 4 × 20 × 11 = 880 effect lines are expected in all.
  EXPECT_EQ(cases, 4 * 20 * 11);
}

}  // namespace
