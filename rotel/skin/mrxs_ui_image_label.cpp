// The image label's skin delegate.
#include "mrxs_ui_image_label.h"

#include "boxed_values.h"
#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"

namespace {

// The side of the text block turned toward the image.
int facing(int side) {
  // Side codes 1 and 4 swap and 8 and 32 swap; any other code, combined ones included, comes back
  // unchanged.
  switch (side) {
    case 1: return 4;
    case 4: return 1;
    case 8: return 32;
    case 32: return 8;
    default: return side;
  }
}

// A background read from the record; a missing one leaves the field as it was.
void readInto(TResourceFileReader* reader, TObjectRef<TBackground>& field) {
  TObjectRef<TBackground> read(reader->readBackground());
  if (!read.isNull()) field = read.get();
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiImageLabel, MrxsUiLabel)

MrxsUiImageLabel::MrxsUiImageLabel() : m_gap(0, 10, 0, 0) {}

bool MrxsUiImageLabel::readSkin(TResourceFileReader* reader) {
  if (!MrxsUiLabel::readSkin(reader)) return false;
  // Record order after the label's: inner margin, image gap, then focused, focusable and disabled
  // backgrounds.
  m_inner = reader->readMargin();
  m_gap = reader->readMargin();
  readInto(reader, m_focused);
  readInto(reader, m_focusable);
  readInto(reader, m_disabled);
  return true;
}

void MrxsUiImageLabel::copyImageLabelFields(MrxsUiImageLabel* to) const {
  copyLabelFields(to);
  to->m_inner = m_inner;
  to->m_gap = m_gap;
  // The target's backgrounds refer to the same objects as this delegate's.
  to->m_focusable = m_focusable.get();
  to->m_focused = m_focused.get();
  to->m_disabled = m_disabled.get();
}

TComponentUi* MrxsUiImageLabel::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiImageLabel*>(target) : new MrxsUiImageLabel();
  if (!to) return nullptr;
  copyImageLabelFields(to);
  return to;
}

bool MrxsUiImageLabel::publishProperties() {
  // The label's own properties are published after these, and only its result is answered.
  setProperty(kInnerMargin, 5, &m_inner);
  setProperty(kDisabledBackground, 8, &m_disabled);
  setProperty(kFocusableBackground, 8, &m_focusable);
  setProperty(kFocusedBackground, 8, &m_focused);
  setProperty(kImageGap, 5, &m_gap);
  return MrxsUiLabel::publishProperties();
}

TBackground* MrxsUiImageLabel::getBackground(TComponent* c) {
  // A background set on the component itself overrides every skin state.
  if (TBackground* own = TComponentUi::getBackground(c)) return own;
  if (!c) return nullptr;
  // Pressed shows the focused background even on a disabled or unfocusable component.
  if (c->isPressed()) return m_focused.get();
  bool live = c->isEnabled() && c->isFocusable();
#ifdef ROTEL_STORE_BUILD
  // The store shows where the focus is even on a part it has disabled or made unfocusable.
  if (c->isFocused()) return TApplication::isTouchMode() ? m_focusable.get() : m_focused.get();
#else
  // Focused in touch mode shows only the focusable background.
  if (live && c->isFocused()) return TApplication::isTouchMode() ? m_focusable.get() : m_focused.get();
#endif
  if (live) return m_focusable.get();
  // Disabled or unfocusable and not focused: the disabled background, which may be null.
  return m_disabled.get();
}

