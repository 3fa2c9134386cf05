// The label's skin delegate.
#include "mrxs_ui_label.h"

#include <algorithm>
#include <cstdint>

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"

namespace {

// "가나다": the slack a wrapped text keeps before it is cut.
const char kSlack[] = "\xB0\xA1\xB3\xAA\xB4\xD9";
const char kDots[] = "..";

// Byte length of the character at the index: a byte with the top bit set takes the byte after it,
// unless it is the text's last byte, which then counts alone.
int charSize(const TString& text, int at) {
  return static_cast<unsigned char>(text.c_str()[at]) >= 0x80 && at + 1 < text.length() ? 2 : 1;
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiLabel, TComponentUi)

bool MrxsUiLabel::readSkin(TResourceFileReader* reader) {
  // Reads the record in a fixed order: font, six colours, the scroll step as 16 bits, the
  // background flag, line height and line gap. A record in another order shifts every later field.
  TObjectRef<TFont> font(reader->readFontRef());
  m_font = font.get();
  // The colours fill row by row, [0][0], [0][1], [1][0] and so on, which is the same order
  // publishProperties numbers them in.
  for (auto& pair : m_colours)
    for (TColor& c : pair) c = TColor(static_cast<uint32_t>(reader->readColor()));
  m_scrollStep = reader->readInt16();
  m_paintsBackground = reader->readBool();
  m_lineHeight = reader->readInt32();
  m_lineGap = reader->readInt32();
  return true;
}

void MrxsUiLabel::copyLabelFields(MrxsUiLabel* to) const {
  to->m_font = m_font.get();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) to->m_colours[i][j] = m_colours[i][j];
  to->m_scrollStep = m_scrollStep;
  to->m_paintsBackground = m_paintsBackground;
  to->m_lineHeight = m_lineHeight;
  to->m_lineGap = m_lineGap;
}

TComponentUi* MrxsUiLabel::clone(TComponentUi* target) {
  // Without a target a new delegate is made; a target of another class gives null and nothing is
  // copied.
  auto* to = target ? dynamic_cast<MrxsUiLabel*>(target) : new MrxsUiLabel();
  if (!to) return nullptr;
  copyLabelFields(to);
  return to;
}

bool MrxsUiLabel::publishProperties() {
  setProperty(kFont, 11, &m_font);
  // Ids run up from kFocusedColour in the order the loop walks the array, so 10002 to 10007 map to
  // [0][0] through [2][1].
  int id = kFocusedColour;
  for (auto& pair : m_colours)
    for (TColor& c : pair) setProperty(id++, 4, &c);
  setProperty(kScrollStep, 3, &m_scrollStep);
  setProperty(kPaintsBackground, 1, &m_paintsBackground);
  setProperty(kLineHeight, 0, &m_lineHeight);
  setProperty(kLineGap, 0, &m_lineGap);
  return true;
}

void MrxsUiLabel::applyLayoutFont(TComponent* component, TTextModel* model) {
  if (TFont* own = mrxs_text::fontOverride(component, mrxs_text::layoutPair(component))) model->setFont(own);
}

bool MrxsUiLabel::layout(TComponent* component) {
  auto* label = dynamic_cast<TLabel*>(component);
  TTextModel* model = label ? label->getTextModel() : nullptr;
  if (!model) return true;
  // The skin font goes in first so that applyLayoutFont can still replace it with the component's
  // override.
  if (!m_font.isNull()) model->setFont(m_font.get());
  if (label->isEllipsisEnabled() && label->isMultiline()) label->setAlignment(9);
  applyLayoutFont(label, model);
  TRectangle bounds = label->getBounds();
  label->setLineHeight(m_lineHeight, false);
  label->setLineGap(m_lineGap, false);
  // The model takes the same bounds that computeCutText measures against below.
  model->setBounds(bounds);
  label->resetScroll();
  label->startScrollIfNeeded();
  // Runs last, once the model's font is final, so the widths match the font the text is drawn in.
  computeCutText(label, bounds);
  return true;
}

