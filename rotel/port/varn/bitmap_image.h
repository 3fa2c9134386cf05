// The port's image: a platform image (possibly of several frames), the toolkit's own "RAW" bitmap kept whole, or
// PNG data kept encoded until it is first drawn. Made by the four TImage::createImage.
#pragma once
#include "pixel_paths.h"
#include "platform_draw.h"
#include "t_image.h"

class TBitmapImage : public TImage {
 public:
  TBitmapImage();
  ~TBitmapImage() override;

  TDimension getSize() override { return m_size; }
  bool isAnimated() override { return m_animated; }
  int nextFrame(bool restart) override;
  void swap(TImage* other) override;
  CJepGraphics* getGraphics() override;
  intptr_t getNativeImage() override { return reinterpret_cast<intptr_t>(m_platform); }
  void setNativeImage(intptr_t handle) override;
  bool isValid() override { return hasPixels(); }
  bool hasPixels() const { return m_platform || m_raw; }

  bool isEncodedPng() const { return m_png != nullptr; }
  // Decodes held PNG data (scaled to the size when asked) and forgets it, whether decoding worked or not.
  void decodePng();
  bool isScaled() const { return m_scaled; }
  int getFrameCount() const { return m_frameCount; }
  int getCurrentFrame() const { return m_currentFrame; }

  // What the pixel paths draw: the platform image's pixels, or the raw block; false when there are none.
  bool pixelImage(TPixelImage* out) const;
  bool rawView(TRawView* out) const;

  // The classification of bytes; null when refused.
  static TBitmapImage* fromBytes(const unsigned char* data, int length, int width, int height);

 private:
  TIMG* m_platform;
  // The store's build keeps the context last made to draw into the image; the widget host's build leaves it empty.
  TObjectRef<CJepGraphics> m_graphics;
  uint8_t* m_raw;
  int m_rawSize;
  bool m_scaled;
  bool m_animated;
  int m_frameCount;
  int m_currentFrame;
  TDimension m_size;
  void* m_png;
  int m_pngLength;
};
