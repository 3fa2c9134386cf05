// The text model: its data and common operations, and the concrete model's breaking, geometry, editing and drawing.
#include "t_text_model.h"

#include <algorithm>
#include <cstring>

#include "jep_graphics.h"

namespace {

// "가", the widest common character, by which the line breaking estimates how many bytes a line holds.
const char kWideChar[] = "\xB0\xA1";

// A byte at or above 0x80 starts a two-byte character (as in kWideChar); every character walk in
// this file uses this test to step 1 or 2 bytes.
bool isLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Alignment bits the model acts on.
constexpr uint32_t kLeft = 1, kCentre = 2, kRight = 4;

// The removal rule on any string: the bytes lower..upper-1, cut at character starts.
bool removeRange(TString& text, int from, int to) {
  // Either order of from and to is accepted, so removeRange(text, 3, 1) on "abcd" removes bytes
  // 1..2 and leaves "ad"; an empty range or any end outside 0..len changes nothing and answers
  // false.
  int len = text.length();
  if (from < 0 || to < 0 || from > len || to > len || from == to) return false;
  int lower = std::min(from, to), upper = std::max(from, to);
  if (lower == 0 && upper == len) {
    text.clear();
  } else {
    text = text.substring(0, lower) + text.substring(upper);
  }
  return true;
}

// The start and size of the character that ends at or covers position - 1 (position clamped to the text).
bool charBefore(const TString& text, int position, int* start, int* size) {
  int len = text.length();
  if (len == 0 || position <= 0) return false;
  position = std::min(position, len);
  const char* t = text.c_str();
  int p = 0;
  for (;;) {
    // A lead byte in the last position counts as one byte, so a cut-off character never reaches
    // past the end.
    int s = isLead(t[p]) && p + 1 < len ? 2 : 1;
    // With "a" followed by a two-byte character (length 3), position 3 or 2 both give start 1 and
    // size 2: a position inside a character names that whole character.
    if (p + s >= position) {
      *start = p;
      *size = s;
      return true;
    }
    p += s;
  }
}

}  // namespace

// ---- TTextModel ----

TTextModel::TTextModel() { reset(); }

TTextModel::~TTextModel() = default;

// Same sizing rule as charBefore, but on any buffer: 2 only when a lead byte has a byte after it
// within length.
int TTextModel::charSizeIn(const char* text, int length, int pos) {
  return pos + 1 < length && isLead(text[pos]) ? 2 : 1;
}

// Negative line height and gap mean "not chosen yet"; layout fills them from the font. The model
// ends with exactly one run, medium plain, whose length stays 0 until setText or an edit stretches
// it.
void TTextModel::reset() {
  m_multiline = false;
  m_aux = false;
  m_alignment = 0;
  m_text.clear();
  m_textWidth = 0;
  m_lineHeight = -1;
  m_lineGap = -1;
  m_maxLength = kDefaultMaxLength;
  m_selStart = m_selEnd = 0;
  m_scrollX = 0;
  m_scrollXActive = false;
  m_scrollY = 0;
  m_extra = 0;
  m_needsLayout = true;
  m_bounds = TRectangle(0, 0, 0, 0);
  m_lines.clear();
  m_runs.clear();
  std::unique_ptr<TFontRun> run(new TFontRun());
  if (!run) return;
  run->font = new TFont("", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
  m_runs.push_back(std::move(run));
}

// The base model's geometry and editing defaults do nothing and answer 0, false or an empty
// rectangle; TTextModelEx overrides each of them.
void TTextModel::setLineHeight(int) {}
int TTextModel::getLineHeight(int) { return 0; }
void TTextModel::setLineGap(int) {}
int TTextModel::getLineGap() { return 0; }
bool TTextModel::insertText(const char*, int, int) { return false; }
bool TTextModel::removeText(int, int) { return false; }
TRectangle TTextModel::getCharRect(int) { return TRectangle(); }
int TTextModel::removeCharBefore(int) { return 0; }
int TTextModel::getTextHeight() { return 0; }
int TTextModel::getPositionAt(int, int) { return 0; }

// The walk from the start lands on a character start: with "a" plus a two-byte character, position
// 3 steps 0, 1, 3 and answers 1. Positions outside 1..len come back unchanged.
int TTextModel::getPrevCharPos(int position) {
  int len = m_text.length();
  if (position <= 0 || position > len) return position;
  int p = 0, last = 0;
  while (p < position) {
    last = p;
    p += charSizeAt(p);
  }
  return last;
}

int TTextModel::getNextCharPos(int position) {
  int len = m_text.length();
  // Negative positions and positions at or past the end come back unchanged; with "a" plus a
  // two-byte character, both 1 and 2 give 3.
  if (position < 0 || position >= len) return position;
  // Walked from the start, so that a position inside a character gives that character's end, never a byte in the
  // middle of the next one.
  int p = 0;
  while (p <= position) p += charSizeAt(p);
  return p;
}

int TTextModel::getLineAtY(int y) {
  layIfNeeded();
  if (m_lines.empty()) return 0;
  int gap = getLineGap();
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const TTextLine& l = *m_lines[i];
    if (y < m_scrollY + l.y + l.height + gap) return static_cast<int>(i);
  }
  return static_cast<int>(m_lines.size()) - 1;
}

