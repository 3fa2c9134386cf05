// The text area's and the search field's skin delegates.
#include "mrxs_ui_text_area.h"

#include <algorithm>

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_scroll_bar.h"
#include "t_search_field.h"
#include "t_text_area.h"

namespace {

// Keeps what the reader gives only when it gives something.
void keepSearchImage(TResourceFileReader* reader, TObjectRef<TImage>& into) {
  // Used for all five search images, so an image the record lacks keeps the field's earlier one.
  TObjectRef<TImage> read(reader->readImageRef());
  if (!read.isNull()) into = read.get();
}

int searchImageWidth(TImage* image) { return image ? image->getWidth() : 0; }

// ceil(a / b) for a positive b.
int areaCeilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// The text property this key names, when set to "add", moves the caret to the start of the
// following line.
const char kAreaNewlineKey[] = "textarea.newline";

}  // namespace

// ---- the text area -----------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiTextArea, MrxsUiTextField)

MrxsUiTextArea::MrxsUiTextArea() : m_barSkin(new MrxsUiScrollBar()) {}

// After the text field's record come the area's five values and then the scroll bar's own record,
// read by the bar skin. Without a bar skin the bar record is not read, yet the read still
// succeeds.
bool MrxsUiTextArea::readSkin(TResourceFileReader* reader) {
  if (!MrxsUiTextField::readSkin(reader)) return false;
  m_lineGap = reader->readInt32();
  m_gapBefore = reader->readInt32();
  m_barWidth = reader->readInt16();
  m_gapAfter = reader->readInt16();
  m_value = reader->readInt16();
  return m_barSkin.isNull() || m_barSkin->readSkin(reader);
}

TComponentUi* MrxsUiTextArea::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiTextArea*>(target) : new MrxsUiTextArea();
  if (!to || !MrxsUiTextField::clone(to)) return nullptr;
  to->m_gapBefore = m_gapBefore;
  to->m_lineGap = m_lineGap;
  to->m_barWidth = m_barWidth;
  to->m_gapAfter = m_gapAfter;
  to->m_value = m_value;
  // The bar skin's values are copied into the target's own bar skin, so the two delegates do not
  // share one bar skin.
  if (!m_barSkin.isNull() && !to->m_barSkin.isNull()) m_barSkin->clone(to->m_barSkin.get());
  return to;
}

bool MrxsUiTextArea::publishProperties() {
  MrxsUiTextField::publishProperties();
  setProperty(kBarGapBefore, 0, &m_gapBefore);
  setProperty(kLineGap, 0, &m_lineGap);
  setProperty(kBarWidth, 3, &m_barWidth);
  setProperty(kBarGapAfter, 3, &m_gapAfter);
  setProperty(kValue, 3, &m_value);
  setProperty(kBarSkin, 9, &m_barSkin);
  return true;
}

bool MrxsUiTextArea::layout(TComponent* component) {
  auto* area = dynamic_cast<TTextArea*>(component);
  TTextModel* model = area ? area->getTextModel() : nullptr;
  // Without a text model only the plain text-field layout runs.
  if (!model) return MrxsUiTextField::layout(component);
  const TMargin m = marginFor(area);
  TRectangle fb = area->getBounds();
  // A visible bar takes reserve() pixels off the right of the text rectangle: both gaps plus the
  // bar width. Gaps 2 and 3 with a 6-wide bar leave the text 11 narrower.
  int room = area->isScrollBarVisible() ? reserve() : 0;
  TRectangle r(fb.getX() + m.left, fb.getY() + m.top, fb.getWidth() - (m.left + m.right + room),
               fb.getHeight() - (m.top + m.bottom));
  model->setBounds(r);
  if (font()) model->setFont(font());
  model->setBounds(r);
  area->setLineHeight(lineHeight(), false);
  area->setLineGap(m_lineGap, false);
  area->ensureCaretVisible();
  TScrollBar* bar = area->getScrollBar();
  if (!bar) return true;
  if (area->isScrollBarVisible() && !m_barSkin.isNull() && bar->getComponentUi() != m_barSkin.get())
    bar->setComponentUi(m_barSkin.get(), true);
  // The bar is left as it is only when it is hidden, the area is not auto-sized and the bar
  // already has the skin's width. Otherwise it is placed and ranged.
  bool untouched = !area->isScrollBarVisible() && !area->isAutoSize() && bar->getBounds().getWidth() == m_barWidth;
  if (!untouched) {
    // The bar's bounds are relative to the area, which is why paint moves to the area's origin
    // before painting it.
    bar->setBounds(fb.getWidth() - reserve(), m.top, m_barWidth, fb.getHeight() - (m.top + m.bottom));
    bar->setExtent(r.getHeight());
    bar->setMaximum(model->getTextHeight());
    // The bar shows exactly when the text is taller than the rectangle. r was sized with the
    // visibility from before this call, so a change here narrows or widens the text only at the
    // next layout.
    area->showScrollBar(r.getHeight() < model->getTextHeight());
  }
  model->setBounds(r);
  area->ensureCaretVisible();
  return true;
}

