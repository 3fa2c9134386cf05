// Scroll pane state.
#include "t_scroll_pane.h"

namespace {

enum : uint32_t {
  kDirection = 3u,
  kKeyModeShift = 2,
  kKeyMode = 3u << kKeyModeShift,
  kAutoScroll = 1u << 5,
  kRangeDirty = 1u << 17,
  kBarShown = 1u << 20,
};

}  // namespace

struct TScrollPane::Record {
  uint32_t flags = kAutoScroll | kRangeDirty | kBarShown;
  CJepPoint position;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TScrollPane, TContainer)

TScrollPane::TScrollPane() : m_srecord(new Record()) {
  setAutoSize(false);
  setClipChildren(true);
}
TScrollPane::~TScrollPane() {
  delete m_srecord;
  m_srecord = nullptr;
}

int TScrollPane::getScrollDirection() const { return m_srecord ? static_cast<int>(m_srecord->flags & kDirection) : 0; }
void TScrollPane::setScrollDirection(int direction) {
  if (m_srecord) m_srecord->flags = (m_srecord->flags & ~kDirection) | (static_cast<uint32_t>(direction) & kDirection);
}
int TScrollPane::getKeyScrollMode() const {
  return m_srecord ? static_cast<int>((m_srecord->flags & kKeyMode) >> kKeyModeShift) : 0;
}
void TScrollPane::setKeyScrollMode(int mode) {
  if (m_srecord)
    m_srecord->flags = (m_srecord->flags & ~kKeyMode) | ((static_cast<uint32_t>(mode) & 3u) << kKeyModeShift);
}
bool TScrollPane::isAutoScroll() const { return m_srecord && (m_srecord->flags & kAutoScroll); }
void TScrollPane::setAutoScroll(bool on) {
  if (m_srecord) m_srecord->flags = on ? (m_srecord->flags | kAutoScroll) : (m_srecord->flags & ~kAutoScroll);
}
CJepPoint TScrollPane::getScrollPosition() const { return m_srecord ? m_srecord->position : CJepPoint(); }
void TScrollPane::setScrollPosition(const CJepPoint& position) {
  if (m_srecord && (m_srecord->flags & kAutoScroll)) m_srecord->position = position;
}
