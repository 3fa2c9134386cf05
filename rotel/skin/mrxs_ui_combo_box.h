// The combo box's delegate in the default skin. It owns a text-field skin for the box's edit field and a list skin
// for its drop-down list, both read inline from its record, and the arrow pictures; it places the field and the
// arrow in the top row and the list below them while open, and paints the three itself so that the focus and
// pressed looks follow the box as a whole.
#pragma once
#include "mrxs_ui.h"
#include "t_image.h"

class MrxsUiList;
class MrxsUiTextField;

class MrxsUiComboBox : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kDropHeight = 52000, kArrow = 52001, kActiveArrow = 52002, kFieldSkin = 52003, kListSkin = 52004 };

  MrxsUiComboBox();
  ~MrxsUiComboBox() override;

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // Passed on to the field skin for the edit field and the list skin for the list.
  bool refresh(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  // The owned skins; null when the property was given something else.
  MrxsUiTextField* fieldSkin() const;
  MrxsUiList* listSkin() const;

 private:
  TObjectRef<TComponentUi> m_fieldSkin;
  TObjectRef<TComponentUi> m_listSkin;
  TObjectRef<TImage> m_arrow;
  TObjectRef<TImage> m_activeArrow;
  int m_dropHeight = 0;
};
