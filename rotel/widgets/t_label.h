// The text widgets: the label (its text in a text model, alignment, single or wrapped lines, explicit or skin-given
// line height and gap, the cut form of an over-long text, auto-size and a horizontal ticker), the image label
// (normal and focused images, stretch, text position) and the push button. They hold their state for their UI
// delegate, which lays them out and paints them.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "t_class.h"
#include "t_component.h"
#include "t_image.h"
#include "t_text_model.h"
#include "t_timer.h"

class TLabel : public TComponent, public ITimer {
 public:
  TLabel();
  explicit TLabel(const TString& text);
  ~TLabel() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // Ticker states.
  enum { SCROLL_IDLE = 0, SCROLL_WAITING = 1, SCROLL_RUNNING = 2 };
  // The component event fired when the ticker completes a pass.
  static constexpr int kTickerPassEvent = 32;
  // The delegate property that gives the ticker's step in pixels.
  static constexpr int kScrollStepProperty = 10000;  // 10008 in the store's build

  // Sets the text when it differs and marks the label for layout and its size for recalculation. The cut form of
  // the earlier text goes with it.
  virtual void setText(const TString& text);
  TString getText() const;
  // The text model, made on first use with the label's alignment; null when memory is short.
  virtual TTextModel* getTextModel();
  void setTextBounds(const TRectangle& r);
  TRectangle getTextBounds();
  void setBounds(int x, int y, int width, int height) override;
  void setBounds(const TRectangle& r) override;
  // Stores the 6 alignment bits (1 left, 2 centre, 4 right, 8 top, 16 middle, 32 bottom) and gives them to the model.
  void setAlignment(int flags);
  int getAlignment() const;
  void setMultiline(bool on);
  bool isMultiline() const;
  int getLineCount();
  int getLineWidth(int line);
  // An explicit value always applies and wins over later implicit (skin) values.
  void setLineHeight(int height, bool isExplicit);
  int getLineHeight();
  void setLineGap(int gap, bool isExplicit);
  int getLineGap();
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
  int getScrollState() const;
  void setScrollState(int state);
  int getScrollOffset() const;
  void setScrollOffset(int offset);
  // Starts the ticker (waiting for the start delay) when the mode, the size and the focus or press call for it.
  void startScrollIfNeeded();
  // Back to idle at offset 0, the timer stopped.
  void resetScroll();
  virtual void startScrollStepTimer();
  void stopScrollTimer();
  // One ticker tick.
  void onTimer(void* parameter) override;

  void setPressed(bool pressed, bool notify) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  // Auto-size: fits the validated bounds to the text between the minimum and maximum bounds.
  bool validate() override;

 protected:
  // Arms the ticker timer for one firing unless it is armed already.
  virtual void armScrollTimer(int ms);
  void setLabelFlag(uint32_t bit, bool on);
  bool labelFlag(uint32_t bit) const;
  // Starts the ticker on gaining focus or press, stops it on losing them.
  void followFocusOrPress(bool was, bool now);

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
  TImageLabel(const TString& text, TImage* image);
  // The rectangle's x, y, width and height become the left, top, right and bottom margins.
  TImageLabel(const TString& text, const TRectangle& margins);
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
  // The image of the current look: the active look (pressed in touch mode, focused in key mode) shows the focused
  // image, else the normal one; either stands in for the other when it is missing. Null without images.
  TImage* getCurrentImage();
  // A 15-bit code: hundreds the side of the image the text stands on, the rest its alignment on the other axis.
  void setTextPosition(int code);
  int getTextPosition() const;
  TRectangle getImageBounds() const;
  void setImageBounds(const TRectangle& r);
  // Where the delegate placed the image, relative to the content area.
  CJepPoint getImageOffset() const;
  void setImageOffset(const CJepPoint& p);
  // The margins given at construction.
  TMargin getMargins() const;
  // Always animate: the focused image animates whatever the focus.
  void setAlwaysAnimate(bool on);
  bool isAlwaysAnimate() const;

  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  bool onAnimationFrame(TImage* image) override;
  // Auto-size: the delegate's layout sizes the label; true when the bounds changed.
  bool validate() override;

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
