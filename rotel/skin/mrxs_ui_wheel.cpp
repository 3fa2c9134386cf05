// The wheel's skin delegate.
#include "mrxs_ui_wheel.h"

#include "jep_graphics.h"
#include "mrxs_ui_label.h"
#include "resource_file_reader.h"
#include "t_label.h"
#include "t_wheel.h"

JEP_IMPLEMENT_CLASS(MrxsUiWheel, TComponentUi)

namespace {
// The row labels' alignment: a horizontal alignment gets the vertical middle, a vertical one the horizontal
// centre.
int rowAlignment(int a) {
  // Only a lone flag is completed: 1 becomes 17, 16 becomes 18; a combined value such as 17 passes
  // through.
  if (a == 1 || a == 2 || a == 4) return a + 16;
  if (a == 8 || a == 16 || a == 32) return a + 2;
  return a;
}
}  // namespace

bool MrxsUiWheel::readSkin(TResourceFileReader* reader) {
  // An absent background, image or font leaves the field as it was.
  TObjectRef<TBackground> bg(reader->readBackground());
  if (!bg.isNull()) {
    bg->setImageMode(2);
    m_background = bg.get();
  }
  TObjectRef<TImage> image(reader->readImageRef());
  if (!image.isNull()) m_selection = image.get();
  // Unlike the background, image and fonts, the margin and both colours are always overwritten.
  m_margin = reader->readMargin();
  for (TObjectRef<TFont>* font : {&m_itemFont, &m_disabledItemFont}) {
    TObjectRef<TFont> read(reader->readFontRef());
    if (!read.isNull()) *font = read.get();
  }
  m_itemColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_disabledItemColour = TColor(static_cast<uint32_t>(reader->readColor()));
  return true;
}

TComponentUi* MrxsUiWheel::clone(TComponentUi* target) {
  // A null target gets a new delegate, one of another type gives null; the copy shares the objects
  // but not the row look, which it builds on its first layout.
  auto* to = target ? dynamic_cast<MrxsUiWheel*>(target) : new MrxsUiWheel();
  if (!to) return nullptr;
  to->m_background = m_background.get();
  to->m_selection = m_selection.get();
  to->m_margin = m_margin;
  to->m_itemFont = m_itemFont.get();
  to->m_disabledItemFont = m_disabledItemFont.get();
  to->m_itemColour = m_itemColour;
  to->m_disabledItemColour = m_disabledItemColour;
  return to;
}

bool MrxsUiWheel::publishProperties() {
  // Binds each id to its field's address; both fonts share one kind number, as do both colours.
  setProperty(kBackground, 8, &m_background);
  setProperty(kSelectionImage, 10, &m_selection);
  setProperty(kMargin, 5, &m_margin);
  setProperty(kItemFont, 11, &m_itemFont);
  setProperty(kDisabledItemFont, 11, &m_disabledItemFont);
  setProperty(kItemColour, 4, &m_itemColour);
  setProperty(kDisabledItemColour, 4, &m_disabledItemColour);
  return true;
}

TBackground* MrxsUiWheel::getBackground(TComponent* component) {
  if (TBackground* own = TComponentUi::getBackground(component)) return own;
  return m_background.get();
}

bool MrxsUiWheel::layout(TComponent* component) {
  auto* wheel = dynamic_cast<TWheel*>(component);
  if (!wheel) return false;
  int n = wheel->getRowCount();
  if (n < 1) return true;
  TRectangle b = wheel->getBounds();
  const TMargin& m = m_margin;
  int inner = b.getWidth() - m.left - m.right;
  // With a height of 150, top and bottom margins of 5 and 3 rows, the pitch is 140 / 3 = 46.
  int p = (b.getHeight() - m.top - m.bottom) / n;
  int align = rowAlignment(wheel->getTextAlignment());
  // The n + 2 labels then sit at y = -41, 5, 51, 97 and 143: one above and one below the visible
  // rows.
  for (int i = 0; i < n + 2; ++i) {
    // A later layout moves the row labels the wheel already has rather than adding another set.
    TObjectRef<TImageLabel> label(i < wheel->getComponentCount() ? dynamic_cast<TImageLabel*>(wheel->getComponent(i))
                                                                 : nullptr);
    // A child that is not an image label is not reused; a new label is made and appended.
    bool made = label.isNull();
    if (made) {
      label = new TImageLabel();
      if (label.isNull()) return true;
      label->setFocusable(true);
    }
    label->setBounds(m.left, m.top - p + i * p, inner, p);
    if (made) wheel->add(label.get());
    // Built once from an unshared copy of the first label's delegate and kept for every later row
    // and layout; line height is 0 without an item font.
    if (m_rowLook.isNull()) {
      if (TComponentUi* ui = label->getComponentUi()) {
        m_rowLook = ui->getUnshared(false);
        if (!m_rowLook.isNull()) {
          if (!m_itemFont.isNull()) m_rowLook->assignProperty(MrxsUiLabel::kFont, m_itemFont.get());
          m_rowLook->assignProperty(MrxsUiLabel::kFocusedColour, &m_itemColour);
          m_rowLook->assignProperty(MrxsUiLabel::kFocusableColour, &m_itemColour);
          m_rowLook->assignProperty(MrxsUiLabel::kDisabledColour, &m_disabledItemColour);
          int lineHeight = m_itemFont.isNull() ? 0 : m_itemFont->getHeight();
          m_rowLook->assignProperty(MrxsUiLabel::kLineHeight, &lineHeight);
        }
      }
    }
    if (!m_rowLook.isNull()) label->setComponentUi(m_rowLook.get(), true);
    label->put(TString("fontInfo.disabledFont"), TObjectRef<IObject>(m_disabledItemFont.get()));
    label->setAlignment(align);
    label->setEllipsisEnabled(true);
    label->setLayoutNeeded(true);
  }
  return true;
}

