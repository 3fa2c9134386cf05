// The text widgets as far as the skin readers and the soft-key pane need them: the label (text, alignment, line
// and ellipsis options, ticker settings), the image label (normal and focused images, stretch, text position) and
// the push button. They hold their state for their UI delegate, which lays them out and paints them; the text
// model and the ticker's timer come with the full widgets.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "t_class.h"
#include "t_component.h"
#include "t_image.h"

class TLabel : public TComponent {
 public:
  TLabel();
  explicit TLabel(const TString& text);
  ~TLabel() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // Sets the text when it differs and marks the label for layout and its size for recalculation.
  virtual void setText(const TString& text);
  TString getText() const;
  // Stores the 6 alignment bits (1 left, 2 centre, 4 right, 8 top, 16 middle, 32 bottom).
  void setAlignment(int flags);
  int getAlignment() const;
  void setMultiline(bool on);
  bool isMultiline() const;
  // A change marks the label for layout.
  virtual void setEllipsisEnabled(bool on);
  bool isEllipsisEnabled() const;
  virtual void setEllipsisText(const TString& text);
  TString getEllipsisText() const;
  // Modes 0 and 1 mean 2 without and with the text entering from the right; 2-4 stand; others are kept in 4 bits.
  void setScrollMode(int mode);
  int getScrollMode() const;
  int getEffectiveScrollMode() const;
  void setScrollStartOutside(bool on);
  bool isScrollStartOutside() const;
  void setScrollInterval(int ms);
  int getScrollInterval() const;
  void setScrollDelay(int ms);
  int getScrollDelay() const;

 protected:
  void setLabelFlag(uint32_t bit, bool on);
  bool labelFlag(uint32_t bit) const;

 private:
  struct Record;
  Record* m_lrecord;
};

class TImageLabel : public TLabel {
 public:
  TImageLabel();
  explicit TImageLabel(const TString& text);
  // The image is the focused image, which also serves the normal look.
  explicit TImageLabel(TImage* image);
  ~TImageLabel() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // Stores the image for the focused look (or the normal look) with the stretch flag and takes its size into the
  // image bounds; null clears that image only.
  void setImage(TImage* image, bool focusedLook, bool stretch);
  TImage* getImage(bool focusedLook) const;
  bool isImageStretched() const;
  // A 15-bit code: hundreds the side of the image the text stands on, the rest its alignment on the other axis.
  void setTextPosition(int code);
  int getTextPosition() const;
  TRectangle getImageBounds() const;

 private:
  struct Record;
  Record* m_irecord;
};

// The push button: an image label with its text centred both ways.
class TButton : public TImageLabel {
 public:
  TButton();
  explicit TButton(const TString& text);

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
};
