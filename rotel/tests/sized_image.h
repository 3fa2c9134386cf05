// An image of a fixed size that draws nothing, for tests that need an image's measures only.
#pragma once
#include "t_image.h"

class SizedImage : public TImage {
 public:
  SizedImage(int width, int height) : m_size(width, height) {}
  TDimension getSize() override { return m_size; }

 private:
  TDimension m_size;
};
