// The text field's skin delegate.
#include "mrxs_ui_text_field.h"

#include <algorithm>

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_text_field.h"

JEP_IMPLEMENT_CLASS(MrxsUiTextField, TComponentUi)

namespace {

// Keeps what the reader gives only when it gives something.
template <typename T>
void keepIfRead(TObjectRef<T>& into, T* read) {
  TObjectRef<T> held(read);
  if (!held.isNull()) into = held.get();
}

int widthOf(TImage* image) { return image ? image->getWidth() : 0; }

}  // namespace

// The record order is fixed: eight colours, margin and font. Then come disabled, normal and
// focused, each as a background, a colour and an integer, followed by caret colour, line height,
// the two arrows, the mode texts and the mode images. Font and backgrounds keep earlier values
// when absent, but arrows and mode images take whatever is read, null included.
bool MrxsUiTextField::readSkin(TResourceFileReader* reader) {
  for (TColor& c : m_colours) c = TColor(static_cast<uint32_t>(reader->readColor()));
  m_margin = reader->readMargin();
  keepIfRead(m_font, reader->readFontRef());
  keepIfRead(m_disabled, reader->readBackground());
  m_disabledColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_values[0] = reader->readInt32();
  keepIfRead(m_normal, reader->readBackground());
  m_frameColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_values[1] = reader->readInt32();
  keepIfRead(m_focused, reader->readBackground());
  m_focusedFrameColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_values[2] = reader->readInt32();
  m_caretColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_lineHeight = reader->readInt32();
  m_leftArrow = TObjectRef<TImage>(reader->readImageRef()).get();
  m_rightArrow = TObjectRef<TImage>(reader->readImageRef()).get();
  for (TString& text : m_texts) reader->readText(text);
  for (auto& image : m_images) image = TObjectRef<TImage>(reader->readImageRef()).get();
  return true;
}

// A target that is not a text-field delegate gives null. References are shared with the source and
// texts are copied.
TComponentUi* MrxsUiTextField::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiTextField*>(target) : new MrxsUiTextField();
  if (!to) return nullptr;
  for (int i = 0; i < 8; ++i) to->m_colours[i] = m_colours[i];
  to->m_disabledColour = m_disabledColour;
  for (int i = 0; i < 3; ++i) to->m_values[i] = m_values[i];
  to->m_frameColour = m_frameColour;
  to->m_focusedFrameColour = m_focusedFrameColour;
  to->m_caretColour = m_caretColour;
  to->m_lineHeight = m_lineHeight;
  to->m_margin = m_margin;
  to->m_normal = m_normal.get();
  to->m_focused = m_focused.get();
  to->m_disabled = m_disabled.get();
  to->m_leftArrow = m_leftArrow.get();
  to->m_rightArrow = m_rightArrow.get();
  to->m_font = m_font.get();
  for (int i = 0; i < kModeTextCount; ++i) to->m_texts[i] = m_texts[i];
  for (int i = 0; i < kModeImageCount; ++i) to->m_images[i] = m_images[i].get();
  return to;
}

int MrxsUiTextField::modeTextId(int index) {
#ifdef ROTEL_STORE_BUILD
  // The ids under which the mode texts are published, a separate set in the store build. An index
  // outside the range gives 0.
  static const int kIds[kModeTextCount] = {14024, 14030, 14025, 14026, 14027, 14028, 14029};
#else
  static const int kIds[kModeTextCount] = {14000, 14001, 14002, 14003, 14004, 14005, 14006};
#endif
  return index >= 0 && index < kModeTextCount ? kIds[index] : 0;
}

