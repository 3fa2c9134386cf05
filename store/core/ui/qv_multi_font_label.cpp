// The multi-font label: runs measured in a first pass, then drawn side by side on one line, each centred
// vertically in the label.
#include "qv_multi_font_label.h"

#include "jep_graphics.h"
#include "qv_records.h"

namespace {
constexpr int kRunCapacity = 5;
// "고딕", the store's Gothic face, in the Korean code page.
const char kRunFace[] = "\xB0\xED\xB5\xF1";

int pixelSizeOf(int sizeKind) {
  if (sizeKind == 8) return 16;
  if (sizeKind == 16) return 32;
  return 24;
}
}  // namespace

QVMultiFontLabel::QVMultiFontLabel() : m_runs(new QVRecordList(kRunCapacity)) { reset(); }

QVMultiFontLabel::~QVMultiFontLabel() {
  if (m_runs.isNull()) return;
  m_runs->deleteAll<QVTextRun>();
  m_runs = nullptr;
}

int QVMultiFontLabel::getRunCount() const { return m_runs.isNull() ? 0 : m_runs->getCount(); }

const QVTextRun* QVMultiFontLabel::getRun(int index) const {
  if (index < 0 || index >= getRunCount()) return nullptr;
  return m_runs->at<QVTextRun>(index);
}

void QVMultiFontLabel::addText(const TString& text, int color, int sizeKind, int style) {
  if (m_runs.isNull()) return;
  QVTextRun* run = new QVTextRun;
  run->text = text;
  run->color = color;
  run->pixelSize = pixelSizeOf(sizeKind);
  run->font = new TFont(kRunFace, run->pixelSize, static_cast<FontStyle>(style), 0);
  if (m_runs->append(run) < 0) delete run;
}

void QVMultiFontLabel::setRunText(int index, const TString& text) {
  if (index < 0 || index >= getRunCount()) return;
  m_runs->at<QVTextRun>(index)->text = text;
}

void QVMultiFontLabel::setRunColor(int index, int color) {
  if (index < 0 || index >= getRunCount()) return;
  m_runs->at<QVTextRun>(index)->color = color;
}

void QVMultiFontLabel::setAlignmentMode(int mode) { m_alignmentMode = mode; }

void QVMultiFontLabel::reset() {
  for (int i = 0; i < getRunCount(); i++) {
    QVTextRun* run = m_runs->at<QVTextRun>(i);
    run->text = "";
    run->color = 0;
    run->font = nullptr;
    run->xOffset = 0;
    run->pixelSize = 24;
  }
  m_alignmentMode = ALIGN_LEFT;
}

namespace {

// How far the pen moves over a run. A measured width ends at the last character's ink, and a space has none: a run
// that ends with a space would add nothing for it and the next run would start on it. Such a run moves the pen on by
// the font's space width (what a space adds between two letters).
int runAdvance(const TFont& font, const TString& text) {
  int width = font.getStringWidth(text.c_str(), -1);
  if (text.length() == 0 || text.c_str()[text.length() - 1] != ' ') return width;
  int space = font.getStringWidth("a a", 3) - font.getStringWidth("aa", 2);
  return width + (space > 0 ? space : 0);
}

}  // namespace

int QVMultiFontLabel::getLineWidth() const {
  int total = 0;
  for (int i = 0; i < getRunCount(); i++)
    if (const QVTextRun* run = getRun(i))
      if (!run->font.isNull()) total += runAdvance(*run->font, run->text);
  return total;
}

bool QVMultiFontLabel::paint(CJepGraphics* g) {
  if (m_runs.isNull() || !g) return false;
  TRectangle bounds = getBounds();
  int total = 0, previous = 0;
  for (int i = 0; i < getRunCount(); i++) {
    QVTextRun* run = m_runs->at<QVTextRun>(i);
    if (run->font.isNull()) continue;
    g->setFont(run->font.get());
    run->xOffset = previous;
    previous = runAdvance(*run->font, run->text);
    total += previous;
  }
  int position = 0;
  if (total < bounds.getWidth()) {
    if (m_alignmentMode == ALIGN_CENTER) position = (bounds.getWidth() - total) / 2;
    else if (m_alignmentMode == ALIGN_RIGHT) position = bounds.getWidth() - total;
  }
  for (int i = 0; i < getRunCount(); i++) {
    QVTextRun* run = m_runs->at<QVTextRun>(i);
    if (run->font.isNull()) continue;
    g->setColor(TColor(static_cast<uint32_t>(run->color)));
    g->setFont(run->font.get());
    position += run->xOffset;
    g->drawString(CJepPoint(bounds.getX() + position, bounds.getY() + (bounds.getHeight() - run->pixelSize) / 2),
                  run->text.c_str(), run->text.length());
  }
  return true;
}
