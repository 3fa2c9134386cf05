// The extended label's skin delegate.
#include "mrxs_ui_label_ex.h"

#include <cstdint>

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_label_ex.h"

namespace {

// The byte length of the character at the index: a lead byte with the top bit set takes the byte after it.
int charSize(const char* t, int at, int n) {
  return static_cast<unsigned char>(t[at]) >= 0x80 && at + 1 < n ? 2 : 1;
}

// The bytes of t in the half-open range [from, to).
TString bytes(const char* t, int from, int to) {
  TString s;
  s.setBytes(t + from, to - from);
  return s;
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiLabelEx, TComponentUi)

bool MrxsUiLabelEx::readSkin(TResourceFileReader* reader) {
  // Reads the font, the focused, text and disabled colours, the line height, the line gap and the
  // margin, in this order.
  TObjectRef<TFont> font(reader->readFontRef());
  m_font = font.get();
  m_focused = TColor(static_cast<uint32_t>(reader->readColor()));
  m_text = TColor(static_cast<uint32_t>(reader->readColor()));
  m_disabled = TColor(static_cast<uint32_t>(reader->readColor()));
  m_lineHeight = reader->readInt32();
  m_lineGap = reader->readInt32();
  m_margin = reader->readMargin();
  return true;
}

TComponentUi* MrxsUiLabelEx::clone(TComponentUi* target) {
  // Without a target a new delegate is made; a target of another class gives null.
  auto* to = target ? dynamic_cast<MrxsUiLabelEx*>(target) : new MrxsUiLabelEx();
  if (!to) return nullptr;
  to->m_font = m_font.get();
  to->m_focused = m_focused;
  to->m_text = m_text;
  to->m_disabled = m_disabled;
  to->m_lineHeight = m_lineHeight;
  to->m_lineGap = m_lineGap;
  to->m_margin = m_margin;
  return to;
}

bool MrxsUiLabelEx::publishProperties() {
  setProperty(kFont, 11, &m_font);
  setProperty(kFocusedColour, 4, &m_focused);
  setProperty(kTextColour, 4, &m_text);
  setProperty(kDisabledColour, 4, &m_disabled);
  setProperty(kLineHeight, 0, &m_lineHeight);
  setProperty(kLineGap, 0, &m_lineGap);
  setProperty(kMargin, 5, &m_margin);
  return true;
}

bool MrxsUiLabelEx::refresh(TComponent*) { return mrxs_text::refreshFont(m_font); }

TRectangle MrxsUiLabelEx::textArea(TComponent* label) const {
  TRectangle b = label->getBounds();
  // Bounds of (10, 20, 200, 100) with a margin of 5 all round give (15, 25, 190, 90).
  return TRectangle(b.getX() + m_margin.left, b.getY() + m_margin.top, b.getWidth() - m_margin.left - m_margin.right,
                    b.getHeight() - m_margin.top - m_margin.bottom);
}

bool MrxsUiLabelEx::layout(TComponent* component) {
  auto* label = dynamic_cast<TLabelEx*>(component);
  if (!label) return false;
  TString text = label->getText();
  TTextLineList* lines = label->getLineList();
  // Empty text leaves no lines and keeps the label's bounds as they are.
  if (text.isEmpty()) {
    if (lines) lines->clear();
    return true;
  }
  // The line list is made on first need and handed to the label.
  if (!lines) {
    TObjectRef<TTextLineList> made(new TTextLineList());
    if (made.isNull()) return false;
    label->setLineList(made.get());
    lines = made.get();
  }
  lines->clear();
  TRectangle a = textArea(label);
  TRectangle box = label->getInsetBox();
  // The inset box is placed relative to the text area; lines that start above its bottom are
  // shortened by its width.
  const int boxBottom = a.getY() + box.getY() + box.getHeight();
  const int step = m_lineHeight + m_lineGap;
  const char* t = text.c_str();
  const int n = text.length();
  int y = a.getY(), start = 0;
  // The walk goes character by character, so a two-byte character is measured, kept and broken whole.
  for (int i = 0; i < n;) {
    // A line feed ends the line and stays in it; paint leaves it undrawn.
    if (t[i] == '\n') {
      lines->append(bytes(t, start, i + 1));
      start = i + 1;
      y += step;
      ++i;
      continue;
    }
    int size = charSize(t, i, n);
    int width = m_font.isNull() ? 0 : m_font->getStringWidth(t + start, i + size - start);
    int room = a.getWidth();
    // A box as wide as the text area leaves no room beside it, so the first line starts below the
    // box instead.
    if (box.getWidth() >= a.getWidth() && i == 0)
      y += box.getHeight();
    else if (y < boxBottom)
      room = a.getWidth() - box.getWidth();
    // Breaking needs at least one character already on the line, so a character wider than the
    // room still gets a line to itself.
    if (width > room && i > start) {
      // The character at i begins the next line.
      lines->append(bytes(t, start, i));
      start = i;
      y += step;
    }
    i += size;
  }
  // The last line adds only the line height, with no gap after it.
  if (start < n) {
    lines->append(bytes(t, start, n));
    y += m_lineHeight;
  }
  // Three lines of height 20 with a gap of 4 give 24 + 24 + 20 = 68, and a margin of 5 top and
  // bottom makes 78. A single-line label takes one line height plus the margins.
  int height = (label->isMultiline() ? y - a.getY() : m_lineHeight) + m_margin.top + m_margin.bottom;
  TRectangle b = label->getBounds();
  label->setBounds(TRectangle(b.getX(), b.getY(), b.getWidth(), height));
  return true;
}

bool MrxsUiLabelEx::paint(TComponent* component, CJepGraphics* g) {
  auto* label = dynamic_cast<TLabelEx*>(component);
  if (!label || !g) return false;
  TRectangle a = textArea(label);
  TRectangle old = g->getClip(), o;
  if (!o.intersection(a, old)) return false;
  g->setClip(o);
  paintBackground(label, g);
  TObjectRef<TFont> oldFont(g->getFont());
  TColor oldColour = g->getColor();
  // Without a font the clip is put back and only the background has been drawn.
  if (m_font.isNull()) {
    g->setClip(old);
    return false;
  }
  g->setFont(m_font.get());
  // The disabled colour applies when the label is not focusable or not enabled; otherwise the
  // label takes the focused colour or the text colour.
  g->setColor(!label->isFocusable() || !label->isEnabled() ? m_disabled : label->isFocused() ? m_focused : m_text);
  TRectangle box = label->getInsetBox();
  // The box is moved into the text area's frame with the same offsets layout used, so lines are
  // drawn where they were measured.
  box.setBounds(a.getX() + box.getX(), a.getY() + box.getY(), box.getWidth(), box.getHeight());
  // A line feed ending a line is not drawn.
  auto draw = [&](const TString& line, int x, int y) {
    int len = line.length();
    if (len > 0 && line.c_str()[len - 1] == '\n') --len;
    if (len > 0) g->drawString(CJepPoint(x, y), line.c_str(), len);
  };
  if (TTextLineList* lines = label->getLineList()) {
    bool wide = box.getWidth() >= a.getWidth();
    int y = a.getY();
    if (label->isMultiline()) {
      for (int i = 0; i < lines->count(); ++i) {
        int x = a.getX();
        // Same placement as in layout: the first line goes below a full-width box, and lines go
        // beside a narrower box while above its bottom.
        if (wide && i == 0)
          y += box.getHeight();
        else if (y < box.getY() + box.getHeight())
          x = a.getX() + box.getWidth();
        draw(lines->lineAt(i), x, y);
        y += m_lineHeight + m_lineGap;
        // Stops once the next line starts below the clip.
        if (y > o.getY() + o.getHeight()) break;
      }
    } else if (lines->count() > 0) {
      int x = a.getX();
      if (wide)
        y += box.getHeight();
      else
        x += box.getWidth();
      draw(lines->lineAt(0), x, y);
    }
  }
  // The colour, font and clip go back as they were before.
  g->setColor(oldColour);
  g->setFont(oldFont.get());
  g->setClip(old);
  return false;
}