// Without a first font nothing happens and the layout stays pending; otherwise the pending flag is
// cleared even when breakLines gives up, so a zero-sized or empty model is not broken again until
// something marks it.
void TTextModel::layout() {
  if (!firstFont()) return;
  if (m_multiline) {
    if (breakLines()) positionLines();
  } else {
    layoutSingleLine();
  }
  m_needsLayout = false;
}

// Width sums each run over its share of the text, runs longer than the text being cut at its end;
// height is the tallest run font, or the set line height if larger.
void TTextModel::layoutSingleLine() {
  clearLines();
  m_linesText = m_text;
  const char* t = m_text.c_str();
  int len = m_text.length();
  int width = 0, height = m_lineHeight, at = 0;
  for (const auto& run : m_runs) {
    int n = std::max(0, std::min(run->length, len - at));
    if (run->font.get()) {
      width += run->font->getStringWidth(t + at, n);
      height = std::max(height, run->font->getHeight());
    }
    at += n;
  }
  if (m_lineGap < 0) m_lineGap = 2;
  m_textWidth = width;
  m_lineHeight = height;
  std::unique_ptr<TTextLine> line(new TTextLine());
  if (!line) return;
  int end = 0, size = 0;
  while (end < len && !isLineBreak(t[end], end + 1 < len ? t[end + 1] : 0, &size)) end += charSizeAt(end);
  line->start = 0;
  // end is inclusive, so an empty text, or one starting with a break, gives end -1, which
  // getLineText reads as an empty line.
  line->end = end - 1;
  line->width = width;
  line->height = height;
  // free is negative when the text is wider than the bounds; centre is tested before right, and no
  // bit keeps x at 0.
  int free = m_bounds.getWidth() - width;
  line->x = (m_alignment & kCentre) ? free / 2 : (m_alignment & kRight) ? free : 0;
  m_lines.push_back(std::move(line));
}

// Only the first run's font changes; handing in the font it already has answers true without
// asking for layout.
bool TTextModel::setFont(TFont* font) {
  if (!font || m_runs.empty()) return false;
  if (m_runs[0]->font.get() == font) return true;
  m_runs[0]->font = font;
  m_needsLayout = true;
  return true;
}

// With no runs the answer is 3, which is none of the effects 0 to 2 that the drawing gives an
// edge.
int TTextModel::getTextEffect() { return m_runs.empty() ? 3 : m_runs[0]->effect; }

void TTextModel::setTextEffect(int effect) {
  if (!m_runs.empty()) m_runs[0]->effect = effect;
}