bool MrxsUiTextField::publishProperties() {
  // Colour slots go out at consecutive ids from kColours, and mode images at consecutive ids from
  // kModeImages.
  for (int i = 0; i < 8; ++i) setProperty(kColours + i, 4, &m_colours[i]);
  setProperty(kDisabledColour, 4, &m_disabledColour);
  setProperty(kValue1, 0, &m_values[0]);
  setProperty(kFrameColour, 4, &m_frameColour);
  setProperty(kValue2, 0, &m_values[1]);
  setProperty(kFocusedFrameColour, 4, &m_focusedFrameColour);
  setProperty(kValue3, 0, &m_values[2]);
  setProperty(kCaretColour, 4, &m_caretColour);
  setProperty(kLineHeight, 0, &m_lineHeight);
  setProperty(kMargin, 5, &m_margin);
  setProperty(kNormalBackground, 8, &m_normal);
  setProperty(kFocusedBackground, 8, &m_focused);
  setProperty(kDisabledBackground, 8, &m_disabled);
  setProperty(kLeftArrow, 10, &m_leftArrow);
  setProperty(kRightArrow, 10, &m_rightArrow);
  setProperty(kFont, 11, &m_font);
  for (int i = 0; i < kModeTextCount; ++i) setProperty(modeTextId(i), 2, &m_texts[i]);
  for (int i = 0; i < kModeImageCount; ++i) setProperty(kModeImages + i, 10, &m_images[i]);
  return true;
}

// A background set on the component itself wins. Otherwise a pressed field gets the focused
// background, and a focused live field gets it too except in touch mode, where it keeps the normal
// one. A field that is not focusable or not enabled gets the disabled one.
TBackground* MrxsUiTextField::getBackground(TComponent* c) {
  if (TBackground* own = TComponentUi::getBackground(c)) return own;
  if (!c) return nullptr;
  if (c->isPressed()) return m_focused.get();
  if (c->isFocusable() && c->isEnabled()) {
    if (c->isFocused()) return TApplication::isTouchMode() ? m_normal.get() : m_focused.get();
    return m_normal.get();
  }
  return m_disabled.get();
}

// One margin for every state; the search field overrides this to make room for its images.
TMargin MrxsUiTextField::marginFor(TComponent*) { return m_margin; }

