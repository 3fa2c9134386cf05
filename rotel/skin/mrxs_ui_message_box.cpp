// The message box's skin delegate.
#include "mrxs_ui_message_box.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_text_model.h"

JEP_IMPLEMENT_CLASS(MrxsUiMessageBox, MrxsUiDialog)

MrxsUiMessageBox::MrxsUiMessageBox() : m_checkBoxSkin(new MrxsUiCheckBox()), m_buttonSkin(new MrxsUiButton()) {
  // The message colour starts white until readSkin replaces it.
  m_message.colour = TColor(0x00FFFFFFu);
}

// ---- layout ------------------------------------------------------------------------------------------------------

TRectangle MrxsUiMessageBox::measure(TComponent* part, const TextLook& look, int width) {
  // A part that is not a label is given an empty size and left unplaced.
  auto* label = dynamic_cast<TLabel*>(part);
  if (!label) return TRectangle(0, 0, 0, 0);
  TComponentUi* ui = label->getComponentUi();
  // The delegate returned by getUnshared(false) receives the look's font (only when set), line
  // height, gap and disabled colour, and is put back on the label.
  TObjectRef<TComponentUi> own(ui ? ui->getUnshared(false) : nullptr);
  if (!own.isNull()) {
    if (!look.font.isNull()) own->assignProperty(MrxsUiLabel::kFont, look.font.get());
    own->assignProperty(MrxsUiLabel::kLineHeight, &look.lineHeight);
    own->assignProperty(MrxsUiLabel::kLineGap, &look.lineGap);
    own->assignProperty(MrxsUiLabel::kDisabledColour, &look.colour);
    label->setComponentUi(own.get(), true);
  }
  int h = 0;
  if (TTextModel* model = label->getTextModel()) {
    model->setLineGap(look.lineGap);
    model->setLineHeight(look.lineHeight);
    if (!look.font.isNull()) model->setFont(look.font.get());
    // The text model is laid out at the body width (the height of 10 is arbitrary); its text
    // height then sizes the label.
    model->setBounds(TRectangle(0, 0, width, 10));
    h = model->getTextHeight();
  }
  // The label gets the full width at the origin. Layout moves or stretches it afterwards.
  TRectangle r(0, 0, width, h);
  label->setBounds(r);
  return r;
}

TRectangle MrxsUiMessageBox::measureMessage(TMessageBox* box, const TRectangle& k) {
  return measure(box->getPart(TMessageBox::PART_MESSAGE), m_message, k.getWidth());
}

TRectangle MrxsUiMessageBox::measureSubText(TMessageBox* box, const TRectangle& k) {
  TComponent* part = box->getPart(TMessageBox::PART_SUBTEXT);
  // Without the part or any sub-text, an empty rectangle comes back and the sub-text is not
  // placed.
  if (!part || box->getSubText().length() == 0) return TRectangle(0, 0, 0, 0);
  return measure(part, m_subText, k.getWidth());
}

TRectangle MrxsUiMessageBox::placeIndicator(TMessageBox* box, const TRectangle& k) {
  int type = box->getType();
  // Only type 5 (progress part) and type 6 (animation part) have an indicator.
  if (type != 5 && type != 6) return TRectangle(0, 0, 0, 0);
  TComponent* part = box->getPart(type == 5 ? TMessageBox::PART_PROGRESS : TMessageBox::PART_ANIMATION);
  if (type == 6) {
    // Filled once: later layouts leave the frames alone.
    auto* animation = dynamic_cast<TMessageBoxAnimation*>(part);
    // Frames are added once, hidden and not focusable, one per skin image. A box with frames
    // already keeps them.
    if (animation && animation->getComponentCount() == 0) {
      for (const TObjectRef<TImage>& image : m_animation) {
        TObjectRef<TImageLabel> frame(new TImageLabel());
        if (frame.isNull()) break;
        frame->setImage(image.get(), true, false);
        frame->setVisible(false);
        frame->setFocusable(false);
        animation->add(frame.get());
      }
    }
  }
  // Centred horizontally in the body. The y set here is replaced by layout, which puts the
  // indicator under the message.
  TRectangle r((k.getWidth() - m_indicatorWidth) / 2, m_indicatorGap, m_indicatorWidth, m_indicatorHeight);
  if (part) part->setBounds(r);
  return r;
}

void MrxsUiMessageBox::placePasswordField(TMessageBox* box, const TRectangle& r) {
  int type = box->getType();
  TComponent* pin = box->getPart(TMessageBox::PART_PIN);
  if (type < 9 || !pin) return;
  // Type 9 has no buttons, so its field sits just above the bottom gap. Later types also leave
  // room for the button row. For example, height 200, pin 30, gap 10 and buttons 40 give y 120.
  int y = r.getHeight() - m_pinHeight - m_pinGap - (type == 9 ? 0 : m_buttonHeight);
  pin->setBounds((r.getWidth() - m_pinWidth) / 2, y, m_pinWidth, m_pinHeight);
}

