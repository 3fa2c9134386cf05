// The page's title bars: the main title (an image label with its text and image centred and one touch button at
// its right end, placed and drawn by its skin delegate) and the sub-title (a container the page fills, with a
// background of the skin's). Neither handles keys beyond its base class.
#pragma once
#include "t_class.h"
#include "t_container.h"
#include "t_label.h"

class TTitle : public TImageLabel {
 public:
  // What the delegate's point test answers for the title button.
  enum { HIT_NO_BUTTON = -1, HIT_OFF_BUTTON = 0, HIT_BUTTON = 1 };
  // The component event of a release on the button while it was shown pressed.
  enum { EVENT_SELECTED = 32 };

  // Focusable from the start.
  TTitle();
  ~TTitle() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // The button is shown pressed from a press on it until the release or a touch off it.
  bool isButtonPressed() const;
  // Press on the button: pressed (9); release on it: selected (32) when it was shown pressed, then 9 again; any
  // touch off the button, or on a title whose skin has no button: released (10) and not taken.
  bool handleTouchEvent(TEvent* event) override;

 private:
  bool m_buttonPressed = false;
};

class TSubTitle : public TContainer {
 public:
  TSubTitle();
  ~TSubTitle() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
};
