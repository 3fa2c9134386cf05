// The extended label's state and its line list.
#include "t_label_ex.h"


// ---- the line list -----------------------------------------------------------------------------------------------

TTextLineList::TTextLineList()
    : m_lines(new TString[INITIAL_CAPACITY]), m_capacity(m_lines ? INITIAL_CAPACITY : 0), m_count(0) {}

TTextLineList::~TTextLineList() { delete[] m_lines; }

bool TTextLineList::append(const TString& line) {
  if (m_count == m_capacity) {
    int grown = m_capacity > 0 ? m_capacity * 2 : static_cast<int>(INITIAL_CAPACITY);
    TString* lines = new TString[grown];
    if (!lines) return false;
    for (int i = 0; i < m_count; ++i) lines[i] = m_lines[i];
    delete[] m_lines;
    m_lines = lines;
    m_capacity = grown;
  }
  m_lines[m_count++] = line;
  return true;
}

TString TTextLineList::lineAt(int index) const {
  return index >= 0 && index < m_count ? m_lines[index] : TString();
}

void TTextLineList::clear() {
  TString* lines = new TString[INITIAL_CAPACITY];
  if (lines) {
    delete[] m_lines;
    m_lines = lines;
    m_capacity = INITIAL_CAPACITY;
  } else {
    for (int i = 0; i < m_count; ++i) m_lines[i] = TString();
  }
  m_count = 0;
}

// ---- the label ---------------------------------------------------------------------------------------------------

namespace {
enum : uint32_t { kMultiline = 1u << 0 };
}

struct TLabelEx::Data {
  TString text;
  TObjectRef<TTextLineList> lines;
  TRectangle inset;
  uint32_t flags = kMultiline;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TLabelEx, TRootClass)

TLabelEx::TLabelEx() : m_xrecord(new Data()) {}

TLabelEx::~TLabelEx() {
  if (m_xrecord && !m_xrecord->lines.isNull()) m_xrecord->lines->clear();
  delete m_xrecord;
  m_xrecord = nullptr;
}

TString TLabelEx::getText() { return m_xrecord->text; }

void TLabelEx::setText(const TString& text) {
  if (m_xrecord->text == text) return;
  m_xrecord->text = text;
  setLayoutNeeded(true);
  setSizeChanged(true, false);
}

TRectangle TLabelEx::getInsetBox() { return m_xrecord->inset; }
void TLabelEx::setInsetBox(int x, int y, int width, int height) { setInsetBox(TRectangle(x, y, width, height)); }
void TLabelEx::setInsetBox(const TRectangle& box) { m_xrecord->inset = box; }
bool TLabelEx::isMultiline() { return m_xrecord->flags & kMultiline; }
void TLabelEx::setMultiline(bool on) {
  m_xrecord->flags = on ? (m_xrecord->flags | kMultiline) : (m_xrecord->flags & ~kMultiline);
}

TTextLineList* TLabelEx::getLineList() { return m_xrecord->lines.get(); }
void TLabelEx::setLineList(TTextLineList* list) { m_xrecord->lines = list; }

bool TLabelEx::validate() {
  TComponent::validate();
  if (!getComponentUi()) setComponentUi(nullptr, true);
  if (isLayoutNeeded()) {
    layout();
    setLayoutNeeded(false);
  }
  TString margin;
  if (!getTextProperty(kOutlineMarginKey, margin) || margin != TString("applied"))
    putText(kOutlineMarginKey, TString("applied"));
  fireEvent(JEP_EV_SIZE_CHANGED, 0);
  repaint();
  return true;
}
