// The progress bar: an integer value inside an integer range, drawn by its skin delegate.
#pragma once
#include <cstdint>

#include "t_class.h"
#include "t_component.h"

class TProgressBar : public TComponent {
 public:
  // Maximum 100, minimum 0, value 0, range not set (the first bound set is taken unchecked).
  TProgressBar();
  // A maximum not above the minimum gives 100 and 0 with the range not set; the value is clamped into the range.
  TProgressBar(int maximum, int minimum, int value);
  ~TProgressBar() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  virtual int getMaximum();
  // Once the range is set, a maximum not above the minimum is refused; the value is kept inside.
  virtual bool setMaximum(int v);
  virtual int getMinimum();
  virtual bool setMinimum(int v);
  virtual int getValue();
  // A value outside the range is refused; a change repaints and fires component event 32.
  virtual bool setValue(int v);
  virtual void setOptionFlag(bool on);
  virtual bool getOptionFlag();

 private:
  struct Record;
  Record* m_precord;
};