// The bytes start..end inclusive of the laid-out line; a missing line or one with end before start
// gives an empty string.
TString TTextModel::getLineText(int line) {
  TTextLine* l = getLine(line);
  if (!l || l->end < l->start) return TString();
  TString out;
  out.setBytes(m_text.c_str() + l->start, l->end - l->start + 1);
  return out;
}

TTextLine* TTextModel::getLine(int line) {
  layIfNeeded();
  if (line < 0 || line >= static_cast<int>(m_lines.size())) return nullptr;
  return m_lines[line].get();
}

// Extra runs are dropped and the first one stretched over the new text; mark false keeps the old
// lines, which the drawing clamps to the new text's end.
void TTextModel::setText(const TString& text, bool mark) {
  m_text = text;
  if (m_runs.size() > 1) m_runs.resize(1);
  firstRunSpansText();
  m_needsLayout = mark;
}

TString& TTextModel::getText(TString& out) const {
  out = m_text;
  return out;
}

// With a single run this keeps getFontAt and getRunAt answering for every byte after an edit.
void TTextModel::firstRunSpansText() {
  if (!m_runs.empty()) m_runs[0]->length = m_text.length();
}

void TTextModel::setAlignment(uint32_t bits) {
  if (bits == m_alignment) return;
  m_alignment = bits;
  m_needsLayout = true;
}

void TTextModel::setMultiline(bool on) {
  if (on == m_multiline) return;
  m_multiline = on;
  m_needsLayout = true;
}

// Only a change of width asks for layout, since line breaking and alignment read the width;
// position and height are read at drawing time.
void TTextModel::setBounds(const TRectangle& bounds) {
  if (bounds.getWidth() != m_bounds.getWidth()) m_needsLayout = true;
  m_bounds = bounds;
}

// Stored in order whichever end comes first; any end outside 0..len leaves the old selection and
// answers false. Character boundaries are not checked.
bool TTextModel::setSelection(int a, int b) {
  int len = m_text.length();
  if (a < 0 || b < 0 || a > len || b > len) return false;
  m_selStart = std::min(a, b);
  m_selEnd = std::max(a, b);
  return true;
}

bool TTextModel::getSelection(int* start, int* end) const {
  if (!start || !end) return false;
  *start = m_selStart;
  *end = m_selEnd;
  return true;
}

int TTextModel::getCharSize(int position) const {
  if (position < 0 || position >= m_text.length()) return 0;
  return charSizeAt(position);
}

// Lines exclude their breaking bytes, so the break right after a line (end + 1) counts as that
// line's. A position at or past the end belongs to the last line, which is -1 when there are no
// lines.
int TTextModel::getLineAt(int position) {
  layIfNeeded();
  int count = static_cast<int>(m_lines.size());
  int len = m_text.length();
  if (position >= len) return count - 1;
  if (position < 0) return 0;
  const char* t = m_text.c_str();
  for (int i = 0; i < count; ++i) {
    const TTextLine& l = *m_lines[i];
    if (l.start <= position && position <= l.end) return i;
    int size = 0;
    if (l.end + 1 == position && isLineBreak(t[position], position + 1 < len ? t[position + 1] : 0, &size)) return i;
  }
  return 0;
}

int TTextModel::getLineCount() {
  layIfNeeded();
  return static_cast<int>(m_lines.size());
}

// -1 for an empty text; a line index out of range answers the whole-text width that single-line
// layout stored.
int TTextModel::getLineWidth(int line) {
  layIfNeeded();
  if (m_text.isEmpty()) return -1;
  if (line >= 0 && line < static_cast<int>(m_lines.size())) return m_lines[line]->width;
  return m_textWidth;
}

// Reads the current lines without laying out, the index clamped into range.
int TTextModel::getLineTop(int line) const {
  if (m_lines.empty()) return 0;
  line = std::max(0, std::min(line, static_cast<int>(m_lines.size()) - 1));
  return m_lines[line]->y;
}

