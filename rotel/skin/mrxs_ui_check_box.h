// The check box's and the radio button's delegates in the default skin: image labels whose box image comes from
// three strips (normal, focused, disabled) chosen by the widget's state, each strip holding the unchecked look in
// its left half and the checked look in its right half.
#pragma once
#include "mrxs_ui_image_label.h"
#include "t_image.h"
#include "t_label.h"

// What the two delegates share; they differ only in the state they read and their property ids.
class MrxsUiToggleBox : public MrxsUiImageLabel {
 public:
  enum { NORMAL, FOCUSED, DISABLED, STRIPS };

  // Draws nothing, and answers false, when the component lies outside the clip.
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  // 0 inside the component, 1 outside.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  bool publishProperties() override;

  TImage* strip(int which) const { return m_strips[which].get(); }

 protected:
  // The widget's checked (selected) state.
  virtual bool isOn(TComponent* component) const = 0;
  // The first of the three strip property ids.
  virtual int firstProperty() const = 0;
  void copyToggleFields(MrxsUiToggleBox* to) const;

 private:
  // The label's two state images from the widget's state, then the frame of the strip its state shows.
  void dress(TImageLabel* label, bool forLayout);
  TObjectRef<TImage> m_strips[STRIPS];
};

class MrxsUiCheckBox : public MrxsUiToggleBox {
  JEP_DECLARE_CLASS()

 public:
  enum { kNormalStrip = 27000, kFocusedStrip = 27001, kDisabledStrip = 27002 };
  TComponentUi* clone(TComponentUi* target) override;

 protected:
  bool isOn(TComponent* component) const override;
  int firstProperty() const override { return kNormalStrip; }
};

class MrxsUiRadioButton : public MrxsUiToggleBox {
  JEP_DECLARE_CLASS()

 public:
  enum { kNormalStrip = 28000, kFocusedStrip = 28001, kDisabledStrip = 28002 };
  TComponentUi* clone(TComponentUi* target) override;

 protected:
  bool isOn(TComponent* component) const override;
  int firstProperty() const override { return kNormalStrip; }
};
