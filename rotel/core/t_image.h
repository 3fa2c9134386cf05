// The toolkit's image: a picture with a size, drawn through a graphics context, and for pictures of several
// frames an animation driven by a toolkit timer that calls back an IAnimationCallback on every frame.
#pragma once
#include "geometry.h"
#include "object.h"
#include "object_ref.h"
#include "t_timer.h"

class CJepGraphics;
class TFile;
class TImage;

// Told of every frame of an animated image; true keeps the animation going.
class IAnimationCallback {
 public:
  virtual ~IAnimationCallback() = default;
  virtual bool onAnimationFrame(TImage* image) {
    (void)image;
    return false;
  }
  virtual bool brokerFunction(TString name, void* arg1, void* arg2, void* result);
};

class TImage : public TObject, public ITimer {
 public:
  TImage();
  ~TImage() override;
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  virtual int getWidth() { return getSize().width; }
  virtual int getHeight() { return getSize().height; }
  virtual TDimension getSize() { return TDimension(); }
  virtual bool isAnimated() { return false; }
  // Starts the frame animation with the callback: false when the image does not animate, when it runs already and
  // onlyIfStopped is set, or when the first frame cannot be had.
  virtual bool startAnimation(IAnimationCallback* callback, bool onlyIfStopped);
  // False when nothing was running.
  virtual bool stopAnimation();
  // restart: back to the first frame; else the next frame, wrapping. The delay before the following frame in
  // milliseconds, negative when the image cannot animate.
  virtual int nextFrame(bool restart) {
    (void)restart;
    return 0;
  }
  virtual void swap(TImage* other) { (void)other; }
  virtual CJepGraphics* getGraphics() { return nullptr; }
  virtual intptr_t getNativeImage() { return 0; }
  virtual void setNativeImage(intptr_t handle) { (void)handle; }
  virtual int reservedInt() { return 0; }
  virtual void reservedOne(intptr_t) {}
  virtual void reservedTwo(intptr_t) {}
  virtual TColor reservedColor() { return TColor(); }
  virtual bool isValid() { return false; }
  void onTimer(void* parameter) override;

  // The images the toolkit makes (the port provides them): from bytes, from an open file, from a file's virtual
  // path, and a white image of a size. A width or height of -1 asks for the picture's own. Null on any failure.
  static TImage* createImage(const unsigned char* data, int length, int width, int height);
  static TImage* createImage(TFile* file, int length, int width, int height);
  static TImage* createImage(const TString& path, int width, int height);
  static TImage* createImage(int width, int height);

  TTimer* getAnimationTimer() const { return m_timer.get(); }
  IAnimationCallback* getAnimationCallback() const { return m_callback; }

 protected:
  // What swap exchanges of the base: the animation timer holder and the callback.
  void swapAnimation(TImage* other);

 private:
  TObjectRef<TTimer> m_timer;
  IAnimationCallback* m_callback;
};
