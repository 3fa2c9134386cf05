// The sliding tab's skin delegate.
#include "mrxs_ui_sliding_tab.h"

#include "jep_graphics.h"
#include "mrxs_ui_label.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_sliding_tab.h"

JEP_IMPLEMENT_CLASS(MrxsUiSlidingTab, TComponentUi)

MrxsUiSlidingTab::MrxsUiSlidingTab() : m_tabColour(0xFCFCFC), m_selectedColour(0x255AC5) {}

// Reads in a fixed order the skin resource must follow: font, tab colour, selected colour, arrow
// width, tab width, the normal then the selected background, then the four arrow images in the
// order of m_arrows. It always returns true.
bool MrxsUiSlidingTab::readSkin(TResourceFileReader* reader) {
  // An absent font, background or image leaves the field as it was.
  TObjectRef<TFont> font(reader->readFontRef());
  if (!font.isNull()) m_font = font.get();
  m_tabColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_selectedColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_arrowWidth = reader->readInt32();
  m_tabWidth = reader->readInt32();
  for (TObjectRef<TBackground>* bg : {&m_background, &m_selectedBackground}) {
    TObjectRef<TBackground> read(reader->readBackground());
    if (!read.isNull()) *bg = read.get();
  }
  for (TObjectRef<TImage>& image : m_arrows) {
    TObjectRef<TImage> read(reader->readImageRef());
    if (!read.isNull()) image = read.get();
  }
  return true;
}

// A target of another delegate class gives nullptr. The cached label looks and the clear
// background are not carried over, so the target makes its own on first use.
TComponentUi* MrxsUiSlidingTab::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiSlidingTab*>(target) : new MrxsUiSlidingTab();
  if (!to) return nullptr;
  to->m_font = m_font.get();
  to->m_tabColour = m_tabColour;
  to->m_selectedColour = m_selectedColour;
  to->m_arrowWidth = m_arrowWidth;
  to->m_tabWidth = m_tabWidth;
  to->m_background = m_background.get();
  to->m_selectedBackground = m_selectedBackground.get();
  for (int i = 0; i < 4; ++i) to->m_arrows[i] = m_arrows[i].get();
  return to;
}

bool MrxsUiSlidingTab::publishProperties() {
  setProperty(kFont, 11, &m_font);
  setProperty(kTabColour, 4, &m_tabColour);
  setProperty(kSelectedColour, 4, &m_selectedColour);
  setProperty(kArrowWidth, 0, &m_arrowWidth);
  setProperty(kTabWidth, 0, &m_tabWidth);
  setProperty(kBackground, 8, &m_background);
  setProperty(kSelectedBackground, 8, &m_selectedBackground);
  for (int i = 0; i < 4; ++i) setProperty(kLeftArrow + i, 10, &m_arrows[i]);
  return true;
}

// Returns false only when the component is not a sliding tab. A tab without a strip still gets its
// background and arrows placed and returns true.
bool MrxsUiSlidingTab::layout(TComponent* component) {
  auto* tabs = dynamic_cast<TSlidingTab*>(component);
  if (!tabs) return false;
  TRectangle b = tabs->getBounds();
  const int a = m_arrowWidth, t = m_tabWidth;
  tabs->setBackground(m_background.get(), TComponent::BG_NORMAL);
  TComponent* arrows[] = {tabs->getArrowLabel(true), tabs->getArrowLabel(false)};
  if (arrows[0]) arrows[0]->setBounds(0, 0, a, b.getHeight());
  if (arrows[1]) arrows[1]->setBounds(b.getWidth() - a, 0, a, b.getHeight());
  for (TComponent* arrow : arrows)
    if (arrow) arrow->setLayoutNeeded(true);
  // The strip holds a whole number of tabs; a tab width of 0 or less leaves no remainder to centre.
  int s = b.getWidth() - 2 * a;
  // With a width of 200, arrows of 10 and tabs of 44: s is 180, 180 % 44 is 4 and pad is 2, so the
  // strip starts at 12 and is 176 wide, exactly four tabs.
  int pad = t > 0 ? (s % t) / 2 : 0;
  s -= 2 * pad;
  TSlidingTabStrip* strip = tabs->getTabStrip();
  if (!strip) return true;
  strip->setBounds(a + pad, 0, s, b.getHeight());
  for (int i = 0; i < strip->getComponentCount(); ++i) {
    auto* label = dynamic_cast<TLabel*>(strip->getComponent(i));
    if (!label) continue;
    label->setAlignment(18);
    // Every label is placed at i times the tab width whatever the strip's width, so labels past it
    // lie outside the strip; paint reads the strip's view offset to decide which arrows show.
    label->setBounds(i * t, 0, t, b.getHeight());
    label->setLayoutNeeded(true);
  }
  return true;
}

