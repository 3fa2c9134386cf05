// The message box: a dialog asking one question in one of twelve shapes (a message, OK/Cancel, Yes/No, delete,
// progress, working animation, with a check box, with a four-digit PIN), answered by a button, a key or a touch.
// It records which button closed it and tells its owner by component events when it is open (161) and when it has
// left its window stack (160, with the result as parameter).
#pragma once
#include <cstdint>

#include "animation_effect.h"
#include "t_container.h"
#include "t_frame.h"
#include "t_text_field.h"
#include "t_timer.h"

class TButton;
class TCheckBox;
class TImage;
class TImageLabel;
class TMessageBox;
class TProgressBar;

// A flip-book: shows one child at a time, the next one every interval while it runs.
class TMessageBoxAnimation : public TContainer, public ITimer {
 public:
  TMessageBoxAnimation();
  ~TMessageBoxAnimation() override;

  // False for a null image; otherwise a new hidden, unfocusable image label showing it becomes the last frame.
  bool addImage(TImage* image);
  void start();
  void stop();
  bool isRunning();
  int getFrameIndex() const { return m_frame; }

  bool paint(CJepGraphics* g) override;
  void onTimer(void* parameter) override;

 private:
  TObjectRef<TTimer> m_timer;
  int m_frame = 0;
  int m_interval = 100;
};

// The PIN field: digits only, shown masked, four at most; it closes its box once full when the box asks so.
class TMessageBoxPinField : public TTextField {
 public:
  explicit TMessageBoxPinField(TMessageBox* box);
  bool handleKeyEvent(TEvent* event) override;
  // The box lets go of the field (a new type, or its end): the field closes nothing afterwards.
  void forgetBox() { m_box = nullptr; }

 private:
  TMessageBox* m_box;
};

class TMessageBox : public TDialog {
 public:
  // Part indices of getPart and setPartText.
  enum { PART_MESSAGE = 1, PART_SUBTEXT = 2, PART_BUTTON1 = 3, PART_BUTTON2 = 4, PART_PROGRESS = 5,
         PART_ANIMATION = 6, PART_CHECKBOX = 7, PART_PIN = 8 };
  // Result codes.
  enum { RESULT_OK = 1, RESULT_CANCEL = 2, RESULT_YES = 3, RESULT_NO = 4, RESULT_DELETE = 5, RESULT_NONE = 6 };
  // Component events.
  enum { EV_CLOSED = 160, EV_OPENED = 161 };

  TMessageBox();
  explicit TMessageBox(int type);
  TMessageBox(int type, const TString& text, const TString& title);
  ~TMessageBox() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  bool onRemoved() override;
  bool onPushed(TWindowStack* stack) override;
  void open(TWindowStack* stack, bool withEffect) override;

  // Types outside 0-11 change nothing.
  void setType(int type);
  int getType();
  int getButtonCount();
  void setText(const TString& text);
  TString getText();
  void setTextAlignment(int flags);
  int getTextAlignment();
  void setSubText(const TString& text);
  TString getSubText();
  // Parts 1-4 and 7 take the text; true whenever the part exists.
  bool setPartText(int index, const TString& text);
  TString getPartText(int index);
  bool setCheckText(const char* text);
  bool isChecked();
  // The part when it exists and is a child of the content pane, else null.
  TComponent* getPart(int index);
  bool focusButton(int index);
  int getFocusedButton();
  int getResult();
  void setCloseOnComplete(bool on);
  bool isCloseOnComplete();

 private:
  struct Record;
  void init(int type);
  int partIndex(TComponent* c);
  // True when the part closes the box; a button part sets the result first.
  bool takeResultFrom(TComponent* c);
  bool closeByKey();
  void releaseButtons();
  void onOpened();

  Record* m_mrecord;
};