bool MrxsUiWheel::paint(TComponent* component, CJepGraphics* g) {
  auto* wheel = dynamic_cast<TWheel*>(component);
  if (!wheel || !g) return false;
  TRectangle b = wheel->getBounds(), old = g->getClip(), overlap;
  // False without drawing when the wheel lies wholly outside the clip.
  if (!overlap.intersection(b, old)) return false;
  g->setClip(overlap);
  paintBackground(wheel, g);
  g->translate(CJepPoint(b.getX(), b.getY()));
  int shift = wheel->getScrollOffset().y;
  // Shifting the rows by the scroll offset turns the drum; it is undone before the selection
  // image, which stays put.
  g->translate(CJepPoint(0, -shift));
  int n = wheel->getRowCount();
  int count = wheel->getItemCount();
  bool wrap = wheel->isCyclic() && count > n;
  // With 3 rows and item 5 selected, k = 3, so labels 0 to 4 get items 3 to 7.
  int k = wheel->getSelectedIndex() - (n - 1) / 2 - 1;
  int labels = n + 2 < wheel->getComponentCount() ? n + 2 : wheel->getComponentCount();
  for (int i = 0; i < labels; ++i, ++k) {
    int item = k;
    // Unwrapped, rows before the first item stay empty and the loop stops after the last; wrapped,
    // k below 0 takes from the end and k past the end restarts at 0.
    if (k < 0) {
      if (!wrap) continue;
      item = k + count;
    } else if (k > count - 1) {
      if (!wrap) break;
      k = item = 0;
    }
    auto* label = dynamic_cast<TLabel*>(wheel->getComponent(i));
    TString text, value;
    bool enabled = true;
    if (!label || !wheel->getItem(item, text, value, enabled)) continue;
    label->setText(text);
    label->setEnabled(enabled);
    label->paint(g);
  }
  g->translate(CJepPoint(0, shift));
  if (!m_selection.isNull() && n > 0) {
    int p = (b.getHeight() - m_margin.top - m_margin.bottom) / n;
    // Drawn at the wheel's vertical centre, one pitch high and wheel-wide.
    if (p > 0 && b.getWidth() > 0)
      g->drawImageRegion(CJepPoint(0, (b.getHeight() - p) / 2), m_selection.get(), TRectangle(0, 0, b.getWidth(), p), 0,
                         true);
  }
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  g->setClip(old);
  return true;
}

int MrxsUiWheel::containsPoint(TComponent* component, const CJepPoint& point) {
  auto* wheel = dynamic_cast<TWheel*>(component);
  if (!wheel) return -1;
  int count = wheel->getItemCount();
  if (count < 1) return -1;
  TRectangle b = wheel->getBounds();
  const TMargin& m = m_margin;
  if (!TRectangle(0, 0, b.getWidth() - m.left - m.right, b.getHeight() - m.top - m.bottom).contains(point)) return -1;
  int n = wheel->getRowCount();
  int h = (n - 1) / 2;
  // A point on no row label counts as the middle row.
  int r = h;
  for (int i = 0; i < n + 2 && i < wheel->getComponentCount(); ++i) {
    TComponent* child = wheel->getComponent(i);
    if (child && child->getBounds().contains(point)) {
      // Label i shows row i - 1, as label 0 sits above the visible rows; with 3 rows a hit on
      // label 3 gives the item after the selection.
      r = i - 1;
      break;
    }
  }
  int index = wheel->getSelectedIndex() + r - h;
  // Unwrapped, an index beyond either end gives -1; cyclic, it wraps by one count.
  if (!wheel->isCyclic() || count <= n) return index < 0 || index > count - 1 ? -1 : index;
  if (index < 0) index += count;
  if (index > count - 1) index -= count;
  return index;
}