bool MrxsUiLabel::computeCutText(TLabel* label, const TRectangle& r) {
  TTextModel* model = label ? label->getTextModel() : nullptr;
  TFont* font = model ? model->getFontAt(0) : nullptr;
  if (!font || r.getWidth() <= 0 || r.getHeight() <= 0) return false;
  // With the ellipsis off nothing is measured, and any earlier cut text stays on the label.
  if (!label->isEllipsisEnabled()) return true;
  TString text = model->text();
  const char* t = text.c_str();
  int len = text.length();
  int64_t whole = font->getStringWidth(t, len);
  int lines = 1;
  if (label->isMultiline()) {
    int step = label->getLineGap() + font->getHeight();
    // The number of lines that fit, rounded up: a height of 50 with a step of 20 gives (50 + 19) /
    // 20 = 3.
    if (step > 0) lines = (r.getHeight() + step - 1) / step;
  }
  // The whole width over all lines, in 64 bits so a tall, wide rectangle cannot overflow: a width
  // of 100 on 3 lines gives 300.
  int64_t room = static_cast<int64_t>(r.getWidth()) * lines;
  // Multiline text counts as fitting only with the slack string's width to spare.
  int64_t slack = label->isMultiline() ? font->getStringWidth(kSlack, 6) : 0;
  if (room - slack >= whole) {
    label->setEllipsisText(TString());
    return true;
  }
  int dots = font->getStringWidth(kDots, 2);
  // lineStart marks the current line's first byte, and left counts the lines still open, the
  // current one included.
  int lineStart = 0, pos = 0, left = lines;
  while (pos < len) {
    int size = charSize(text, pos);
    // The width of the current line up to and including the character at pos.
    int w = font->getStringWidth(t + lineStart, pos + size - lineStart);
    if (left > 1 && w > r.getWidth()) {
      // The character goes to the next line; one wider than a whole line stays on its own.
      lineStart = pos > lineStart ? pos : pos + size;
      pos = lineStart;
      --left;
      continue;
    }
    if (left == 1 && w + dots > r.getWidth()) {
      int end = pos;
      TString kept;
      kept.setBytes(t + lineStart, end - lineStart);
      // The kept text and the dots are measured again as one string; when that is still too wide,
      // the last whole character is dropped.
      if (font->getStringWidth((kept + kDots).c_str(), -1) > r.getWidth() && end > lineStart) {
        // One more whole character goes, never half of one.
        int p = lineStart, last = lineStart;
        // Steps character by character, so last stops at the start of the final character and
        // never inside a two-byte pair.
        while (p < end) {
          last = p;
          p += charSize(text, p);
        }
        end = last;
      }
      TString cut;
      // The cut keeps everything from the text's start, so the earlier wrapped lines stay whole.
      cut.setBytes(t, end);
      label->setEllipsisText(cut + kDots);
#ifndef ROTEL_STORE_BUILD  // the store's labels take the cut text at their next layout of their own
      model->setLayoutNeeded(true);
#endif
      return true;
    }
    pos += size;
  }
  return true;
}

bool MrxsUiLabel::paint(TComponent* component, CJepGraphics* g) {
  auto* label = dynamic_cast<TLabel*>(component);
  TTextModel* model = label ? label->getTextModel() : nullptr;
  if (!model || !g) return false;
  TRectangle old = g->getClip(), area;
  if (!area.intersection(label->getBounds(), old)) return false;
  g->setClip(area);
  if (m_paintsBackground) paintBackground(label, g);
  // Each paint puts the skin font back, since an override from an earlier state may have replaced
  // it.
  if (!m_font.isNull() && model->getFontAt(0) != m_font.get()) model->setFont(m_font.get());
  mrxs_text::Pair pair = mrxs_text::paintPair(label);
  if (TFont* own = mrxs_text::fontOverride(label, pair)) model->setFont(own);
  TColor colour;
  // Without an override the colour is the first of the state's pair.
  if (!mrxs_text::colourOverride(label, pair, &colour)) colour = m_colours[pair][0];
  g->setColor(colour);
  TString kept = model->text();
  TString cut = label->getEllipsisText();
  // The cut text is shown only while the ticker is idle; a running ticker scrolls the full text.
  bool cutting = label->isEllipsisEnabled() && label->getScrollState() == TLabel::SCROLL_IDLE && !cut.isEmpty();
  // The cut text is swapped in just for this draw, and the full text is put back right after it.
  if (cutting) model->setText(cut, model->isLayoutNeeded());
  int h = model->getTextHeight(), height = model->getBounds().getHeight();
  int align = label->getAlignment();
  // Bit 16 centres the text and bit 32 puts it at the bottom, else it sits at the top: a box of 40
  // with text of 20 gives 10 when centred and 20 at the bottom.
  model->setScrollY((align & 16) ? (height - h) / 2 : (align & 32) ? height - h : 0);
  // The ticker's offset moves the text left as the offset grows.
  model->setScrollX(-label->getScrollOffset(), label->getScrollState() == TLabel::SCROLL_RUNNING);
  model->draw(g);
  if (cutting) model->setText(kept, false);
  g->setClip(old);
  return true;
}

bool MrxsUiLabel::refresh(TComponent*) { return mrxs_text::refreshFont(m_font); }
