// How the area behind a component is filled in one state: a colour with an alpha, an image drawn in nine
// regions, aligned or stretched, or both. Drawn by CJepGraphics::drawBackground.
#pragma once
#include "geometry.h"
#include "object.h"
#include "object_ref.h"
#include "t_image.h"

class TBackground : public TObject {
 public:
  // Types: 0 none, 1 colour, 2 image, 3 colour under the image, 4 painted by the skin itself.
  // Image modes: 0 nine regions, 1 aligned, 2 stretched.
  TBackground();
  // The defaults, with the image read from the file (its own size).
  explicit TBackground(const TString& path);
  ~TBackground() override;
  TBackground(const TBackground&) = delete;
  TBackground& operator=(const TBackground&) = delete;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  virtual int getType();
  virtual void setType(int type);
  virtual TColor getColor();
  virtual void setColor(TColor colour, int alpha);
  virtual void setColor(TColor colour);
  virtual uint8_t getAlpha();
  virtual void setAlpha(uint8_t alpha);
  virtual TImage* getImage();
  virtual TMargin getImageMargin();
  virtual void setImage(TImage* image, TMargin margin);
  virtual int getImageMode();
  virtual void setImageMode(int mode);
  virtual bool isCenterFilled();
  virtual void setCenterFilled(bool filled);
  virtual int getAlignment();
  virtual void setAlignment(int alignment);

 private:
  struct Record;
  Record* m_record;
};