// With runs of 3 and 2 bytes, position 4 falls in the second; position 0 also matches an empty
// run, so an empty text still answers with the first font.
TFont* TTextModel::getFontAt(int position) const {
  int at = 0;
  for (const auto& run : m_runs) {
    if ((position >= at && position < at + run->length) || (position == 0 && run->length == 0)) return run->font.get();
    at += run->length;
  }
  return nullptr;
}

TFontRun* TTextModel::getRun(int index) const {
  if (index < 0 || index >= static_cast<int>(m_runs.size())) return nullptr;
  return m_runs[index].get();
}

// Unlike getFontAt, only positions inside the text match, so the position equal to the length
// answers null.
TFontRun* TTextModel::getRunAt(int position) const {
  if (position < 0 || position >= m_text.length()) return nullptr;
  int at = 0;
  for (const auto& run : m_runs) {
    if (position >= at && position < at + run->length) return run.get();
    at += run->length;
  }
  return nullptr;
}

// "\r\n" is one two-byte break, a lone '\r' or '\n' one byte; size gets 0 for any other byte.
// Callers pass 0 as next at the end of the text.
bool TTextModel::isLineBreak(char byte, char next, int* size) {
  int s = byte == '\n' ? 1 : byte == '\r' ? (next == '\n' ? 2 : 1) : 0;
  if (size) *size = s;
  return s != 0;
}

// Layout runs before the empty test so a pending layout is still done for an empty text.
void TTextModel::draw(CJepGraphics* g) {
  if (!g || !firstFont()) return;
  layIfNeeded();
  if (m_text.isEmpty()) return;
  if (m_multiline) {
    drawMultiLine(g);
  } else {
    drawSingleLine(g);
  }
}

// One offset copy under the main text, chosen by the first run's effect or style bits, first match
// winning: 0 or bit 32 dark one pixel up, 1 or bit 64 light one pixel down, 2 or bit 128 the
// font's shadow colour one pixel up. Callers restore the colour and draw the text on top.
void TTextModel::drawEdge(CJepGraphics* g, const CJepPoint& at, const char* bytes, int length) {
  TFontRun* run = m_runs[0].get();
  int style = run->style;
  if (run->effect == 0 || (style & 32)) {
    g->setColor(TColor(kDarkEdge));
    g->drawString(CJepPoint(at.x, at.y - 1), bytes, length);
  } else if (run->effect == 1 || (style & 64)) {
    g->setColor(TColor(kLightEdge));
    g->drawString(CJepPoint(at.x, at.y + 1), bytes, length);
  } else if (run->effect == 2 || (style & 128)) {
    g->setColor(run->font->getShadowColor());
    g->drawString(CJepPoint(at.x, at.y - 1), bytes, length);
  }
}

// Draws a line piece by piece, each run in its own font and colour, x advancing by each piece's
// measured width; runStart is the text offset where firstRun begins.
void TTextModel::drawLineRuns(CJepGraphics* g, TTextLine* line, int firstRun) {
  if (!g || !line || firstRun < 0 || firstRun >= static_cast<int>(m_runs.size())) return;
  const char* t = m_text.c_str();
  int len = m_text.length();
  int runStart = 0;
  for (int i = 0; i < firstRun; ++i) runStart += m_runs[i]->length;
  int from = line->start;
  int lineEnd = std::min(line->end + 1, len);
  int x = m_bounds.getX() + line->x + m_scrollX;
  for (size_t i = firstRun; i < m_runs.size(); ++i) {
    TFontRun* run = m_runs[i].get();
    int runEnd = runStart + run->length;
    // Runs are in text order, so the first run starting past the line ends the drawing.
    if (runStart > line->end) break;
    int to = std::min(runEnd, lineEnd);
    if (to > from && run->font.get()) {
      TFont* font = run->font.get();
      g->setFont(font);
      // Fonts are aligned to the line's bottom: a font 4 pixels shorter than the line is drawn 4
      // pixels lower.
      int y = m_bounds.getY() + line->y + (line->height - font->getHeight()) + m_scrollY;
      if (run->effect == 0) {
        g->setColor(TColor(kRunDarkEdge));
        g->drawString(CJepPoint(x, y - 1), t + from, to - from);
      } else if (run->effect == 1) {
        g->setColor(TColor(kLightEdge));
        g->drawString(CJepPoint(x, y + 1), t + from, to - from);
      }
      g->setColor(run->colour);
      g->drawString(CJepPoint(x, y), t + from, to - from);
      x += font->getStringWidth(t + from, to - from);
    }
    // A run that ends before the line starts leaves from where it was.
    from = std::max(from, to);
    runStart = runEnd;
  }
}

