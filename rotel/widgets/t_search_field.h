// The search field: a single-line text field that, with a use type set, carries a submit button at its right end.
// SELECT (pressed and released) or a tap on the button raises the submit event instead of editing; the skin draws
// the button and answers -2 for a touch on its zone.
#pragma once
#include "t_class.h"
#include "t_text_field.h"

class TSearchField : public TTextField {
 public:
  // The component event of a submit.
  enum { EV_SUBMIT = 64 };
  // The skin's hit-test answer for the button zone (anything below -1 counts).
  enum { HIT_BUTTON = -2 };

  TSearchField();
  ~TSearchField() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;

  // 0 a plain text field; any other value enables the submit button (the skin draws it for 1 only).
  virtual void setUseType(int type);
  virtual int getUseType() const;
  virtual bool isSubmitPressed() const;

 private:
  void setSubmitPressed(bool pressed);

  bool m_submitPressed = false;
  int m_useType = 0;
};