bool MrxsUiTextArea::paint(TComponent* component, CJepGraphics* g) {
  auto* area = dynamic_cast<TTextArea*>(component);
  TTextModel* model = area ? area->getTextModel() : nullptr;
  if (!model || !g) return MrxsUiTextField::paint(component, g);
  // The frame is drawn even without a font; the hint, caret and text need one.
  paintFrame(area, g);
  if (!font()) return false;
  const TMargin m = marginFor(area);
  TRectangle fb = area->getBounds();
  TRectangle old = g->getClip(), outer;
  if (!outer.intersection(old, fb)) return false;
  TRectangle b = model->getBounds();
  // The clip is one pixel wider than the model, so a 1-wide caret after the last character, at x
  // equal to the width, is still drawn.
  TRectangle wider(b.getX(), b.getY(), b.getWidth() + 1, b.getHeight()), inner;
  if (inner.intersection(outer, wider)) {
    g->setClip(inner);
    if (TFont* f = model->getFontAt(0)) g->setFont(f);
    paintHint(area, g, b, m);
    int th = model->getTextHeight();
    bool fits = th <= b.getHeight();
    int align = area->getAlignment();
    // Text that fits is placed by alignment: bit 8 at the top margin, bit 32 against the bottom,
    // otherwise centred. A 100-high box with 40 of text gives offset 30. Taller text takes the
    // area's scroll offset, negated.
    int offset = fits ? ((align & 8) ? m.top : (align & 32) ? b.getHeight() - th : (b.getHeight() - th) / 2)
                      : -area->getScrollY();
    model->setScrollY(offset);
    if (caretWanted(area)) {
      TRectangle k = model->getCharRect(area->getCursorPosition());
      int top, height;
      // While composition is not committed, the caret takes the top and height of the cursor's
      // whole line. If the character rectangle starts on a different top, x goes back to 0.
      if (!area->isCompositionCommitted()) {
        int line = model->getLineAt(area->getCursorPosition());
        top = model->getLineTop(line);
        height = model->getLineHeight(line);
        if (top != k.getY()) k.setX(0);
      } else {
        top = k.getY();
        height = lineHeight();
      }
      TString newline;
      if (area->getTextProperty(kAreaNewlineKey, newline) && newline == TString("add")) {
        // The caret stands at the start of the empty line the model does not lay out.
        k.setX(0);
        // The caret moves down one line pitch; line height 20 and gap 4 move it 24 pixels.
        top += lineHeight() + m_lineGap;
      }
      k.setY(top);
      k.setHeight(height);
      // In insert mode a committed caret is a 1-wide bar and an uncommitted one a 1-high underline
      // below the line. Overwrite mode keeps the full character rectangle.
      if (!area->isOverwriteMode()) {
        if (area->isCompositionCommitted()) {
          k.setWidth(1);
        } else {
          k.setY(k.getY() + k.getHeight());
          k.setHeight(1);
        }
      }
      k.setX(k.getX() + b.getX());
      // The caret moves into screen space: the model's origin plus the vertical offset chosen
      // above.
      k.setY(b.getY() + k.getY() + offset);
      g->setColor(caretColour());
      g->fillRect(k);
    }
    g->setColor(textColour(area));
    model->draw(g);
  }
  // The bar is painted over the text, clipped to the area and drawn in area-relative coordinates.
  g->setClip(outer);
  if (area->isScrollBarVisible()) {
    if (TScrollBar* bar = area->getScrollBar()) {
      g->translate(CJepPoint(fb.getX(), fb.getY()));
      bar->paint(g);
      g->translate(CJepPoint(-fb.getX(), -fb.getY()));
    }
  }
  g->setClip(old);
  return false;
}