bool TTextModel::insertString(TString& text, const char* insert, int position, int count, int maximum) {
  if (!insert || count <= 0) return false;
  // The limit holds for the bytes that really go in, whatever count the caller claims.
  size_t n = std::strlen(insert);
  int len = text.length();
  if (n == 0 || position < 0 || position > len) return false;
  // Sums in long long so a length near the int limit cannot wrap; with maximum 10 and 8 bytes
  // present, inserting "abc" (11) is refused rather than cut to fit.
  if (static_cast<long long>(len) + static_cast<long long>(n) > maximum) return false;
  if (static_cast<long long>(len) + static_cast<long long>(n) > TString::kMaxLength) return false;
  TString out;
  // Prefix, inserted bytes and remainder are copied into one new buffer; position is not checked
  // against character starts.
  char* buf = out.getBuffer(len + static_cast<int>(n));
  if (!buf) return false;
  std::memcpy(buf, text.c_str(), static_cast<size_t>(position));
  std::memcpy(buf + position, insert, n);
  std::memcpy(buf + position + n, text.c_str() + position, static_cast<size_t>(len - position));
  text = out;
  return true;
}

// An empty range inside the text succeeds with nothing removed, where removeRange would answer
// false.
bool TTextModel::removeString(TString& text, int from, int to) {
  if (from == to && from >= 0 && from <= text.length()) return true;
  return removeRange(text, from, to);
}

// The byte count removed, or 0 when nothing precedes position.
int TTextModel::removeCharBefore(TString& text, int position) {
  int start = 0, size = 0;
  if (!charBefore(text, position, &start, &size)) return 0;
  return removeRange(text, start, start + size) ? size : 0;
}

TFont* TTextModel::firstFont() const { return m_runs.empty() ? nullptr : m_runs[0]->font.get(); }

// Width of the half-open byte range in the first font only, 0 for an empty or reversed range.
int TTextModel::widthOf(int from, int to) const {
  TFont* font = firstFont();
  if (!font || to <= from) return 0;
  return font->getStringWidth(m_text.c_str() + from, to - from);
}

void TTextModel::clearLines() { m_lines.clear(); }

// ---- TTextModelEx ----

TTextModelEx::TTextModelEx() { m_aux = false; }

TTextModelEx* TTextModelEx::create() { return new TTextModelEx(); }

void TTextModelEx::setLineHeight(int height) {
  if (height == m_lineHeight) return;
  m_lineHeight = height;
  m_needsLayout = true;
}

// Per-line height once laid out; an empty text or a line out of range answers the set or derived
// height, -1 before any layout. No layout is triggered here.
int TTextModelEx::getLineHeight(int line) {
  if (m_text.isEmpty() || line < 0 || line >= static_cast<int>(m_lines.size())) return m_lineHeight;
  return m_lines[line]->height;
}

void TTextModelEx::setLineGap(int gap) {
  if (gap == m_lineGap) return;
  m_lineGap = gap;
  m_needsLayout = true;
}

int TTextModelEx::getLineGap() { return m_lineGap; }

