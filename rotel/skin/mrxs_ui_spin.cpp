// The spin's and the tab's skin delegates.
#include "mrxs_ui_spin.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_spin.h"
#include "t_tab.h"

// ---- the spin ----------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiSpin, MrxsUiImageLabel)

bool MrxsUiSpin::readSkin(TResourceFileReader* reader) {
  // Base image-label fields come first, and a failed base read leaves every spin field unchanged.
  // Then come the images in the order of m_images and a 16-bit gap.
  if (!MrxsUiImageLabel::readSkin(reader)) return false;
  // An absent image leaves the field as it was.
  for (TObjectRef<TImage>& image : m_images) {
    TObjectRef<TImage> read(reader->readImageRef());
    if (!read.isNull()) image = read.get();
  }
  m_gap = reader->readInt16();
  return true;
}

TComponentUi* MrxsUiSpin::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiSpin*>(target) : new MrxsUiSpin();
  if (!to) return nullptr;
  copyImageLabelFields(to);
  for (int i = 0; i < IMAGES; ++i) to->m_images[i] = m_images[i].get();
  to->m_gap = m_gap;
  return to;
}

bool MrxsUiSpin::publishProperties() {
  MrxsUiImageLabel::publishProperties();
  // The ids follow the order of m_images, so each property reaches the image that the paint and
  // layout code read by index.
  static const int kIds[IMAGES] = {kImageA,        kImageB,           kLeftArrow,        kRightArrow,
                                   kHeldLeftArrow, kHeldRightArrow, kDisabledLeftArrow, kDisabledRightArrow};
  for (int i = 0; i < IMAGES; ++i) setProperty(kIds[i], 10, &m_images[i]);
  return setProperty(kArrowGap, 3, &m_gap);
}

// A missing arrow counts as 0 wide.
int MrxsUiSpin::arrowWidth(int which) const {
  TImage* image = m_images[which].get();
  return image ? image->getWidth() : 0;
}

// Works in the spin's own coordinates. The left zone is the left margin plus the left arrow's
// width and is tested first, so it wins where the zones overlap; the right zone mirrors it. Width
// 100, margins 4, arrows 12: x 0 to 15 is the left arrow, 84 to 99 the right, the rest of the box
// the body, anything else outside.
int MrxsUiSpin::containsPoint(TComponent* component, const CJepPoint& p) {
  if (!component) return TSpin::ZONE_OUTSIDE;
  TRectangle b = component->getBounds();
  const TMargin& m = innerMargin();
  int lw = arrowWidth(LEFT), rw = arrowWidth(RIGHT);
  if (TRectangle(0, 0, m.left + lw, b.getHeight()).contains(p)) return TSpin::ZONE_LEFT_ARROW;
  if (TRectangle(b.getWidth() - m.right - rw, 0, rw + m.right, b.getHeight()).contains(p))
    return TSpin::ZONE_RIGHT_ARROW;
  return TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p) ? TSpin::ZONE_BODY : TSpin::ZONE_OUTSIDE;
}

bool MrxsUiSpin::layout(TComponent* component) {
  auto* spin = dynamic_cast<TLabel*>(component);
  TTextModel* model = spin ? spin->getTextModel() : nullptr;
  if (!model) return false;
  TRectangle b = spin->getBounds();
  const TMargin& m = innerMargin();
  int lw = arrowWidth(LEFT), rw = arrowWidth(RIGHT);
  // The text box lies between the arrows, a gap from each. Width 100, margins 4, arrows 12, gap 3:
  // it starts 19 in and is 100 - 8 - 24 - 6 = 62 wide. Unlike containsPoint, it includes the
  // spin's own x and y.
  TRectangle text(b.getX() + m.left + lw + m_gap, b.getY() + m.top,
                  b.getWidth() - m.left - m.right - lw - rw - 2 * m_gap, b.getHeight() - m.top - m.bottom);
  model->setBounds(text);
  if (font()) model->setFont(font());
  model->setLineHeight(lineHeight());
  model->setLineGap(lineGap());
  spin->resetScroll();
  spin->startScrollIfNeeded();
#ifndef ROTEL_STORE_BUILD  // the store's spin ticks its whole text rather than cutting it
  computeCutText(spin, text);
#endif
  spin->putText("scrollPane.outlineMargin", TString("applied"));
  return true;
}