bool MrxsUiTextField::layout(TComponent* component) {
  auto* field = dynamic_cast<TTextField*>(component);
  TTextModel* model = field ? field->getTextModel() : nullptr;
  if (!model) return true;
  const TMargin m = marginFor(field);
  TRectangle fb = field->getBounds();
  // The text rectangle is the bounds less the margin, with three more pixels taken off the right.
  TRectangle r(fb.getX() + m.left, fb.getY() + m.top, fb.getWidth() - (m.left + m.right + 3),
               fb.getHeight() - (m.top + m.bottom));
  model->setBounds(r);
  if (!m_font.isNull()) model->setFont(m_font.get());
  field->setLineHeight(m_lineHeight, false);
  int textWidth = model->getLineWidth(0);
  int textHeight = model->getTextHeight();
  int align = field->getAlignment();
  // Vertical placement by alignment: bit 8 at the top margin, bit 32 against the bottom, otherwise
  // centred. A 30-high rectangle with 20 of text gives 5.
  model->setScrollY((align & 8) ? m.top : (align & 32) ? r.getHeight() - textHeight : (r.getHeight() - textHeight) / 2);
  TRectangle k = model->getCharRect(field->getCursorPosition());
  k.setY(model->getLineTop(0));
  k.setHeight(model->getLineHeight(0));
  if (field->isCompositionCommitted() && !field->isOverwriteMode()) k.setWidth(1);
  int s = model->getScrollX();
  int o = 0;
  // Text no wider than the rectangle is not scrolled. Otherwise the current scroll is kept while
  // the caret stays inside; if not, the text moves just enough to bring the caret in at the nearer
  // edge. Width 100, caret at x 150 and 1 wide, scroll −20: 130 + 1 > 100, so o = −(151 − 100) =
  // −51.
  if (r.getWidth() >= textWidth) {
    model->setScrollX(0, false);
  } else {
    if (k.getX() + s >= 0 && k.getX() + k.getWidth() + s <= r.getWidth()) {
      o = s;
    } else if (k.getX() + s < 0) {
      o = -k.getX();
    } else {
      o = -(k.getX() + k.getWidth() - r.getWidth());
    }
    // No blank space is left after the text's end. Text 300 wide at o = −250 in width 100 would
    // end at 50, so o moves 50 right to −200.
    if (textWidth + o < r.getWidth()) o += r.getWidth() - (textWidth + o);
    model->setScrollX(o, true);
  }
  // The arrow state is cleared first, so a field that no longer needs arrows shows none.
  field->setScrollArrowState(ARROWS_NONE);
  if (!field->isShowScrollArrows() || r.getWidth() >= textWidth || m_leftArrow.isNull() || m_rightArrow.isNull())
    return true;
  // With arrows on, the rectangle is narrowed by the arrows that show. Only the left one shows
  // when the text end is in view, only the right one at scroll 0, and both in between.
  int lw = widthOf(m_leftArrow.get()), rw = widthOf(m_rightArrow.get());
  int a = 0, state;
  if (textWidth + o <= r.getWidth()) {
    r.setX(fb.getX() + m.left + lw);
    r.setWidth(fb.getWidth() - (m.left + m.right + lw + 3));
    a = lw;
    // In the left-only case the kept scroll is shifted left by the arrow width before the caret is
    // checked again.
    s -= lw;
    state = ARROW_LEFT;
  } else if (o == 0) {
    r.setWidth(fb.getWidth() - (m.left + m.right + rw));
    state = ARROW_RIGHT;
  } else {
    r.setX(fb.getX() + m.left + lw);
    r.setWidth(fb.getWidth() - (m.left + m.right + lw + rw));
    a = lw;
    state = ARROWS_BOTH;
  }
  field->setScrollArrowState(state);
  int o2;
  // The caret test repeats against the narrowed rectangle, with a, the left arrow's width, as the
  // left limit.
  if (k.getX() + s >= a && k.getX() + k.getWidth() + s <= r.getWidth()) {
    o2 = s;
  } else if (k.getX() + s < a) {
    o2 = -k.getX();
  } else if (o + k.getX() + k.getWidth() > r.getWidth()) {
    o2 = -(k.getX() + k.getWidth() - r.getWidth());
  } else {
    o2 = o;
  }
  if (textWidth + o2 < r.getWidth()) o2 += r.getWidth() - (textWidth + o2);
  // The model takes the narrowed rectangle and the final scroll; the caret's width from above is
  // not used here.
  model->setBounds(r);
  model->setScrollX(o2, true);
  return true;
}

// Read-only comes first. The focused colour applies to a focused field outside touch mode, and in
// touch mode only while it is pressed.
TColor MrxsUiTextField::textColour(TTextField* field) {
  if (field->isReadOnly()) return m_colours[READ_ONLY_TEXT];
  if (field->isFocused() && (!TApplication::isTouchMode() || field->isPressed())) return m_colours[FOCUSED_TEXT];
  if (field->isFocusable() && field->isEnabled()) return m_colours[TEXT];
  return m_disabledColour;
}

// Every condition must hold, with isAlwaysShowCursor standing in for focus.
bool MrxsUiTextField::caretWanted(TTextField* field) {
  bool live = field->isFocusable() && field->isEnabled();
  return live && (field->isFocused() || field->isAlwaysShowCursor()) && field->isInPlaceEditing() &&
         field->isCursorVisible() && !field->isReadOnly();
}

void MrxsUiTextField::paintFrame(TTextField* field, CJepGraphics* g) {
  g->setColor(field->isFocusable() && field->isFocused() ? m_focusedFrameColour : m_frameColour);
  TComponentUi::paint(field, g);
}