// count only has to be positive; the inserted length comes from the terminator. Success asks for
// layout and stretches the single run over the text.
bool TTextModelEx::insertText(const char* text, int position, int count) {
  if (!insertString(m_text, text, position, count, m_maxLength)) return false;
  m_needsLayout = true;
  firstRunSpansText();
  return true;
}

bool TTextModelEx::removeText(int from, int to) {
  if (!removeRange(m_text, from, to)) return false;
  m_needsLayout = true;
  firstRunSpansText();
  return true;
}

// Removal goes through removeText so layout and the run length follow; the answer is the
// character's size, 1 or 2.
int TTextModelEx::removeCharBefore(int position) {
  int start = 0, size = 0;
  if (!charBefore(m_text, position, &start, &size)) return 0;
  return removeText(start, start + size) ? size : 0;
}

// At least one line, gaps only between lines: 3 lines of height 16 with gap 3 give 3 * 19 - 3 =
// 54.
int TTextModelEx::getTextHeight() {
  layIfNeeded();
  int lines = std::max(1, static_cast<int>(m_lines.size()));
  return lines * (m_lineHeight + m_lineGap) - m_lineGap;
}

// The last character start at or before target (clamped to the length), walking from from, which
// must itself be a character start: for "a", a two-byte character, "b", target 2 walks 0, 1, 3 and
// gives 1.
int TTextModelEx::alignToCharBoundary(int from, int target) const {
  int len = m_text.length();
  if (target > len) target = len;
  int p = from, last = from;
  while (p <= target) {
    last = p;
    if (p >= len) break;
    p += charSizeAt(p);
  }
  return last;
}

// end is inclusive, so a zero-length line gets end start - 1; x and height come later from
// positionLines.
void TTextModelEx::addLine(int start, int length, int y) {
  std::unique_ptr<TTextLine> line(new TTextLine());
  if (!line) return;
  line->start = start;
  line->end = start + length - 1;
  line->width = widthOf(start, start + length);
  line->y = y;
  m_lines.push_back(std::move(line));
}

// true only when lines were built, which is when layout goes on to position them.
bool TTextModelEx::breakLines() {
  int boundsWidth = m_bounds.getWidth();
  if (boundsWidth < 1 || m_bounds.getHeight() <= 0) {
    // The old lines stay only while they describe the text: lines of an earlier text could lie past this one's
    // end or inside its characters.
    if (!m_linesText.equals(m_text)) clearLines();
    return false;
  }
  clearLines();
  m_linesText = m_text;
  int len = m_text.length();
  if (len == 0) return false;
  TFont* font = firstFont();
  if (m_lineHeight < 0) m_lineHeight = font->getHeight();
  // An unset gap is a fifth of the line height: 16 gives 3.
  if (m_lineGap < 0) m_lineGap = m_lineHeight / 5;
  const char* t = m_text.c_str();
  int step = m_lineHeight + m_lineGap;
  // The estimate of a line's bytes; a font in which the wide character measures nothing estimates one character.
  int wide = font->getStringWidth(kWideChar, 2);
  // The estimate counts whole wide characters: bounds 100 wide and a wide character of 12 give 100
  // / 12 = 8 characters, 16 bytes.
  int estimate = wide > 0 ? boundsWidth / wide * 2 : 2;
  estimate = std::min(std::max(estimate, 0), len);
  int lineStart = 0, lastFit = 0, scan = 0, y = 0;
  while (scan < len) {
    // A line break within the estimate ends the line as it is.
    int p = scan, size = 0;
    bool found = false;
    // A break found within the estimate ends the line at its first byte; the next line starts
    // after the break's one or two bytes.
    while (p < len && p < scan + estimate) {
      if (isLineBreak(t[p], p + 1 < len ? t[p + 1] : 0, &size)) {
        found = true;
        break;
      }
      p += charSizeAt(p);
    }
    if (found) {
      addLine(lineStart, p - lineStart, y);
      y += step;
      scan = lineStart = p + size;
      continue;
    }
    // Otherwise start from the estimate at a character start and back off five bytes at a time
    // while it is too wide; the fitting length becomes the next line's estimate.
    scan = alignToCharBoundary(lineStart, scan + estimate);
    while (scan > lineStart && widthOf(lineStart, scan) > boundsWidth)
      scan = alignToCharBoundary(lineStart, std::max(lineStart, scan - 5));
    estimate = scan - lineStart;
    bool breakMet = false;
    // Then grow one character at a time, lastFit holding the last end that fit; the line ends at
    // lastFit once the width is exceeded, or right before a break met on the way.
    while (scan <= len && lineStart < len) {
      if (breakMet || widthOf(lineStart, scan) > boundsWidth) {
        // At least one character goes on every line, however narrow the bounds.
        int lineEnd = breakMet || lastFit > lineStart ? lastFit : scan;
        addLine(lineStart, lineEnd - lineStart, y);
        y += step;
        lineStart = breakMet || lastFit <= lineStart ? scan : lastFit;
        break;
      }
      // Reaching the end leaves the rest for the final line added after the loop.
      if (scan == len) break;
      lastFit = scan;
      if (isLineBreak(t[scan], scan + 1 < len ? t[scan + 1] : 0, &size)) {
        breakMet = true;
        scan += size;
      } else {
        scan += charSizeAt(scan);
      }
    }
    if (scan < lineStart) scan = lineStart;
  }
  if (lineStart < len) addLine(lineStart, len - lineStart, y);
  return true;
}

