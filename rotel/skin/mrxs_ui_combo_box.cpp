// The combo box's skin delegate.
#include "mrxs_ui_combo_box.h"

#include "jep_graphics.h"
#include "mrxs_ui_list.h"
#include "mrxs_ui_text_field.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_text_field.h"

namespace {

// A background the field skin publishes, or null.
TObjectRef<TBackground> fieldBackground(TComponentUi* skin, int id) {
  TObjectRef<IObject> value;
  // A property the skin does not answer, or one holding something other than a background, gives a
  // null reference.
  if (!skin->getPropertyValue(id, &value)) return TObjectRef<TBackground>();
  return TObjectRef<TBackground>(dynamic_cast<TBackground*>(value.get()));
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiComboBox, TComponentUi)

MrxsUiComboBox::MrxsUiComboBox() : m_fieldSkin(new MrxsUiTextField()), m_listSkin(new MrxsUiList()) {}
MrxsUiComboBox::~MrxsUiComboBox() = default;

// The cast gives null when the owned reference holds another kind of delegate, as after the
// kFieldSkin or kListSkin property was set to one.
MrxsUiTextField* MrxsUiComboBox::fieldSkin() const { return dynamic_cast<MrxsUiTextField*>(m_fieldSkin.get()); }
MrxsUiList* MrxsUiComboBox::listSkin() const { return dynamic_cast<MrxsUiList*>(m_listSkin.get()); }

bool MrxsUiComboBox::readSkin(TResourceFileReader* reader) {
  // Each arrow picture is kept only when the record names one.
  for (TObjectRef<TImage>* image : {&m_arrow, &m_activeArrow}) {
    TObjectRef<TImage> read(reader->readImageRef());
    if (!read.isNull()) *image = read.get();
  }
  m_dropHeight = reader->readInt16();
  MrxsUiTextField* field = fieldSkin();
  // A missing or failing field skin stops reading before the list skin's part of the record.
  if (!field || !field->readSkin(reader)) return false;
  MrxsUiList* list = listSkin();
  return list && list->readSkin(reader);
}

TComponentUi* MrxsUiComboBox::clone(TComponentUi* target) {
  // A target of another delegate class answers null; no target makes a new combo box delegate.
  auto* to = target ? dynamic_cast<MrxsUiComboBox*>(target) : new MrxsUiComboBox();
  if (!to) return nullptr;
  // The arrow images are shared with the target.
  to->m_arrow = m_arrow.get();
  to->m_activeArrow = m_activeArrow.get();
  to->m_dropHeight = m_dropHeight;
  // The owned skins are copied into the target's own: one box's look never changes another's.
  if (fieldSkin() && to->fieldSkin()) fieldSkin()->clone(to->fieldSkin());
  if (listSkin() && to->listSkin()) listSkin()->clone(to->listSkin());
  return to;
}

bool MrxsUiComboBox::publishProperties() {
  // The answer is the list skin property's result alone.
  setProperty(kArrow, 10, &m_arrow);
  setProperty(kActiveArrow, 10, &m_activeArrow);
  setProperty(kDropHeight, 3, &m_dropHeight);
  setProperty(kFieldSkin, 9, &m_fieldSkin);
  return setProperty(kListSkin, 9, &m_listSkin);
}

bool MrxsUiComboBox::refresh(TComponent* component) {
  auto* box = dynamic_cast<TComboBox*>(component);
  // Without either owned skin nothing is passed on.
  if (!box || m_fieldSkin.isNull() || m_listSkin.isNull()) return false;
  if (box->getEditField()) m_fieldSkin->refresh(box->getEditField());
  if (box->getList()) m_listSkin->refresh(box->getList());
  // Answers false even after passing the refresh on.
  return false;
}

bool MrxsUiComboBox::layout(TComponent* component) {
  auto* box = dynamic_cast<TComboBox*>(component);
  TTextField* edit = box ? box->getEditField() : nullptr;
  TList* list = box ? box->getList() : nullptr;
  // A box missing its field or list is left as it is and still counts as laid out.
  if (!edit || !list) return true;
  // The owned skins go on the children before the arrow check, so they apply even when the skin
  // has no arrow image.
  edit->setComponentUi(m_fieldSkin.get(), true);
  list->setComponentUi(m_listSkin.get(), true);
  // Without an arrow image there is no width for the arrow column, so the children keep their
  // bounds and false is answered.
  if (m_arrow.isNull()) return false;
  int aw = m_arrow->getWidth();
  TRectangle b = box->getBounds();
  int w = b.getWidth(), h = b.getHeight();
  int d = 0;
  if (box->isOpen()) {
    // The box's own drop height wins when it is at least 1, otherwise the skin's: an open 120x100
    // box with drop height 60 puts the list at (0,40,120,60).
    d = box->getDropHeight() < 1 ? m_dropHeight : box->getDropHeight();
    list->setBounds(0, h - d, w, d);
    list->setLayoutNeeded(true);
  }
  // With an arrow 16 wide that example gives the field (0,0,104,40); closed, d stays 0 and the
  // field takes the full height.
  edit->setBounds(0, 0, w - aw, h - d);
  if (TImageLabel* arrow = box->getArrow()) {
    // With an active arrow the two looks get separate images; without one the normal arrow is set
    // only as the focused look.
    if (!m_activeArrow.isNull()) {
      arrow->setImage(m_arrow.get(), false, false);
      arrow->setImage(m_activeArrow.get(), true, false);
    } else {
      arrow->setImage(m_arrow.get(), true, false);
    }
    // In the example the arrow takes (104,0,16,40), beside the field.
    arrow->setBounds(w - aw, 0, aw, h - d);
  }
  return true;
}

bool MrxsUiComboBox::paint(TComponent* component, CJepGraphics* g) {
  auto* box = dynamic_cast<TComboBox*>(component);
  TObjectRef<TTextField> edit(box ? box->getEditField() : nullptr);
  TObjectRef<TList> list(box ? box->getList() : nullptr);
  TObjectRef<TImageLabel> arrow(box ? box->getArrow() : nullptr);
  if (!g || edit.isNull() || list.isNull() || arrow.isNull()) return false;
  TRectangle b = box->getBounds();
  TRectangle savedClip = g->getClip();
  // Children are painted in box coordinates: the origin moves to the box's corner and the clip is
  // cut to the box's own rectangle.
  g->translate(CJepPoint(b.getX(), b.getY()));
  TRectangle clip;
  if (!clip.intersection(g->getClip(), TRectangle(0, 0, b.getWidth(), b.getHeight()))) {
    // Every exit undoes the translation and restores the caller's clip.
    g->translate(CJepPoint(-b.getX(), -b.getY()));
    g->setClip(savedClip);
    return false;
  }
  g->setClip(clip);
  // In key mode focus is handed out from the box: the field and arrow while closed, the list while
  // open.
  bool keyMode = !TApplication::isTouchMode();
  if (keyMode) {
    bool focused = box->isFocused();
    bool open = box->isOpen();
    edit->setFocused(focused && !open, nullptr);
    arrow->setFocused(focused && !open, nullptr);
    list->setFocused(focused && open, nullptr);
  }
  // Active means focused in key mode and pressed in touch mode.
  bool active = keyMode ? (arrow->isFocused() || edit->isFocused()) : (arrow->isPressed() || edit->isPressed());
  arrow->setImage(active && !m_activeArrow.isNull() ? m_activeArrow.get() : m_arrow.get(), false, false);
  TComponentUi* field = m_fieldSkin.get();
  TColor savedText;
  // The field skin's plain text colour is saved so the pressed colour swapped in below can be
  // undone after painting.
  bool haveText = field && field->getPropertyValue(MrxsUiTextField::kColours, &savedText);
  if (field) {
    TObjectRef<TBackground> look;
    // The focused background is used only when active and published; otherwise the normal one.
    if (active) look = fieldBackground(field, MrxsUiTextField::kFocusedBackground);
    if (look.isNull()) look = fieldBackground(field, MrxsUiTextField::kNormalBackground);
    edit->setBackground(look.get(), TComponent::BG_FOCUSABLE);
    TColor pressedText;
    // The pressed field's text colour stands in for the plain one during this paint only.
    if (haveText && !keyMode && edit->isPressed() &&
        field->getPropertyValue(MrxsUiTextField::kColours + 2, &pressedText))
      field->assignProperty(MrxsUiTextField::kColours, &pressedText);
  }
  // Painted in this order, so the arrow is drawn last; hidden children and ones outside the clip
  // are skipped.
  TComponent* children[] = {edit.get(), list.get(), arrow.get()};
  for (TComponent* child : children) {
    TRectangle meet;
    if (child->isVisible() && meet.intersection(clip, child->getBounds())) child->paint(g);
  }
  // The clip is set back to the box's before the translation is undone and the caller's clip
  // restored.
  g->setClip(clip);
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  g->setClip(savedClip);
  // The saved colour is put back whether or not it was swapped.
  if (haveText) field->assignProperty(MrxsUiTextField::kColours, &savedText);
  return true;
}