void MrxsUiMessageBox::placeButtons(TMessageBox* box, const TRectangle& r) {
  int n = box->getButtonCount();
  int y = r.getHeight() - m_buttonHeight;
  TComponent* first = box->getPart(TMessageBox::PART_BUTTON1);
  TComponent* second = box->getPart(TMessageBox::PART_BUTTON2);
  if (n == 1 && first) {
    // One button is centred at the one-button width. Other counts than 1 or 2 place nothing.
    first->setBounds((r.getWidth() - m_oneButtonWidth) / 2, y, m_oneButtonWidth, m_buttonHeight);
  } else if (n == 2) {
    // Two buttons sit either side of the centre, half a gap from it. For example, width 200,
    // button width 90, gap 20: the left button starts at 0, is moved to 10 and shrinks to 80; the
    // right one is 90 wide from 110.
    int m = r.getWidth() / 2, g = m_buttonGap / 2;
    int x1 = m - (m_twoButtonWidth + g), w1 = m_twoButtonWidth;
    if (x1 < g) {
      w1 -= g - x1;
      x1 = g;
    }
    int x2 = m + g, w2 = m_twoButtonWidth;
    if (x2 + w2 > r.getWidth()) w2 = r.getWidth() - g - x2;
    if (first) first->setBounds(x1, y, w1, m_buttonHeight);
    if (second) second->setBounds(x2, y, w2, m_buttonHeight);
  }
}

int MrxsUiMessageBox::checkBoxWidth(TComponent* check) {
  auto* label = dynamic_cast<TLabel*>(check);
  MrxsUiCheckBox* skin = m_checkBoxSkin.get();
  if (!label || !skin) return 0;
  TString text = label->getText();
  TFont* font = skin->font();
  // The width is text width, plus half the normal strip's width, plus the right image gap.
  int w = font ? font->getStringWidth(text.c_str(), text.length()) : 0;
  if (TImage* strip = skin->strip(MrxsUiToggleBox::NORMAL)) w += strip->getWidth() / 2;
  TMargin gap;
  if (skin->getPropertyValue(MrxsUiImageLabel::kImageGap, &gap)) w += gap.right;
  return w;
}

bool MrxsUiMessageBox::layout(TComponent* component) {
  auto* box = dynamic_cast<TMessageBox*>(component);
  if (!box) return MrxsUiDialog::layout(component);
  TRectangle b = box->getBounds();
  // A skin rectangle with positive size overrides the box's bounds.
  if (m_dialogRect.getWidth() >= 1 && m_dialogRect.getHeight() > 0) {
    b = m_dialogRect;
    box->setBounds(b);
  }
  int type = box->getType();
  for (int part : {TMessageBox::PART_BUTTON1, TMessageBox::PART_BUTTON2})
    if (TComponent* button = box->getPart(part)) button->setComponentUi(m_buttonSkin.get(), true);
  TMargin bm;
  getPropertyValue(kBodyMargin, &bm);
  // k is the body: below the title band and inside the body margin.
  TRectangle k(bm.left, m_titleHeight + bm.top, b.getWidth() - bm.left - bm.right,
               b.getHeight() - m_titleHeight - bm.top - bm.bottom);
  TRectangle m = measureMessage(box, k);
  TRectangle ind = placeIndicator(box, k);
  TRectangle s = measureSubText(box, k);
  TComponent* message = box->getPart(TMessageBox::PART_MESSAGE);
  TComponent* sub = box->getPart(TMessageBox::PART_SUBTEXT);
  TComponent* indicator =
      type == 5 ? box->getPart(TMessageBox::PART_PROGRESS) : type == 6 ? box->getPart(TMessageBox::PART_ANIMATION) : nullptr;
  // h accumulates the height the parts need, to compare with the body's height.
  int h = m.getHeight();
  if (type == 10 || type == 11) h += m_pinHeight + 2 * m_pinGap;
  bool indicated = (type == 5 || type == 6) && ind.isValid();
  bool subShown = false;
  // An indicator takes the place of the sub-text, which is hidden.
  if (indicated) {
    ind = TRectangle(ind.getX(), m.getY() + m.getHeight() + m_indicatorGap, ind.getWidth(), ind.getHeight());
    if (indicator) indicator->setBounds(ind);
    if (sub) sub->setVisible(false);
    h += ind.getHeight() + 2 * m_indicatorGap;
  } else if (s.isValid() && sub) {
    s = TRectangle(s.getX(), m.getY() + m.getHeight() + m_subTextGap, s.getWidth(), s.getHeight());
    sub->setBounds(s);
    sub->setVisible(true);
    subShown = true;
    h += s.getHeight() + 2 * m_subTextGap;
  }
  TRectangle r = k;
  TComponent* check = (type == 7 || type == 8) ? box->getPart(TMessageBox::PART_CHECKBOX) : nullptr;
  if (check) {
    check->setComponentUi(m_checkBoxSkin.get(), true);
    // The check box sits at the bottom of the body. The area for the pin and buttons shrinks by
    // its height.
    check->setBounds(m_checkBoxX, k.getHeight() - m_checkBoxHeight, checkBoxWidth(check), m_checkBoxHeight);
    r = TRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight() - m_checkBoxHeight);
    h += m_checkBoxHeight;
  }
