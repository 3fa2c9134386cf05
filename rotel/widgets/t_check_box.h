// The two toggle widgets: the check box, which flips between checked and unchecked, and the radio button, which
// the user only ever selects and which then deselects the other radio buttons of its group. Both are image labels
// (the box image beside the text) with a trigger key, touch toggling and a soft-key label that names the action
// while the widget has focus. There is no group object: a widget's group is the children of its parent whose
// class is its own.
#pragma once
#include <cstdint>

#include "t_class.h"
#include "t_event.h"
#include "t_label.h"

class TCheckBox : public TImageLabel, public ITouchEventHook {
 public:
  // Component events of the toggles (parameter 0).
  enum { EV_CHECKED = 96, EV_UNCHECKED = 97 };
  // Trigger key modes; the mode is also the soft-key position of the label (0 left, 1 centre, others right).
  enum { TRIGGER_SOFT1 = 0, TRIGGER_SELECT = 1, TRIGGER_SOFT2 = 2 };

  TCheckBox();
  explicit TCheckBox(const TString& text);
  // The rectangle's x, y, width and height become the image label's margins.
  TCheckBox(const TString& text, TRectangle margins);
  ~TCheckBox() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  virtual bool isChecked();
  // Stores the state and repaints; fires nothing and leaves the soft key alone.
  virtual bool setChecked(bool checked);
  // This box checked, or (with a parent) any other box of its group.
  virtual bool isGroupChecked();
  // Writes the states of the group into out: packed, one byte per group member in child order; unpacked, one
  // byte per child of the parent at the child's index (0 for children of other classes). No more than capacity
  // bytes are written. False without a parent.
  virtual bool getGroupStates(uint8_t* out, int capacity, bool packed);
  // The trigger mode, the soft-key texts and the components shown on the soft key instead of them (held).
  virtual void setSoftkeyInfo(int mode, const TString& checkedText, const TString& uncheckedText,
                              TComponent* checkedComponent, TComponent* uncheckedComponent);
  virtual bool isSoftkeyEnabled();
  virtual void setSoftkeyEnabled(bool on);
  virtual bool isPressMarked();
  // Every box of the group (this one included) unchecked, its touch marks cleared and its touch hook removed.
  virtual void resetGroup();

  int getTriggerMode() const;
  TString getSoftkeyText(bool checked) const;
  TComponent* getSoftkeyComponent(bool checked) const;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  void onTouchEvent(const TEvent& event) override;

 private:
  struct Record;
  Record* m_crecord;
  // Flips the state and fires 97 or 96 in the given event object (a new one when null).
  void toggle(TEvent* reuse);
  void updateSoftkey();
  void clearPressedLook();
};

class TRadioButton : public TImageLabel, public ITouchEventHook {
 public:
  enum { EV_SELECTED = 96 };

  TRadioButton();
  explicit TRadioButton(const TString& text);
  TRadioButton(const TString& text, TRectangle margins);
  ~TRadioButton() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The child index of the group's selected button; -1 when none is selected or without a parent.
  virtual int getSelectedIndex();
  // Selecting deselects the group's selected button and fires event 96 (with a parent); deselecting fires
  // nothing. Always true.
  virtual bool setSelected(bool selected);
  virtual bool isSelected();
  virtual void setSoftkeyInfo(int mode, const TString& text, TComponent* component);
  virtual bool isSoftkeyEnabled();
  virtual void setSoftkeyEnabled(bool on);
  virtual void clearGroupPressMark();
  virtual bool hasGroupPressMark();

  int getTriggerMode() const;
  TString getSoftkeyText() const;
  TComponent* getSoftkeyComponent() const;

  bool handleKeyEvent(TEvent* event) override;
  bool handleTouchEvent(TEvent* event) override;
  void setFocused(bool focused, const TEvent* cause = nullptr) override;
  void onTouchEvent(const TEvent& event) override;

 private:
  struct Record;
  Record* m_rrecord;
  void updateSoftkey();
};