// One look per selection state is kept in m_looks, made from whichever label asks first. Later
// calls return it for any label, so colours or a font read after that never reach it. With no
// delegate or no unshared copy the result is nullptr, and the next call tries again.
TComponentUi* MrxsUiSlidingTab::labelLook(TComponent* label, bool selected) {
  TObjectRef<TComponentUi>& look = m_looks[selected ? 1 : 0];
  if (look.isNull()) {
    TComponentUi* current = label->getComponentUi();
    if (!current) return nullptr;
    look = current->getUnshared(false);
    if (look.isNull()) return nullptr;
    TColor colour = selected ? m_selectedColour : m_tabColour;
    // Focused and focusable text share one colour, so a tab's colour follows selection only, not
    // focus.
    look->assignProperty(MrxsUiLabel::kFocusedColour, &colour);
    look->assignProperty(MrxsUiLabel::kFocusableColour, &colour);
    if (!m_font.isNull()) look->assignProperty(MrxsUiLabel::kFont, m_font.get());
  }
  return look.get();
}

TBackground* MrxsUiSlidingTab::clearBackground() {
  if (m_clear.isNull()) {
    m_clear = new TBackground();
    if (!m_clear.isNull()) m_clear->setType(4);
  }
  return m_clear.get();
}

void MrxsUiSlidingTab::paintArrow(TSlidingTab* tabs, bool left, bool shown, CJepGraphics* g) {
  TImageLabel* arrow = tabs->getArrowLabel(left);
  if (!arrow) return;
  if (!shown) {
    arrow->setVisible(false);
    arrow->setPressed(false, true);
    return;
  }
  arrow->setVisible(true);
  // Image index: 0 for left or 2 for right, plus 1 when held. Held means pressed in touch mode and
  // focused in key mode.
  bool held = TApplication::isTouchMode() ? arrow->isPressed() : arrow->isFocused();
  arrow->setImage(m_arrows[(left ? 0 : 2) + (held ? 1 : 0)].get(), true, false);
  arrow->paint(g);
}

bool MrxsUiSlidingTab::paint(TComponent* component, CJepGraphics* g) {
  auto* tabs = dynamic_cast<TSlidingTab*>(component);
  if (!tabs || !g) return false;
  TRectangle b = tabs->getBounds(), old = g->getClip(), overlap;
  if (!overlap.intersection(b, old)) return false;
  paintBackground(tabs, g);
  g->setClip(overlap);
  // Strip and arrows are laid out in the tab's own coordinates, so painting runs from the tab's
  // origin. The translation and clip are undone at the end, even without a strip.
  g->translate(CJepPoint(b.getX(), b.getY()));
  TSlidingTabStrip* strip = tabs->getTabStrip();
  if (strip) {
    int selected = strip->getFocusedIndex();
    for (int i = 0; i < strip->getComponentCount(); ++i) {
      TComponent* label = strip->getComponent(i);
      if (!label) continue;
      if (TComponentUi* look = labelLook(label, i == selected)) label->setComponentUi(look, true);
      // An unselected tab shows the sliding tab's background through it: its own background draws nothing, so
      // the label look's state backgrounds do not cover the strip.
      label->setBackground(i == selected ? m_selectedBackground.get() : clearBackground(), TComponent::BG_NORMAL);
    }
    strip->paint(g);
    int x = strip->getViewX();
    TRectangle children = strip->getChildrenBounds();
    // The left arrow shows once the view has moved at least one pixel. The right one shows while
    // the view's right edge, x plus the visible amount, falls short of the children's right edge:
    // view x 0, visible 176, children 0 to 264 leaves the left hidden and the right shown.
    paintArrow(tabs, true, x >= 1, g);
    paintArrow(tabs, false, x + strip->getVisibleAmount() < children.getX() + children.getWidth(), g);
  }
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  g->setClip(old);
  return true;
}