// Lines are stacked by index at equal steps; the left bit wins over centre, and with neither set a
// line goes against the right edge.
void TTextModelEx::positionLines() {
  int boundsWidth = m_bounds.getWidth();
  for (size_t i = 0; i < m_lines.size(); ++i) {
    TTextLine& l = *m_lines[i];
    l.y = static_cast<int>(i) * (m_lineHeight + m_lineGap);
    l.height = m_lineHeight;
    l.x = (m_alignment & kLeft) ? 0 : (m_alignment & kCentre) ? (boundsWidth - l.width) / 2 : boundsWidth - l.width;
  }
}

// Answers the character whose middle lies past x: with 8-pixel characters from 0, x 10 gives the
// second (4 > 10 fails, 12 > 10 holds). Counting starts at the scroll offset when the line is
// wider than the bounds.
int TTextModelEx::getPositionAt(int line, int x) {
  layIfNeeded();
  int count = static_cast<int>(m_lines.size());
  if (count == 0) return 0;
  line = std::max(0, std::min(line, count - 1));
  const TTextLine& l = *m_lines[line];
  const char* t = m_text.c_str();
  int len = m_text.length();
  int running = l.width > m_bounds.getWidth() ? m_scrollX : l.x;
  int size = 0;
  // A line holding only a break byte answers its start.
  if (l.end == l.start && l.start < len && isLineBreak(t[l.start], 0, &size)) return l.start;
  TFont* font = firstFont();
  int result = l.end + 1;
  for (int p = l.start; p <= l.end && p < len;) {
    int s = charSizeAt(p);
    int w = font ? font->getStringWidth(t + p, s) : 0;
    running += w;
    if (running - w / 2 > x) {
      result = p;
      break;
    }
    p += s;
  }
  if (result == l.end + 1 && line < count - 1 &&
      !(result < len && isLineBreak(t[result], result + 1 < len ? t[result + 1] : 0, &size))) {
    // The caret of a wrapped line stays on that line: before its last character.
    int p = l.start, last = l.start;
    while (p <= l.end && p < len) {
      last = p;
      p += charSizeAt(p);
    }
    result = last;
  }
  return result;
}

