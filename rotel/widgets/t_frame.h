// Framed windows: a frame is a window with a title bar (a title text and a title image kept as the window's
// properties, shown by an image label the skin fills); a dialog is a frame that pops up dimmed over the window
// below it, may close itself after a delay and may carry one of the skin's title icons. The skin places and sizes
// both.
#pragma once
#include <cstdint>

#include "t_timer.h"
#include "t_window.h"

class TImage;
class TImageLabel;

class TFrame : public TWindow {
 public:
  TFrame();
  explicit TFrame(const TString& title);
  ~TFrame() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The title: property "frame.text"; the frame is laid out again.
  void setTitle(const TString& title);
  // Empty when the property is absent.
  TString getTitle();
  // The title image: property "frame.image" (null removes it); the frame is laid out again.
  void setTitleImage(TImage* image);
  TImage* getTitleImage();
  // Both make the title bar when it is missing.
  TContainer* getTitleBar();
  TImageLabel* getTitleLabel();
  // A new title bar and title label in place of the old ones, then the title.
  void resetTitleBar(const TString& title);

 private:
  struct Record;
  Record* m_frecord;
};

class TDialog : public TFrame, public ITimer {
 public:
  enum : uint32_t { DFLAG_POPUP = 1u << 0, DFLAG_AUTO_CLOSE = 1u << 1, DFLAG_CENTERED = 1u << 2,
                    DFLAG_AUTO_SIZE = 1u << 3 };

  // Dimming and centred; auto-close time 1500 ms; no icon (-2); no close on a touch outside.
  TDialog();
  explicit TDialog(const TString& title);
  ~TDialog() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  bool isDimming() override;
  void setDimming(bool on) override;
  // Stops the auto-close timer and lets go of the stack's touch capture.
  bool onRemoved() override;
  // Arms the auto-close timer when auto-close is on.
  bool onPushed(TWindowStack* stack) override;

  // The dialog's own sized-to-content setting (not the component's auto size); on also turns centring on.
  virtual void setAutoSize(bool on) override;
  // Pushes the dialog on the stack; the effect flag is for subclasses that animate their opening.
  virtual void open(TWindowStack* stack, bool withEffect);
  bool isAutoSize() override;

  // Stops the auto-close timer; pops the dialog when it is the top window of its stack, else leaves it there.
  void close();
  void setAutoClose(bool on);
  bool isAutoClose();
  // Times of 0 and below are ignored.
  void setAutoCloseTime(int milliseconds);
  int getAutoCloseTime();
  void setCentered(bool on);
  bool isCentered();
  // 0-4 select one of the skin's title icons; any other value none.
  void setIconType(int type);
  int getIconType();

  void onTimer(void* parameter) override;

 private:
  bool dflag(uint32_t bit) const;
  void setDflag(uint32_t bit, bool on);
  void stopTimer();

  struct Record;
  Record* m_drecord;
};