#ifdef ROTEL_STORE_BUILD  // the store's boxes keep no reserve under their buttons
  h += m_buttonHeight;
#else
  // Non-store builds also reserve space under the buttons.
  h += m_buttonHeight + m_bottomReserve;
#endif
  // For example, body 100 and need 130 give e=30: the box moves up 15 and grows by 30. The button
  // area grows with it, and the check box moves down 30.
  if (h > k.getHeight()) {
    // Grown around its centre rather than clipping its parts.
    int e = h - k.getHeight();
    b = TRectangle(b.getX(), b.getY() - e / 2, b.getWidth(), b.getHeight() + e);
    box->setBounds(b);
    r = TRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight() + e);
    if (check) {
      TRectangle c = check->getBounds();
      check->setBounds(c.getX(), c.getY() + e, c.getWidth(), c.getHeight());
    }
  } else if (h < k.getHeight()) {
    // Spare height goes to the message, and the indicator or sub-text shown under it moves down by
    // the same amount.
    int d = k.getHeight() - h;
    m = TRectangle(m.getX(), m.getY(), m.getWidth(), m.getHeight() + d);
    if (message) message->setBounds(m);
    if (indicated && indicator) indicator->setBounds(ind.getX(), ind.getY() + d, ind.getWidth(), ind.getHeight());
    if (subShown) sub->setBounds(s.getX(), s.getY() + d, s.getWidth(), s.getHeight());
  }
  if (type >= 9) placePasswordField(box, r);
  if (type != 9) placeButtons(box, r);
  // The base layout runs after all parts are placed. Unless the box auto-sizes or centres, its
  // computed bounds b are then put back.
  MrxsUiDialog::layout(component);
  if (!box->isAutoSize() && !box->isCentered()) box->setBounds(b);
  return true;
}

// ---- paint -------------------------------------------------------------------------------------------------------

bool MrxsUiMessageBox::paint(TComponent* component, CJepGraphics* g) {
  if (!component || !g) return false;
  // The message part takes no focus, so its text paints in the disabled pair: that pair's colour is the skin's.
  auto* box = dynamic_cast<TMessageBox*>(component);
  // Only the low 24 bits of the colour are written, as decimal text, before the background is
  // painted.
  if (TComponent* message = box ? box->getPart(TMessageBox::PART_MESSAGE) : nullptr)
    message->putText("fontInfo.disabledFontColor",
                     TString::valueOf(static_cast<int>(m_message.colour.getValue() & 0xFFFFFFu)));
  paintBackground(component, g);
  return false;
}

// ---- fonts, record, copies and properties ------------------------------------------------------------------------

bool MrxsUiMessageBox::refresh(TComponent*) {
  // Nothing refreshes when a font is missing or both fonts already use the application's face.
  if (m_message.font.isNull() || m_subText.font.isNull()) return false;
  TString face = TApplication::getFontName();
  if (m_message.font->getFontName() == face && m_subText.font->getFontName() == face) return false;
  for (TObjectRef<TFont>* font : {&m_message.font, &m_subText.font})
    if (!mrxs_text::refreshFont(*font) && (*font)->getFontName() != face) return false;
  if (m_buttonSkin.isNull() || m_checkBoxSkin.isNull()) return false;
  m_buttonSkin->refresh(nullptr);
  m_checkBoxSkin->refresh(nullptr);
  return true;
}

