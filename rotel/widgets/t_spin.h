// The spin: a one-line selector that shows one text of an ordered list between a left and a right arrow and
// steps through the list on LEFT and RIGHT or on a touch of an arrow. It is an image label whose label text is the
// shown item; its skin delegate draws the arrows, narrows the text area by them and answers which arrow a touch
// hit.
#pragma once
#include <cstdint>

#include "t_class.h"
#include "t_label.h"

class TSpin : public TImageLabel {
 public:
  // Component events of the spin.
  enum {
    EV_STEPPED = 96,        // a step changed the selection; the new index
    EV_ARROW_RELEASED = 97, // a held arrow was let go; the selected index
    EV_STEP_PREVIOUS = 98,  // a step back was asked for; 0
    EV_STEP_NEXT = 99,      // a step on was asked for; 0
  };
  // The zones the spin's skin answers for a touch point.
  enum { ZONE_BODY = 0, ZONE_OUTSIDE = 1, ZONE_LEFT_ARROW = 2, ZONE_RIGHT_ARROW = 3 };

  TSpin();
  ~TSpin() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  virtual int getItemCount();
  // "" outside 0..count-1.
  virtual TString getItem(int index);
  // Replaces the stored text only: the shown text stays until the item is selected again.
  virtual bool setItem(int index, const TString& text);
  // -1 when the list is empty.
  virtual int getSelectedIndex();
  // Selects and shows the item; false (nothing changed) outside 0..count-1. Raises no event.
  virtual bool setSelectedIndex(int index);
  virtual bool addItem(const TString& text);
  // 0..count (count appends). The selected item stays selected; the first item of an empty list is selected.
  virtual bool insertItem(int index, const TString& text);
  // The selection follows its item, or moves to the item that takes the removed one's place (the previous one
  // when the last was removed).
  virtual bool removeItem(int index);
  virtual void removeAll();
  virtual bool isLeftArrowPressed();
  virtual bool isRightArrowPressed();
  // Raises event 97 with the selected index.
  virtual bool fireItemSelected();

  // Stepping past either end wraps around.
  bool isTraversable() const;
  void setTraversable(bool on);

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  // Losing focus lets a held arrow go without event 97.
  void setFocused(bool focused, const TEvent* cause = nullptr) override;

 private:
  struct Record;
  Record* m_srecord;
  // One step back or on: the request event, the new selection with event 96 and a repaint; false (after the
  // request event, without repaint) at an end that does not wrap.
  bool stepPrevious();
  bool stepNext();
  bool stepTo(int requestEvent, int next);
  void markArrows(bool left, bool right);
};