bool MrxsUiSpin::paint(TComponent* component, CJepGraphics* g) {
  auto* spin = dynamic_cast<TSpin*>(component);
  if (!spin || !g) return false;
  TImage* left = m_images[LEFT].get();
  TImage* right = m_images[RIGHT].get();
  // Held images take precedence, left before right, and only while focused and when that image
  // exists; a held left arrow changes only the left image. Otherwise a spin that is not focusable
  // or is disabled takes both disabled images.
  if (spin->isFocused() && spin->isLeftArrowPressed() && !m_images[HELD_LEFT].isNull()) {
    left = m_images[HELD_LEFT].get();
  } else if (spin->isFocused() && spin->isRightArrowPressed() && !m_images[HELD_RIGHT].isNull()) {
    right = m_images[HELD_RIGHT].get();
  } else if (!spin->isFocusable() || !spin->isEnabled()) {
    left = m_images[DISABLED_LEFT].get();
    right = m_images[DISABLED_RIGHT].get();
  }
  // If either chosen image is missing, false is returned before anything is drawn, background and
  // text included.
  if (!left || !right) return false;
  TRectangle b = spin->getBounds(), old = g->getClip(), overlap;
  if (!overlap.intersection(b, old)) return false;
  g->setClip(overlap);
  paintBackground(spin, g);
  TTextModel* model = spin->getTextModel();
  TRectangle textArea;
  // The text is clipped to where its box meets the visible part, so long text cannot spill over
  // the arrows. The clip goes back to that part before the arrows draw.
  if (model && textArea.intersection(model->getBounds(), overlap)) {
    g->setClip(textArea);
    MrxsUiLabel::paint(spin, g);
    g->setClip(overlap);
  }
  const TMargin& m = innerMargin();
  // Both arrows are centred on the left image's height: bounds 30 high and a 12 high left image
  // give dy 9, which is used for the right image as well.
  int dy = (b.getHeight() - left->getHeight()) / 2;
  g->drawImage(CJepPoint(b.getX() + m.left, b.getY() + dy), left, TRectangle(0, 0, left->getWidth(), left->getHeight()),
               0, false);
  g->drawImage(CJepPoint(b.getX() + b.getWidth() - m.right - right->getWidth(), b.getY() + dy), right,
               TRectangle(0, 0, right->getWidth(), right->getHeight()), 0, false);
  g->setClip(old);
  return true;
}

// ---- the tab -----------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiTab, TComponentUi)

MrxsUiTab::MrxsUiTab() : m_spinSkin(new MrxsUiSpin()) {}

// Null when m_spinSkin is empty or holds another delegate class; callers then skip or fail the
// spin part.
MrxsUiSpin* MrxsUiTab::spinSkin() const { return dynamic_cast<MrxsUiSpin*>(m_spinSkin.get()); }

// Spin data comes first, and if it fails the tab's own fields are not read. Then come the strip,
// selected and inactive selected backgrounds, the tab and focused fonts, the margins, a 16-bit gap
// and the two colours.
bool MrxsUiTab::readSkin(TResourceFileReader* reader) {
  MrxsUiSpin* spin = spinSkin();
  if (!spin || !spin->readSkin(reader)) return false;
  // An absent background or font leaves the field as it was.
  for (TObjectRef<TBackground>* bg : {&m_strip, &m_selected, &m_inactiveSelected}) {
    TObjectRef<TBackground> read(reader->readBackground());
    if (!read.isNull()) *bg = read.get();
  }
  for (TObjectRef<TFont>* font : {&m_tabFont, &m_focusedTabFont}) {
    TObjectRef<TFont> read(reader->readFontRef());
    if (!read.isNull()) *font = read.get();
  }
  m_margins = reader->readMargin();
  m_gap = reader->readInt16();
  m_tabColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_selectedColour = TColor(static_cast<uint32_t>(reader->readColor()));
  return true;
}

TComponentUi* MrxsUiTab::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiTab*>(target) : new MrxsUiTab();
  if (!to) return nullptr;
  // The target keeps a spin skin of its own: one tab's arrows never change another's.
  if (spinSkin() && to->spinSkin()) spinSkin()->clone(to->spinSkin());
  to->m_strip = m_strip.get();
  to->m_selected = m_selected.get();
  to->m_inactiveSelected = m_inactiveSelected.get();
  to->m_tabFont = m_tabFont.get();
  to->m_focusedTabFont = m_focusedTabFont.get();
  to->m_margins = m_margins;
  to->m_gap = m_gap;
  to->m_tabColour = m_tabColour;
  to->m_selectedColour = m_selectedColour;
  return to;
}

bool MrxsUiTab::publishProperties() {
  setProperty(kSpinSkin, 9, &m_spinSkin);
  setProperty(kStripBackground, 8, &m_strip);
  setProperty(kSelectedBackground, 8, &m_selected);
  setProperty(kInactiveSelectedBackground, 8, &m_inactiveSelected);
  setProperty(kTabFont, 11, &m_tabFont);
  setProperty(kFocusedTabFont, 11, &m_focusedTabFont);
  setProperty(kTabMargins, 5, &m_margins);
  setProperty(kTabGap, 3, &m_gap);
  setProperty(kTabColour, 4, &m_tabColour);
  return setProperty(kSelectedColour, 4, &m_selectedColour);
}