int MrxsUiTextArea::containsPoint(TComponent* component, const CJepPoint& point) {
  auto* area = dynamic_cast<TTextArea*>(component);
  TTextModel* model = area ? area->getTextModel() : nullptr;
  // The result is a byte index into the area's text. Empty text gives 0, and no font, no lines, or
  // a point below the last line of text that does not fill the area gives the length.
  if (!model) return MrxsUiTextField::containsPoint(component, point);
  TString text = area->getText();
  int len = text.length();
  if (len == 0) return 0;
  TFont* f = font();
  if (!f) return len;
  const TMargin m = marginFor(area);
  TRectangle fb = area->getBounds();
  // A skin without a line pitch still counts lines of one pixel rather than dividing by nothing.
  int p = std::max(1, lineHeight() + m_lineGap);
  int y = point.y, x = point.x;
  // Visible lines are rounded up, so a partly shown last line counts: 95 inner pixels at a pitch
  // of 24 give 4.
  int visible = areaCeilDiv(fb.getHeight() - m.top - m.bottom, p);
  int n = model->getLineCount();
  // Whole lines scrolled off the top, added to the line found from y.
  int scrolled = area->getScrollY() / p;
  int line;
  if (y <= m.top) {
    line = 0;
  } else if (y >= fb.getHeight() - m.bottom) {
    if (visible > n) return len;
    line = visible - 1 + scrolled;
  } else {
    if (visible > n && y > n * p) return len;
    line = areaCeilDiv(y, p) - 1 + scrolled;
  }
  if (n <= 0) return len;
  line = std::max(0, std::min(line, n - 1));
  TTextLine* l = model->getLine(line);
  if (!l) return len;
  TString lineText = model->getLineText(line);
  int tw = f->getStringWidth(lineText.c_str(), lineText.length());
  int aw = fb.getWidth() - m.left - m.right;
  int target;
  // Left of the margin, a line that fits gives its start and a wider one aims at tw − aw, the line
  // scrolled to its end. Right of the text area gives one past the line end, capped at the text
  // length. Inside, a fitting line is shifted by alignment: bit 2 centres it and bit 4
  // right-aligns it.
  if (x <= m.left) {
    if (tw <= aw) return l->start;
    target = tw - aw;
  } else if (x >= m.left + aw) {
    return std::min(l->end + 1, len);
  } else if (tw <= aw) {
    int align = area->getAlignment();
    int o = (align & 2) ? (aw - tw) / 2 : (align & 4) ? aw - tw : 0;
    if (x <= o) return l->start;
    if (x >= o + tw) return std::min(l->end + 1, len);
    target = x - o;
  } else {
    target = x + tw - aw;
  }
  const char* t = text.c_str();
  int end = std::min(l->end + 1, len);
  int q = l->start;
  // The walk goes forward from the line start until the measured prefix reaches the target. It
  // steps two bytes over a byte at or above 0x80 when a second byte remains, and stops at the line
  // end at the latest.
  while (q < end && f->getStringWidth(t + l->start, q - l->start) < target)
    q += static_cast<unsigned char>(t[q]) >= 0x80 && q + 1 < end ? 2 : 1;
  return std::min(q, len);
}

// ---- the search field --------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiSearchField, MrxsUiTextField)

bool MrxsUiSearchField::readSkin(TResourceFileReader* reader) {
  if (!MrxsUiTextField::readSkin(reader)) return false;
  // The five images come in this record order: icon, submit, pressed submit, disabled icon,
  // disabled submit.
  keepSearchImage(reader, m_icon);
  keepSearchImage(reader, m_submit);
  keepSearchImage(reader, m_submitPressed);
  keepSearchImage(reader, m_iconDisabled);
  keepSearchImage(reader, m_submitDisabled);
  m_iconInset = reader->readInt32();
  m_submitInset = reader->readInt32();
  return true;
}

TComponentUi* MrxsUiSearchField::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiSearchField*>(target) : new MrxsUiSearchField();
  if (!to || !MrxsUiTextField::clone(to)) return nullptr;
  to->m_icon = m_icon.get();
  to->m_submit = m_submit.get();
  to->m_submitPressed = m_submitPressed.get();
  to->m_iconDisabled = m_iconDisabled.get();
  to->m_submitDisabled = m_submitDisabled.get();
  to->m_iconInset = m_iconInset;
  to->m_submitInset = m_submitInset;
  return to;
}