void MrxsUiTextField::paintHint(TTextField* field, CJepGraphics* g, const TRectangle& b, const TMargin& m) {
  TString hint = field->getHintText();
  TTextModel* model = field->getTextModel();
  // The hint shows only while the model's text is empty, a font exists and the hint is not empty.
  if (m_font.isNull() || !model || !model->text().isEmpty() || hint.isEmpty()) return;
  int hw = m_font->getStringWidth(hint.c_str(), hint.length()), hh = m_font->getHeight();
  int ha = field->getHintAlignment();
  // Across, bit 2 centres the hint, bit 4 puts it at the right edge less the left margin, and
  // otherwise it sits at the box's left. Down, bit 16 centres it, bit 32 puts it at the bottom
  // less the top margin, and otherwise it sits one top margin below the box top.
  int x = (ha & 2) ? b.getX() + (b.getWidth() - hw) / 2 : (ha & 4) ? b.getX() + b.getWidth() - hw - m.left : b.getX();
  int y = (ha & 16) ? b.getY() + (b.getHeight() - hh) / 2
          : (ha & 32) ? b.getY() + b.getHeight() - hh - m.top
                      : b.getY() + m.top;
  g->setFont(m_font.get());
  g->setColor(m_colours[HINT]);
  g->drawString(CJepPoint(x, y), hint.c_str(), hint.length());
}

bool MrxsUiTextField::paint(TComponent* component, CJepGraphics* g) {
  auto* field = dynamic_cast<TTextField*>(component);
  TTextModel* model = field ? field->getTextModel() : nullptr;
  if (!model || !g) return false;
  paintFrame(field, g);
  if (m_font.isNull()) return false;
  const TMargin m = marginFor(field);
  TRectangle fb = field->getBounds();
  TRectangle old = g->getClip(), outer;
  if (!outer.intersection(old, fb)) return false;
  g->setClip(outer);
  int align = field->getAlignment();
  int state = field->getScrollArrowState();
  // An arrow is drawn when its bit is set in the state, bit 0 for left and bit 1 for right. Each
  // sits inside the margin, and alignment bits 16 and 32 centre it or drop it to the bottom.
  if (field->isShowScrollArrows() && state != ARROWS_NONE) {
    TImage* images[2] = {m_leftArrow.get(), m_rightArrow.get()};
    for (int i = 0; i < 2; ++i) {
      TImage* image = images[i];
      if (!image || !(state & (1 << i))) continue;
      int x = i == 0 ? fb.getX() + m.left : fb.getX() + fb.getWidth() - (m.right + image->getWidth());
      int inner = fb.getHeight() - m.top - m.bottom;
      int y = fb.getY() + m.top;
      if (align & 16) y += (inner - image->getHeight()) / 2;
      else if (align & 32) y += inner - image->getHeight();
      g->drawImage(CJepPoint(x, y), image, nullptr, 0);
    }
  }
  TRectangle b = model->getBounds();
  TRectangle wider(b.getX(), b.getY(), b.getWidth() + 1, b.getHeight()), inner;
  // A model box outside the clip draws no hint, caret or text, but the arrows are already drawn.
  if (!inner.intersection(outer, wider)) {
    g->setClip(old);
    return false;
  }
  g->setClip(inner);
  if (TFont* font = model->getFontAt(0)) g->setFont(font);
  paintHint(field, g, b, m);
  if (caretWanted(field)) {
    TRectangle k = model->getCharRect(field->getCursorPosition());
    k.setY(model->getLineTop(0));
    k.setHeight(model->getLineHeight(0));
    if (!field->isOverwriteMode()) {
      if (field->isCompositionCommitted()) {
        k.setWidth(1);
      } else {
        k.setY(k.getY() + k.getHeight());
        k.setHeight(1);
      }
    }
    // Unscrolled text stands where its alignment puts it, which the caret rectangle already counts.
    int offset = model->isScrollXActive() ? model->getScrollX() : 0;
    k.setX(k.getX() + b.getX() + offset);
    k.setY(k.getY() + b.getY() + model->getScrollY());
    g->setColor(m_caretColour);
    g->fillRect(k);
  }
  g->setColor(textColour(field));
  model->draw(g);
  g->setClip(old);
  return false;
}

