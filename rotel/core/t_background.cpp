/*
 * Keeps a background's settings in one heap record reached through a single pointer, so each
 * accessor first checks that the record exists: without it getters return zero or empty values and
 * setters do nothing. Type, image mode and the centre-fill switch share one flags word, each read
 * and written through its own mask so that setting one leaves the others as they were.
 */
#include "t_background.h"

struct TBackground::Record {
  JEP_TOOLKIT_ALLOCATION
  TObjectRef<TImage> image;
  TMargin margin;
  TColor colour;
  uint8_t alpha = 255;
  int alignment = TAlignment::HCENTER | TAlignment::VCENTER;
  // Flags 2 make a new background type 2, an image, in mode 0, nine regions, with the centre
  // unfilled; it starts opaque and centred.
  uint32_t flags = 2;  // bits 0-2 type, 3-4 image mode, 5 centre filled with the colour
};

TBackground::TBackground() : m_record(new Record()) {}

TBackground::TBackground(const TString& path) : m_record(new Record()) {
  if (m_record) m_record->image = TImage::createImage(path, -1, -1);
}

TBackground::~TBackground() { delete m_record; }

bool TBackground::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

int TBackground::getType() { return m_record ? static_cast<int>(m_record->flags & 7) : 0; }
void TBackground::setType(int type) {
  // Only three bits are kept: a type of 9 is stored as 1.
  if (m_record) m_record->flags = (m_record->flags & ~7u) | (static_cast<uint32_t>(type) & 7);
}
TColor TBackground::getColor() { return m_record ? m_record->colour : TColor(); }
void TBackground::setColor(TColor colour, int alpha) {
  if (!m_record) return;
  m_record->colour = colour;
  m_record->alpha = static_cast<uint8_t>(alpha);
}
void TBackground::setColor(TColor colour) { setColor(colour, 255); }
uint8_t TBackground::getAlpha() { return m_record ? m_record->alpha : 0; }
void TBackground::setAlpha(uint8_t alpha) {
  if (m_record) m_record->alpha = alpha;
}
TImage* TBackground::getImage() { return m_record ? m_record->image.get() : nullptr; }
TMargin TBackground::getImageMargin() { return m_record ? m_record->margin : TMargin(); }
void TBackground::setImage(TImage* image, TMargin margin) {
  if (!m_record) return;
  m_record->image = image;
  m_record->margin = margin;
}
int TBackground::getImageMode() { return m_record ? static_cast<int>(m_record->flags >> 3 & 3) : 0; }
void TBackground::setImageMode(int mode) {
  // Mode 2 is stored as 0x10, in bits 3-4.
  if (m_record) m_record->flags = (m_record->flags & ~0x18u) | (static_cast<uint32_t>(mode) & 3) << 3;
}
bool TBackground::isCenterFilled() { return m_record && (m_record->flags & 0x20); }
void TBackground::setCenterFilled(bool filled) {
  if (m_record) m_record->flags = filled ? m_record->flags | 0x20 : m_record->flags & ~0x20u;
}
int TBackground::getAlignment() { return m_record ? m_record->alignment : 0; }
void TBackground::setAlignment(int alignment) {
  if (m_record) m_record->alignment = alignment;
}
