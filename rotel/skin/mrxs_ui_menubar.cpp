// The menu bar's skin delegate.
#include "mrxs_ui_menubar.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_menubar.h"

namespace {

// A null read keeps the field's current object, so only items present in the record replace
// earlier ones.
template <class T>
void readInto(TObjectRef<T>& field, T* read) {
  TObjectRef<T> held(read);
  if (!held.isNull()) field = held.get();
}

// An image drawn whole, centred in the cell's column and in the bar's height.
void drawCentred(CJepGraphics* g, TImage* image, int x, int width, int height) {
  // Integer halving centres the image. An image wider than the cell starts left of the cell's
  // edge.
  g->drawImage(CJepPoint(x + (width - image->getWidth()) / 2, (height - image->getHeight()) / 2), image, nullptr, 0);
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiMenubar, TComponentUi)

bool MrxsUiMenubar::readSkin(TResourceFileReader* reader) {
  // The record holds, in order: bar background, pressed background, separator, extra button,
  // pressed extra button. Reading always reports success.
  readInto(m_background, reader->readBackground());
  readInto(m_pressedBackground, reader->readBackground());
  readInto(m_separator, reader->readImageRef());
  readInto(m_extraButton, reader->readImageRef());
  readInto(m_pressedExtraButton, reader->readImageRef());
  return true;
}

TComponentUi* MrxsUiMenubar::clone(TComponentUi* target) {
  // A null target creates a new delegate, and a target of another class yields null. The copy
  // shares the same image and background objects.
  auto* to = target ? dynamic_cast<MrxsUiMenubar*>(target) : new MrxsUiMenubar();
  if (!to) return nullptr;
  to->m_background = m_background.get();
  to->m_pressedBackground = m_pressedBackground.get();
  to->m_separator = m_separator.get();
  to->m_extraButton = m_extraButton.get();
  to->m_pressedExtraButton = m_pressedExtraButton.get();
  return to;
}

bool MrxsUiMenubar::publishProperties() {
  setProperty(kBackground, 8, &m_background);
  setProperty(kPressedBackground, 8, &m_pressedBackground);
  setProperty(kSeparator, 10, &m_separator);
  setProperty(kExtraButton, 10, &m_extraButton);
  return setProperty(kPressedExtraButton, 10, &m_pressedExtraButton);
}

MrxsUiMenubar::Cells MrxsUiMenubar::cellsOf(TMenubar* bar) {
  Cells cells;
  if (!bar) return cells;
  // The extra button adds one cell. For example, on a bar 240 wide a single cell is 120 wide and
  // starts at 120, while 7 cells are 34 wide and the last 2 pixels stay unused.
  cells.count = bar->getButtonCount() + (bar->hasExtraButton() ? 1 : 0);
  int w = bar->getBounds().getWidth();
  if (cells.count == 1) {
    cells.width = w / 2;
    cells.firstX = cells.width;
  } else if (cells.count > 1) {
    cells.width = w / cells.count;
  }
  return cells;
}

bool MrxsUiMenubar::layout(TComponent*) { return true; }

// The point is in bar-local coordinates, since cell rectangles start at y 0. A miss or a non-bar
// gives -1.
int MrxsUiMenubar::containsPoint(TComponent* component, const CJepPoint& point) {
  auto* bar = dynamic_cast<TMenubar*>(component);
  if (!bar) return -1;
  Cells cells = cellsOf(bar);
  int height = bar->getBounds().getHeight();
  for (int i = 0; i < cells.count; ++i) {
    if (TRectangle(cells.firstX + i * cells.width, 0, cells.width, height).contains(point)) return i;
  }
  return -1;
}

bool MrxsUiMenubar::paint(TComponent* component, CJepGraphics* g) {
  auto* bar = dynamic_cast<TMenubar*>(component);
  if (!bar || !g) return false;
  TRectangle b = bar->getBounds();
  // The translation comes first, so the clip test and all drawing use bar-local coordinates. It is
  // undone on both return paths.
  g->translate(CJepPoint(b.getX(), b.getY()));
  TRectangle saved = g->getClip();
  TRectangle visible;
  if (!visible.intersection(saved, TRectangle(0, 0, b.getWidth(), b.getHeight()))) {
    g->translate(CJepPoint(-b.getX(), -b.getY()));
    return false;
  }
  g->setClip(visible);
  int h = b.getHeight();
  Cells cells = cellsOf(bar);
  if (m_background.get()) g->drawBackground(m_background.get(), TRectangle(0, 0, b.getWidth(), h));
  if (cells.count > 0 && m_separator.get()) {
    TImage* s = m_separator.get();
    // Several cells get separators on their inner boundaries. A single cell gets one at x = width,
    // its left edge at the bar's middle.
    int k = cells.count > 1 ? cells.count - 1 : 1;
    for (int j = 0; j < k; ++j)
      g->drawImage(CJepPoint((j + 1) * cells.width - s->getWidth() / 2, (h - s->getHeight()) / 2), s, nullptr, 0);
  }
  int pressed = bar->getPressedIndex();
  // The pressed background is drawn only for an index inside the cells, and before the images so
  // they stay on top.
  if (pressed >= 0 && pressed < cells.count && m_pressedBackground.get())
    g->drawBackground(m_pressedBackground.get(), TRectangle(cells.firstX + cells.width * pressed, 0, cells.width, h));
  int buttons = bar->getButtonCount();
  for (int i = 0; i < buttons; ++i) {
    if (TImage* image = bar->getButtonImage(i, i == pressed))
      drawCentred(g, image, cells.firstX + i * cells.width, cells.width, h);
  }
  if (bar->hasExtraButton()) {
    // The extra button takes the cell after all buttons. It counts as pressed when the pressed
    // index equals the button count.
    TImage* image = pressed == buttons ? m_pressedExtraButton.get() : m_extraButton.get();
    if (image) drawCentred(g, image, cells.firstX + buttons * cells.width, cells.width, h);
  }
  g->setClip(saved);
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  return true;
}
