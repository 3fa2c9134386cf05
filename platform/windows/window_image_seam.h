// The image calls of the windows' loading animation, kept behind one table:
// the platform's image family (TIMG_), or another table put in by a test.
#pragma once
#include <cstdint>

#include "varn_graphics.h"

namespace varn {

struct AnimationImages {
  void* (*createFromFile)(const char* path);
  void (*destroy)(void* image);
  int (*decodeNext)(void* image);
  int (*width)(void* image);
  int (*height)(void* image);
  int (*delay)(void* image);
  void (*draw)(TFB* fb, int x, int y, int width, int height, void* image, int srcX, int srcY, TGC* gc);
};

// The table in use.
const AnimationImages* animationImages();
// Puts another table in place (tests); null goes back to the image family.
void setAnimationImages(const AnimationImages* images);

}  // namespace varn