bool MrxsUiSearchField::publishProperties() {
  MrxsUiTextField::publishProperties();
  setProperty(kIcon, 10, &m_icon);
  setProperty(kSubmit, 10, &m_submit);
  setProperty(kSubmitPressed, 10, &m_submitPressed);
  setProperty(kIconDisabled, 10, &m_iconDisabled);
  setProperty(kSubmitDisabled, 10, &m_submitDisabled);
  setProperty(kIconInset, 0, &m_iconInset);
  setProperty(kSubmitInset, 0, &m_submitInset);
  return true;
}

void MrxsUiSearchField::chooseImages(TComponent* component, TImage** icon, TImage** button) {
  // A field that is not focusable or not enabled shows the disabled pair. A pressed submit
  // replaces the button in any state, even when the pressed image is null.
  bool live = component->isFocusable() && component->isEnabled();
  *icon = live ? m_icon.get() : m_iconDisabled.get();
  *button = live ? m_submit.get() : m_submitDisabled.get();
  auto* field = dynamic_cast<TSearchField*>(component);
  if (field && field->isSubmitPressed()) *button = m_submitPressed.get();
}

TMargin MrxsUiSearchField::marginFor(TComponent* component) {
  TMargin m = MrxsUiTextField::marginFor(component);
  auto* field = dynamic_cast<TSearchField*>(component);
  // Only use type 1 widens the margin.
  if (!field || field->getUseType() != 1) return m;
  TImage *icon = nullptr, *button = nullptr;
  chooseImages(field, &icon, &button);
  // An image wider than the margin adds its width plus 5 to that margin. A 4-pixel left margin
  // with a 20-wide icon becomes 29; an image no wider than the margin adds nothing.
  if (searchImageWidth(icon) > m.left) m.left += searchImageWidth(icon) + 5;
  if (searchImageWidth(button) > m.right) m.right += searchImageWidth(button) + 5;
  return m;
}

bool MrxsUiSearchField::paint(TComponent* component, CJepGraphics* g) {
  auto* field = dynamic_cast<TSearchField*>(component);
  // The text field paints first, so the icon and button lie over its frame and text.
  MrxsUiTextField::paint(component, g);
  if (!field || !g || field->getUseType() != 1) return true;
  TImage *icon = nullptr, *button = nullptr;
  chooseImages(field, &icon, &button);
  TRectangle fb = field->getBounds();
  TRectangle old = g->getClip(), outer;
  if (!outer.intersection(old, fb)) return true;
  g->setClip(outer);
  // The icon sits m_iconInset in from the left and the button m_submitInset in from the right, and
  // each is centred vertically.
  if (icon)
    g->drawImage(CJepPoint(fb.getX() + m_iconInset, fb.getY() + (fb.getHeight() - icon->getHeight()) / 2), icon,
                 nullptr, 0);
  if (button)
    g->drawImage(CJepPoint(fb.getX() + fb.getWidth() - button->getWidth() - m_submitInset,
                           fb.getY() + (fb.getHeight() - button->getHeight()) / 2),
                 button, nullptr, 0);
  g->setClip(old);
  return true;
}

int MrxsUiSearchField::containsPoint(TComponent* component, const CJepPoint& point) {
  TRectangle fb = component ? component->getBounds() : TRectangle();
  // Points are in component coordinates, and anything outside the component's own size gives -1.
  if (!TRectangle(0, 0, fb.getWidth(), fb.getHeight()).contains(point)) return -1;
  auto* field = dynamic_cast<TSearchField*>(component);
  // A component that is not a search field, use type 0, or no submit image falls back to the text
  // field's byte position.
  if (!field || field->getUseType() == 0 || m_submit.isNull()) return MrxsUiTextField::containsPoint(component, point);
  int w = m_submit->getWidth() + m_submitInset;
  // Any nonzero use type with a submit image reports only the button zone; the rest of the field
  // gives 0, not a text position. Width 200, a 24-wide image and inset 6 make x 170 and beyond the
  // button zone.
  return TRectangle(fb.getWidth() - w, 0, w, fb.getHeight()).contains(point) ? TSearchField::HIT_BUTTON : 0;
}
