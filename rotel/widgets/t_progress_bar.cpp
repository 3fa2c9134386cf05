// Progress bar value model.
#include "t_progress_bar.h"

namespace {
// Bit 0 is the option that setOptionFlag switches. Bit 16 records that a range has been accepted;
// once it is set, each bound setter checks the new bound against the other one.
enum : uint32_t { kOption = 1u << 0, kRangeSet = 1u << 16 };
}

struct TProgressBar::Record {
  uint32_t flags = 0;
  int maximum = 100;
  int minimum = 0;
  int value = 0;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TProgressBar, TRootClass)

TProgressBar::TProgressBar() : m_precord(new Record()) {}

// Example: (10, 20, 5) has a maximum not above the minimum, so the bar keeps 100 and 0 and the
// value 5. With (50, 10, 70) the range stands and the value is clamped to 50.
TProgressBar::TProgressBar(int maximum, int minimum, int value) : m_precord(new Record()) {
  Record* r = m_precord;
  if (!r) return;
  r->maximum = maximum;
  r->minimum = minimum;
  r->flags |= kRangeSet;
  if (maximum <= minimum) {
    r->maximum = 100;
    r->minimum = 0;
    r->flags &= ~kRangeSet;
  }
  r->value = value > r->maximum ? r->maximum : value < r->minimum ? r->minimum : value;
}

TProgressBar::~TProgressBar() {
  delete m_precord;
  m_precord = nullptr;
}

int TProgressBar::getMaximum() { return m_precord ? m_precord->maximum : 0; }
int TProgressBar::getMinimum() { return m_precord ? m_precord->minimum : 0; }
int TProgressBar::getValue() { return m_precord ? m_precord->value : 0; }

bool TProgressBar::setMaximum(int v) {
  Record* r = m_precord;
  // Until bit 16 is set, the bound is stored unchecked. On a default bar, setMaximum(-5) succeeds
  // and the value is pulled down to -5.
  if (!r || ((r->flags & kRangeSet) && v <= r->minimum)) return false;
  r->maximum = v;
  // The value is moved silently here: unlike setValue, there is no repaint and no event.
  if (r->value > v) r->value = v;
  r->flags |= kRangeSet;
  return true;
}

bool TProgressBar::setMinimum(int v) {
  Record* r = m_precord;
  if (!r || ((r->flags & kRangeSet) && v >= r->maximum)) return false;
  r->minimum = v;
  if (r->value < v) r->value = v;
  r->flags |= kRangeSet;
  return true;
}

bool TProgressBar::setValue(int v) {
  Record* r = m_precord;
  if (!r || v < r->minimum || v > r->maximum) return false;
  // An unchanged value counts as success but repaints nothing and fires no event.
  if (v == r->value) return true;
  r->value = v;
  repaint();
  fireEvent(32, 0);
  return true;
}

void TProgressBar::setOptionFlag(bool on) {
  if (m_precord) m_precord->flags = on ? (m_precord->flags | kOption) : (m_precord->flags & ~kOption);
}
bool TProgressBar::getOptionFlag() { return m_precord && (m_precord->flags & kOption); }