bool MrxsUiTab::layout(TComponent* component) {
  auto* tab = dynamic_cast<TTab*>(component);
  if (!tab) return false;
  TRectangle b = tab->getBounds();
  // In spin mode the inner spin covers the tab's whole bounds and its own layout result is
  // returned. The label strip is left alone.
  if (tab->isSpinMode()) {
    TSpin* spin = tab->getSpin();
    if (!spin) return false;
    // The inner spin always takes the tab skin's own spin look.
    spin->setComponentUi(m_spinSkin.get(), true);
    spin->setBounds(b);
    if (TTextModel* model = spin->getTextModel()) model->setTextEffect(1);
    return spin->layout();
  }
  TContainer* strip = tab->getLabelStrip();
  if (!strip) return true;
  strip->setBounds(b);
  strip->setBackground(m_strip.get(), TComponent::BG_NORMAL);
  int n = strip->getComponentCount();
  if (n < 1) return true;
  const TMargin& m = m_margins;
  // Labels share the width equally. Width 300, margins 6, gap 4, three labels: (300 - 12 - 8) / 3
  // = 93, so labels start at 6, 103 and 200, and the remainder of 1 is left unused at the right.
  int w = (b.getWidth() - m.left - m.right - (n - 1) * m_gap) / n;
  int h = b.getHeight() - m.top - m.bottom;
  // Colours reach the labels as the decimal text of their packed value.
  TString tabColour = TString::valueOf(static_cast<int>(m_tabColour.getValue()));
  TString selectedColour = TString::valueOf(static_cast<int>(m_selectedColour.getValue()));
  int x = m.left;
  for (int i = 0; i < n; ++i, x += w + m_gap) {
    TComponent* label = strip->getComponent(i);
    if (!label) continue;
    label->setBounds(TRectangle(x, m.top, w, h));
    label->setLayoutNeeded(true);
    label->put(TString("fontInfo.focusableFont"), TObjectRef<IObject>(m_tabFont.get()));
    label->put(TString("fontInfo.focusedFont"), TObjectRef<IObject>(m_focusedTabFont.get()));
    label->putText("fontInfo.focusableFontColor", tabColour);
    label->putText("fontInfo.focusedFontColor", selectedColour);
  }
  return true;
}

TBackground* MrxsUiTab::clearBackground() {
  if (m_clear.isNull()) {
    m_clear = new TBackground();
    if (!m_clear.isNull()) m_clear->setType(4);
  }
  return m_clear.get();
}

bool MrxsUiTab::paint(TComponent* component, CJepGraphics* g) {
  auto* tab = dynamic_cast<TTab*>(component);
  if (!tab || !g) return false;
  // A missing spin gives false.
  if (tab->isSpinMode()) return tab->getSpin() && tab->getSpin()->paint(g);
  TContainer* strip = tab->getLabelStrip();
  if (!strip) return false;
  int s = tab->getSelectedIndex();
  // The selected tab takes the inactive background when the tab can't take focus or is disabled.
  TBackground* selected = tab->isFocusable() && tab->isEnabled() ? m_selected.get() : m_inactiveSelected.get();
  TRectangle old = g->getClip(), overlap;
  if (!overlap.intersection(strip->getBounds(), old)) return false;
  g->setClip(overlap);
  TString tabColour = TString::valueOf(static_cast<int>(m_tabColour.getValue()));
  TString selectedColour = TString::valueOf(static_cast<int>(m_selectedColour.getValue()));
  for (int i = 0, n = strip->getComponentCount(); i < n; ++i) {
    auto* label = dynamic_cast<TLabel*>(strip->getComponent(i));
    TTextModel* model = label ? label->getTextModel() : nullptr;
    if (!model) continue;
    bool chosen = i == s;
    model->setTextEffect(chosen ? 0 : 1);
    // An unselected label draws no background of its own, so the strip shows through it.
    label->setBackground(chosen ? selected : clearBackground(), TComponent::BG_NORMAL);
    // These overwrite the colours layout set. The selected label gets the selected colour in both
    // focus states and the others the tab colour, so colour follows selection rather than focus.
    label->putText("fontInfo.focusableFontColor", chosen ? selectedColour : tabColour);
    label->putText("fontInfo.focusedFontColor", chosen ? selectedColour : tabColour);
  }
  bool painted = strip->paint(g);
  g->setClip(old);
  return painted;
}

// Brings both tab fonts to the application's font face, returning false when either font is
// missing or both already use it. Otherwise each differing font is refreshed, and a failed refresh
// returns false, possibly after the other font has already changed. Then the spin skin is
// refreshed and true is returned.
bool MrxsUiTab::refresh(TComponent* component) {
  if (m_tabFont.isNull() || m_focusedTabFont.isNull()) return false;
  TString face = TApplication::getFontName();
  if (m_tabFont->getFontName() == face && m_focusedTabFont->getFontName() == face) return false;
  for (TObjectRef<TFont>* font : {&m_tabFont, &m_focusedTabFont})
    if ((*font)->getFontName() != face && !mrxs_text::refreshFont(*font)) return false;
  if (MrxsUiSpin* spin = spinSkin()) spin->refresh(component);
  return true;
}