bool MrxsUiImageLabel::layout(TComponent* component) {
  auto* label = dynamic_cast<TImageLabel*>(component);
  if (!label) return MrxsUiLabel::layout(component);
  bool multi = label->isMultiline();
  label->setLineHeight(lineHeight(), false);
  label->setLineGap(lineGap(), false);
  TRectangle content = label->getBounds();
  // The content area is the label's bounds less the inner margin.
  content.shrink(m_inner);
  TTextModel* model = label->getTextModel();
  // Without a text model only the line height and gap are applied.
  if (!model) return true;
  if (font()) model->setFont(font());
  applyLayoutFont(label, model);
  model->setLineHeight(lineHeight());
  TImage* image = label->getCurrentImage();
  if (!image) {
    model->setBounds(content);
    computeCutText(label, content);
  } else {
    int code = label->getTextPosition();
    // The text position packs the side into the hundreds and the placement along that side below:
    // 412 gives side 4, along 12.
    int side = code / 100, along = code % 100;
    TRectangle ib = label->getImageBounds();
    TRectangle img(0, 0, ib.getWidth(), ib.getHeight());
    TRectangle gimg = img;
    gimg.grow(m_gap);
    TRectangle text(0, 0, 0, 0);
    if (multi) {
      int tw = content.getWidth();
      // Multiline text takes the content width less the image and the gap on the image's side; its
      // height is what the model needs at that width.
      if (side == 1) tw -= img.getWidth() + m_gap.left;
      if (side == 4) tw -= img.getWidth() + m_gap.right;
      text = TRectangle(0, 0, tw, content.getHeight() - img.getHeight());
      model->setBounds(text);
      model->setMultiline(true);
      text.setHeight(model->getTextHeight());
    } else {
      int tw = model->getLineWidth(0);
      if (label->isEllipsisEnabled() && gimg.getWidth() + tw > content.getWidth()) {
        tw = content.getWidth() - gimg.getWidth();
        if (side == 1) tw -= m_gap.right;
        if (side == 4) tw -= m_gap.left;
      }
      text = TRectangle(0, 0, tw, label->getLineHeight());
    }
    // The text rectangle is placed beside the image grown by its gap.
    gimg.placeBeside(text, side, along);
    TRectangle block = img;
    block.unionWith(text);
    if (label->isAutoSize()) {
      TRectangle r = block;
      r.grow(m_inner);
      int maxHeight = label->getMaximumBounds().getHeight();
      // Auto size grows the block by the inner margin and keeps its height between the minimum and
      // maximum bounds; the label keeps its location.
      if (r.getHeight() > maxHeight) {
        r.setHeight(maxHeight);
      } else {
        r.setHeight(std::max(r.getHeight(), label->getMinimumBounds().getHeight()));
      }
      r.moveTo(label->getBounds().getLocation());
      label->setBounds(r);
      content = r;
      content.shrink(m_inner);
    }
    TRectangle placed = block;
    // The block is aligned inside the content, then image and text move by the same shift, so
    // their arrangement stays.
    content.align(placed, label->getAlignment());
    CJepPoint shift(placed.getX() - block.getX(), placed.getY() - block.getY());
    img.move(shift);
    text.move(shift);
    model->setBounds(text);
    // The image offset is kept relative to the content's corner, which paint adds back.
    label->setImageOffset(CJepPoint(img.getX() - content.getX(), img.getY() - content.getY()));
    computeCutText(label, text);
    // Multiline text is aligned toward the image by facing(); the along part is kept.
    if (multi) model->setAlignment(static_cast<uint32_t>(facing(side) | along));
  }
  // The scroll is reset and restarted if needed after every layout.
  label->resetScroll();
  label->startScrollIfNeeded();
  label->putText("scrollPane.outlineMargin", TString("applied"));
  return true;
}

bool MrxsUiImageLabel::paint(TComponent* component, CJepGraphics* g) {
  auto* label = dynamic_cast<TImageLabel*>(component);
  if (!label) return MrxsUiLabel::paint(component, g);
  if (!g) return true;
  TImage* image = label->getCurrentImage();
  // A move sets the text's rectangle to the whole label (TLabel::setBounds) without a new layout when the size
  // stays: the text would lie under the image. Beside an image the layout never gives the text the whole label,
  // so that rectangle means the text must be placed again.
  TTextModel* placed = label->getTextModel();
  if (image && placed && placed->getBounds() == label->getBounds()) layout(label);
  TRectangle old = g->getClip(), area;
  // A label outside the clip draws nothing and still answers true.
  if (!area.intersection(label->getBounds(), old)) return true;
  g->setClip(area);
  paintBackground(label, g);
  TRectangle content = label->getBounds();
  content.shrink(m_inner);
  if (image) {
    if (label->isImageStretched()) {
      // A stretched image is drawn over the whole content area.
      g->drawImage(content.getLocation(), image, TRectangle(0, 0, content.getWidth(), content.getHeight()), 0, true);
    } else {
      CJepPoint at = content.getLocation();
      CJepPoint offset = label->getImageOffset();
      g->drawImage(CJepPoint(at.x + offset.x, at.y + offset.y), image, label->getImageBounds(), 0, false);
    }
  }
  TTextModel* model = label->getTextModel();
  TRectangle textArea;
  // Text is clipped to where its model's rectangle meets the painted area; if they don't meet, the
  // clip stays the label's area.
  if (model && textArea.intersection(model->getBounds(), area)) g->setClip(textArea);
  MrxsUiLabel::paint(label, g);
  // The caller's clip is restored after the text.
  g->setClip(old);
  return true;
}