bool MrxsUiMessageBox::readSkin(TResourceFileReader* reader) {
  // The record holds: dialog fields, button skin, ten 32-bit sizes, message colour and font,
  // sub-text gap, lines, colour and font, indicator sizes, animation frames, four 16-bit dialog
  // values, check box height, check box skin, check box x.
  if (!MrxsUiDialog::readSkin(reader)) return false;
  if (m_buttonSkin.isNull() || !m_buttonSkin->readSkin(reader)) return false;
  int* ints[] = {&m_buttonHeight, &m_twoButtonWidth, &m_oneButtonWidth, &m_buttonGap, &m_bottomReserve,
                 &m_pinWidth,     &m_pinHeight,      &m_pinGap,         &m_message.lineHeight, &m_message.lineGap};
  for (int* v : ints) *v = reader->readInt32();
  m_message.colour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_message.font = TObjectRef<TFont>(reader->readFontRef());
  m_subTextGap = reader->readInt32();
  m_subText.lineHeight = reader->readInt32();
  m_subText.lineGap = reader->readInt32();
  m_subText.colour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_subText.font = TObjectRef<TFont>(reader->readFontRef());
  m_indicatorGap = reader->readInt32();
  m_indicatorWidth = reader->readInt32();
  m_indicatorHeight = reader->readInt32();
  int count = reader->readInt8();
  std::vector<TObjectRef<TImage>> images;
  // The count is one byte. Reading stops early once the reader is damaged, and the list is always
  // replaced, even by an empty one.
  for (int i = 0; i < count && !reader->isDamaged(); ++i) images.emplace_back(reader->readImageRef());
  m_animation = images;
  int v[4];
  for (int& x : v) x = reader->readInt16();
  m_dialogRect = TRectangle(v[0], v[1], v[2], v[3]);
  m_checkBoxHeight = reader->readInt32();
  if (m_checkBoxSkin.isNull() || !m_checkBoxSkin->readSkin(reader)) return false;
  m_checkBoxX = reader->readInt32();
  return true;
}

TComponentUi* MrxsUiMessageBox::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiMessageBox*>(target) : new MrxsUiMessageBox();
  // A null target creates a new delegate. A target of another class, or a failed base clone,
  // yields null.
  if (!to || !MrxsUiDialog::clone(to)) return nullptr;
  if (!m_buttonSkin.isNull() && !to->m_buttonSkin.isNull()) m_buttonSkin->clone(to->m_buttonSkin.get());
  to->m_buttonHeight = m_buttonHeight;
  to->m_twoButtonWidth = m_twoButtonWidth;
  to->m_oneButtonWidth = m_oneButtonWidth;
  to->m_buttonGap = m_buttonGap;
  to->m_bottomReserve = m_bottomReserve;
  to->m_pinWidth = m_pinWidth;
  to->m_pinHeight = m_pinHeight;
  to->m_pinGap = m_pinGap;
  to->m_message = m_message;
  to->m_subTextGap = m_subTextGap;
  to->m_subText = m_subText;
  to->m_indicatorGap = m_indicatorGap;
  to->m_indicatorWidth = m_indicatorWidth;
  to->m_indicatorHeight = m_indicatorHeight;
  to->m_animation = m_animation;
  to->m_checkBoxHeight = m_checkBoxHeight;
  if (!m_checkBoxSkin.isNull() && !to->m_checkBoxSkin.isNull()) m_checkBoxSkin->clone(to->m_checkBoxSkin.get());
  to->m_checkBoxX = m_checkBoxX;
  return to;
}

bool MrxsUiMessageBox::publishProperties() {
  MrxsUiDialog::publishProperties();
  int* ints[] = {&m_buttonHeight, &m_twoButtonWidth, &m_oneButtonWidth, &m_buttonGap, &m_bottomReserve};
  // The five ids used here are kButtonHeight through kButtonHeight+4, matched to the array's
  // order.
  for (int i = 0; i < 5; ++i) setProperty(kButtonHeight + i, 0, ints[i]);
  setProperty(kMessageLineHeight, 0, &m_message.lineHeight);
  setProperty(kMessageLineGap, 0, &m_message.lineGap);
  setProperty(kMessageColour, 4, &m_message.colour);
  setProperty(kMessageFont, 11, &m_message.font);
  setProperty(kSubTextGap, 0, &m_subTextGap);
  setProperty(kSubTextLineHeight, 0, &m_subText.lineHeight);
  setProperty(kSubTextLineGap, 0, &m_subText.lineGap);
  setProperty(kSubTextColour, 4, &m_subText.colour);
  setProperty(kSubTextFont, 11, &m_subText.font);
  setProperty(kIndicatorGap, 0, &m_indicatorGap);
  setProperty(kIndicatorWidth, 0, &m_indicatorWidth);
  setProperty(kIndicatorHeight, 0, &m_indicatorHeight);
  setProperty(kButtonSkin, 9, &m_buttonSkin);
  setProperty(kCheckBoxHeight, 0, &m_checkBoxHeight);
  setProperty(kCheckBoxSkin, 9, &m_checkBoxSkin);
  return setProperty(kCheckBoxX, 0, &m_checkBoxX);
}
