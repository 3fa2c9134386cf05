// Label, image label and button state.
#include "t_label.h"

namespace {

enum : uint32_t {
  kModeMask = 0xFu,
  kAlignShift = 4,
  kAlignMask = 0x3Fu << kAlignShift,
  kEllipsis = 1u << 12,
  kStartOutside = 1u << 16,
};

}  // namespace

struct TLabel::Record {
  TString text;
  uint32_t flags = 2u | (0x11u << kAlignShift);
  bool multiline = false;
  int interval = 50;
  int delay = 800;
  TString ellipsis = TString("..");
  int requestedMode = 2;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TLabel, TRootClass)

TLabel::TLabel() : m_lrecord(new Record()) {}
TLabel::TLabel(const TString& text) : TLabel() {
  if (m_lrecord) m_lrecord->text = text;
}
TLabel::~TLabel() {
  delete m_lrecord;
  m_lrecord = nullptr;
}

void TLabel::setLabelFlag(uint32_t bit, bool on) {
  if (m_lrecord) m_lrecord->flags = on ? (m_lrecord->flags | bit) : (m_lrecord->flags & ~bit);
}
bool TLabel::labelFlag(uint32_t bit) const { return m_lrecord && (m_lrecord->flags & bit); }

void TLabel::setText(const TString& text) {
  if (!m_lrecord || m_lrecord->text == text) return;
  m_lrecord->text = text;
  setLayoutNeeded(true);
  setSizeChanged(true, false);
}
TString TLabel::getText() const { return m_lrecord ? m_lrecord->text : TString(); }

void TLabel::setAlignment(int flags) {
  if (m_lrecord)
    m_lrecord->flags = (m_lrecord->flags & ~kAlignMask) | ((static_cast<uint32_t>(flags) & 0x3F) << kAlignShift);
}
int TLabel::getAlignment() const {
  return m_lrecord ? static_cast<int>((m_lrecord->flags & kAlignMask) >> kAlignShift) : 0;
}

void TLabel::setMultiline(bool on) {
  if (m_lrecord && m_lrecord->multiline != on) {
    m_lrecord->multiline = on;
    setLayoutNeeded(true);
  }
}
bool TLabel::isMultiline() const { return m_lrecord && m_lrecord->multiline; }

void TLabel::setEllipsisEnabled(bool on) {
  if (isEllipsisEnabled() != on) setLayoutNeeded(true);
  setLabelFlag(kEllipsis, on);
}
bool TLabel::isEllipsisEnabled() const { return labelFlag(kEllipsis); }
void TLabel::setEllipsisText(const TString& text) {
  if (m_lrecord) m_lrecord->ellipsis = text;
}
TString TLabel::getEllipsisText() const { return m_lrecord ? m_lrecord->ellipsis : TString(); }

void TLabel::setScrollMode(int mode) {
  if (!m_lrecord) return;
  m_lrecord->requestedMode = mode;
  uint32_t effective;
  if (mode == 0 || mode == 1) {
    effective = 2;
    setLabelFlag(kStartOutside, mode == 1);
  } else {
    effective = static_cast<uint32_t>(mode) & kModeMask;
  }
  m_lrecord->flags = (m_lrecord->flags & ~kModeMask) | effective;
}
int TLabel::getScrollMode() const { return m_lrecord ? m_lrecord->requestedMode : 0; }
int TLabel::getEffectiveScrollMode() const { return m_lrecord ? static_cast<int>(m_lrecord->flags & kModeMask) : 0; }
void TLabel::setScrollStartOutside(bool on) { setLabelFlag(kStartOutside, on); }
bool TLabel::isScrollStartOutside() const { return labelFlag(kStartOutside); }
void TLabel::setScrollInterval(int ms) {
  if (m_lrecord) m_lrecord->interval = ms;
}
int TLabel::getScrollInterval() const { return m_lrecord ? m_lrecord->interval : 0; }
void TLabel::setScrollDelay(int ms) {
  if (m_lrecord) m_lrecord->delay = ms;
}
int TLabel::getScrollDelay() const { return m_lrecord ? m_lrecord->delay : 0; }

// ---- image label -------------------------------------------------------------------------------------------------

struct TImageLabel::Record {
  int textPosition = 416;
  bool stretched = false;
  TObjectRef<TImage> focused;
  TObjectRef<TImage> normal;
  TRectangle imageBounds;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TImageLabel, TLabel)

TImageLabel::TImageLabel() : m_irecord(new Record()) { setAlignment(17); }
TImageLabel::TImageLabel(const TString& text) : TLabel(text), m_irecord(new Record()) { setAlignment(17); }
TImageLabel::TImageLabel(TImage* image) : TImageLabel() {
  if (image) setImage(image, true, false);
}
TImageLabel::~TImageLabel() {
  delete m_irecord;
  m_irecord = nullptr;
}

void TImageLabel::setImage(TImage* image, bool focusedLook, bool stretch) {
  if (!m_irecord) return;
  (focusedLook ? m_irecord->focused : m_irecord->normal) = image;
  if (image) {
    m_irecord->imageBounds = TRectangle(m_irecord->imageBounds.getX(), m_irecord->imageBounds.getY(),
                                        image->getWidth(), image->getHeight());
    m_irecord->stretched = stretch;
  }
  setSizeChanged(true, false);
  setLayoutNeeded(true);
}
TImage* TImageLabel::getImage(bool focusedLook) const {
  if (!m_irecord) return nullptr;
  return (focusedLook ? m_irecord->focused : m_irecord->normal).get();
}
bool TImageLabel::isImageStretched() const { return m_irecord && m_irecord->stretched; }
void TImageLabel::setTextPosition(int code) {
  if (!m_irecord) return;
  m_irecord->textPosition = code & 0x7FFF;
  setSizeChanged(true, false);
}
int TImageLabel::getTextPosition() const { return m_irecord ? m_irecord->textPosition : 0; }
TRectangle TImageLabel::getImageBounds() const { return m_irecord ? m_irecord->imageBounds : TRectangle(); }

// ---- button ------------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(TButton, TImageLabel)

TButton::TButton() { setAlignment(18); }
TButton::TButton(const TString& text) : TImageLabel(text) { setAlignment(18); }