// The rectangle is relative to the bounds' origin, without scroll; position may equal the length,
// for the caret after the text.
TRectangle TTextModelEx::getCharRect(int position) {
  layIfNeeded();
  int len = m_text.length();
  if (position < 0 || position > len) return TRectangle();
  TFont* font = firstFont();
  if (!font) return TRectangle();
  int h = font->getHeight();
  int size = position < len ? charSizeAt(position) : 0;
  if (m_multiline && len > 0) {
    // Without laid-out lines there is nowhere to put the caret.
    if (m_lines.empty()) return TRectangle();
    for (const auto& line : m_lines) {
      // The byte right after a line (end + 1) counts for that line, so the caret after its last
      // character stays on it; the first matching line wins.
      if (line->start <= position && position <= line->end + 1)
        return TRectangle(line->x + widthOf(line->start, position), line->y, widthOf(position, position + size), h);
    }
    const TTextLine& last = *m_lines.back();
    // Past every line the caret sits after the last line's text, half a font height wide.
    return TRectangle(last.x + widthOf(last.start, len), last.y, h / 2, h);
  }
  int x = widthOf(0, position);
  int free = m_bounds.getWidth() - m_textWidth;
  // Alignment shifts x only when the text fits, as drawSingleLine does when not scrolled.
  if (free >= 0) x += (m_alignment & kCentre) ? free / 2 : (m_alignment & kRight) ? free : 0;
  int width = len == 0 || position == len ? h / 2 : widthOf(position, position + size);
  // The font is centred vertically within the line height.
  return TRectangle(x, (m_lineHeight - h) / 2, width, h);
}

void TTextModelEx::drawSingleLine(CJepGraphics* g) {
  TFont* font = firstFont();
  int x = m_bounds.getX();
  // An active horizontal scroll replaces the alignment offset.
  if (m_scrollXActive) {
    x += m_scrollX;
  } else {
    int free = m_bounds.getWidth() - m_textWidth;
    x += (m_alignment & kCentre) ? free / 2 : (m_alignment & kRight) ? free : 0;
  }
  int y = m_bounds.getY() + m_scrollY + (m_lineHeight - font->getHeight()) / 2;
  TColor colour = g->getColor();
  g->setFont(font);
  // The edge copy spans the whole text while the main draw covers only the first line's bytes.
  drawEdge(g, CJepPoint(x, y), m_text.c_str(), m_text.length());
  g->setColor(colour);
  if (m_lines.empty()) return;
  // Lines laid out for a longer text (a delegate draws a cut form over the full text's layout) stop at its end.
  const TTextLine& line = *m_lines[0];
  int end = std::min(line.end, m_text.length() - 1);
  if (end >= line.start) g->drawString(CJepPoint(x, y), m_text.c_str() + line.start, end - line.start + 1);
}

// Lines are in top-to-bottom order, so lines above the clip are skipped and the first one below it
// ends the drawing.
void TTextModelEx::drawMultiLine(CJepGraphics* g) {
  TFont* font = firstFont();
  g->setFont(font);
  TColor colour = g->getColor();
  TRectangle clip = g->getClip();
  const char* t = m_text.c_str();
  int len = m_text.length();
  int fontHeight = font->getHeight();
  for (const auto& line : m_lines) {
    int x = m_bounds.getX() + line->x + m_scrollX;
    int y = m_bounds.getY() + line->y + m_scrollY;
    if (y + fontHeight < clip.getY()) continue;
    if (y >= clip.getBottom()) break;
    int size = 0;
    // Lines laid out for a longer text stop at this text's end.
    if (line->start >= len) break;
    if (line->end == line->start && isLineBreak(t[line->start], 0, &size)) continue;
    if (line->y + m_scrollY + m_lineHeight < 1) continue;
    // The line's end is clamped to the text so only bytes present are drawn.
    int n = std::min(line->end, len - 1) - line->start + 1;
    if (n > 0) {
      drawEdge(g, CJepPoint(x, y), t + line->start, n);
      g->setColor(colour);
      g->drawString(CJepPoint(x, y), t + line->start, n);
    }
    // Drawing stops once a line's top passes the bounds height.
    if (line->y + m_scrollY > m_bounds.getHeight()) break;
  }
}
