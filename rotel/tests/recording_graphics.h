// A graphics context for tests that draws nothing and records the strings drawn with their colour and position.
#pragma once
#include <string>
#include <vector>

#include "jep_graphics.h"

// Draws nothing; only drawString leaves a trace, one Drawn per call, carrying the colour set at
// that moment.
class RecordingGraphics : public CJepGraphics {
 public:
  struct Drawn {
    int x, y;
    uint32_t colour;
    std::string text;
  };
  void setColor(TColor c) override { m_colour = c; }
  TColor getColor() override { return m_colour; }
  void setFont(TFont* f) override { font = f; }
  TRectangle getClip() override { return clip; }
  void setClip(const TRectangle& r) override { clip = r; }
  void drawImageRegion(const CJepPoint&, TImage*, const TRectangle&, int, bool) override {}
  void drawComponentBackground(TBackground*, const TRectangle&, IBackgroundAnimationTarget*) override {}
  // Exactly length bytes are taken, so the text needs no terminator and may hold zeros.
  void drawString(const CJepPoint& at, const char* text, int length) override {
    drawn.push_back({at.x, at.y, m_colour.getValue(), std::string(text, static_cast<size_t>(length))});
  }

  std::vector<Drawn> drawn;
  TFont* font = nullptr;
  // The clip starts as a 1000 x 1000 area at the origin; setClip replaces it and getClip returns
  // it.
  TRectangle clip = TRectangle(0, 0, 1000, 1000);

 private:
  TColor m_colour;
};