// Only the font is refreshed, and the result is refreshFont's own.
bool MrxsUiTextField::refresh(TComponent*) { return mrxs_text::refreshFont(m_font); }

int MrxsUiTextField::containsPoint(TComponent* component, const CJepPoint& point) {
  auto* field = dynamic_cast<TTextField*>(component);
  if (!field) return TComponentUi::containsPoint(component, point);
  TString text = field->getText();
  int len = text.length();
  if (len == 0) return 0;
  // Empty text gives 0, and without a font the length is returned.
  if (m_font.isNull()) return len;
  const TMargin m = marginFor(field);
  TRectangle fb = field->getBounds();
  int tw = m_font->getStringWidth(text.c_str(), len);
#ifdef ROTEL_STORE_BUILD
  // The store measures from the left margin and follows the model's sideways scroll as it stands.
  int inner = fb.getWidth() - m.left - m.right;
  TTextModel* model = field->getTextModel();
  int scroll = model ? model->getScrollX() : 0;
  int px = point.x, target;
  // Past the left margin, fitting text gives 0 and wider text aims at the current scroll. Past the
  // right margin, fitting text gives the length and wider text aims one inner width further.
  if (px <= m.left) {
    if (tw <= inner) return 0;
    target = scroll;
  } else if (px >= fb.getWidth() - m.right) {
    if (tw <= inner) return len;
    target = scroll + inner;
  } else if (tw <= inner) {
    int align = field->getAlignment();
    int start = m.left + ((align & 2) ? (inner - tw) / 2 : (align & 4) ? inner - tw : 0);
    if (px <= start) return 0;
    if (px >= start + tw) return len;
    target = px - start;
  } else {
    target = px - m.left + scroll;
  }
  const char* chars = text.c_str();
  int p = 0;
  // Each step measures the prefix including the next character, one byte or two for a byte at or
  // above 0x80. The index returned is therefore just after the character whose right edge first
  // reaches the target.
  for (int walked = 0; walked < target && p < len;) {
    int size = static_cast<unsigned char>(chars[p]) >= 0x80 ? 2 : 1;
    if (p + size > len) size = len - p;  // a lead byte at the end measures no byte past the text
    walked = m_font->getStringWidth(chars, p + size);
    p += size;
  }
  return std::max(0, std::min(p, len));
#else
  TRectangle area(m.left, m.top, fb.getWidth() - m.left - m.right, fb.getHeight() - m.top - m.bottom);
  int x = point.x;
  // A text scrolled sideways starts where the model has it, so a tap lands under the finger; without a layout the
  // text is taken as scrolled to its end.
  TTextModel* model = field->getTextModel();
  bool scrolled = model && model->isScrollXActive();
  // start is the text's left edge within the field: the model's offset from the field plus its
  // sideways scroll.
  int start = scrolled ? model->getBounds().getX() - fb.getX() + model->getScrollX() : 0;
  int target;
  if (x <= m.left) {
    if (tw <= area.getWidth()) return 0;
    // Left of the margin, wide text aims at the margin within the scrolled text, or at the text
    // scrolled to its end when no scroll is active.
    target = scrolled ? m.left - start : tw - area.getWidth();
  } else if (x >= area.getX() + area.getWidth()) {
    return len;
  } else if (tw <= area.getWidth()) {
    int align = field->getAlignment();
    int o = (align & 2) ? (area.getWidth() - tw) / 2 : (align & 4) ? area.getWidth() - tw : 0;
    if (x <= o) return 0;
    if (x >= o + tw) return len;
    target = x - o;
  } else {
    target = scrolled ? x - start : x + tw - area.getWidth();
  }
  const char* t = text.c_str();
  int p = 0;
  // Here the prefix before p is measured, so the walk stops at the first character boundary whose
  // preceding width reaches the target.
  while (p < len && m_font->getStringWidth(t, p) < target)
    p += static_cast<unsigned char>(t[p]) >= 0x80 && p + 1 < len ? 2 : 1;
  return std::max(0, std::min(p, len));
#endif
}
