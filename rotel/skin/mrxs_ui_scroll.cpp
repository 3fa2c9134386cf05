// The scroll bar's and the scroll pane's skin delegates.
#include "mrxs_ui_scroll.h"

#include "boxed_values.h"
#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"

namespace {

// A background read from the record; a missing one leaves the field as it was.
void readInto(TResourceFileReader* reader, TObjectRef<TBackground>& field) {
  TObjectRef<TBackground> read(reader->readBackground());
  if (!read.isNull()) field = read.get();
}

// Text property set on each child once its bounds carry the content margin. It keeps repeated
// layouts from shifting the child again.
const char kOutlineMargin[] = "scrollPane.outlineMargin";

}  // namespace

// ---- the bar -----------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiScrollBar, TComponentUi)

bool MrxsUiScrollBar::readSkin(TResourceFileReader* reader) {
  // For each mode, the record holds two tracks, two thumbs and an inset. Paint picks mode 1 in
  // touch mode and 0 otherwise; side 0 is vertical and 1 is horizontal.
  for (int mode = 0; mode < 2; ++mode) {
    readInto(reader, m_tracks[mode][0]);
    readInto(reader, m_tracks[mode][1]);
    readInto(reader, m_thumbs[mode][0]);
    readInto(reader, m_thumbs[mode][1]);
    m_insets[mode] = reader->readInt16();
  }
  return true;
}

TComponentUi* MrxsUiScrollBar::clone(TComponentUi* target) {
  // Copies every track and thumb by assigning the same objects, plus both insets. A target of
  // another class yields nullptr.
  auto* to = target ? dynamic_cast<MrxsUiScrollBar*>(target) : new MrxsUiScrollBar();
  if (!to) return nullptr;
  for (int mode = 0; mode < 2; ++mode) {
    for (int side = 0; side < 2; ++side) {
      to->m_tracks[mode][side] = m_tracks[mode][side].get();
      to->m_thumbs[mode][side] = m_thumbs[mode][side].get();
    }
    to->m_insets[mode] = m_insets[mode];
  }
  return to;
}

bool MrxsUiScrollBar::publishProperties() {
  // The IDs run consecutively from kKeyTrack in the same order as the record, five per mode.
  int id = kKeyTrack;
  for (int mode = 0; mode < 2; ++mode) {
    setProperty(id++, 8, &m_tracks[mode][0]);
    setProperty(id++, 8, &m_tracks[mode][1]);
    setProperty(id++, 8, &m_thumbs[mode][0]);
    setProperty(id++, 8, &m_thumbs[mode][1]);
    setProperty(id++, 0, &m_insets[mode]);
  }
  return true;
}

// The bar is sized and placed by the scroll pane's layout, not here.
bool MrxsUiScrollBar::layout(TComponent*) { return true; }

bool MrxsUiScrollBar::paint(TComponent* component, CJepGraphics* g) {
  auto* bar = dynamic_cast<TScrollBar*>(component);
  if (!bar || !g) return false;
  TRectangle b = bar->getBounds();
  // The bounds are used in the painter's current frame. A bar outside the clip draws nothing and
  // returns false.
  TRectangle saved = g->getClip(), area;
  if (!area.intersection(b, saved)) return false;
  g->setClip(area);
  bool vertical = !bar->isHorizontal();
  int mode = TApplication::isTouchMode() ? 1 : 0;
  int side = vertical ? 0 : 1;
  if (TBackground* track = m_tracks[mode][side].get()) g->drawBackground(track, b);
  if (TBackground* thumb = m_thumbs[mode][side].get()) {
    // The inset shifts the thumb across the track, keeping the thumb's cross size.
    int inset = m_insets[mode];
    int64_t value = bar->getValue(), maximum = bar->getMaximum(), visible = bar->getExtent();
    int64_t length, origin, limit;
    if (vertical) {
      b.setX(b.getX() + inset);
      length = b.getHeight();
      origin = b.getY();
    } else {
      b.setY(b.getY() + inset);
      length = b.getWidth();
      origin = b.getX();
    }
    limit = origin + length;
    // Without a range the thumb covers the whole track.
    int64_t pos = origin, len = length;
    if (maximum > 0) {
      // For example, track length 300, maximum 900, value 300 and extent 300 give a thumb at
      // origin + 100, 100 long. A thumb that would round to zero length is kept at least 1 long.
      pos = value * length / maximum + origin;
      len = visible * length / maximum;
      if (len < 1 && length > 0) len = 1;
    }
    // A thumb before 0 is shortened by the overshoot. One past the track's end is trimmed to it.
    if (pos < 0) {
      len += pos;
      pos = 0;
    } else if (pos + len > limit) {
      len = limit - pos;
    } else if (pos + len < limit && value + visible >= maximum) {
      // At the last position the thumb reaches the end of the track.
      len = limit - pos;
    }
    // The 64-bit geometry is narrowed back to int for the rectangle.
    TRectangle r = vertical ? TRectangle(b.getX(), static_cast<int>(pos), b.getWidth(), static_cast<int>(len))
                            : TRectangle(static_cast<int>(pos), b.getY(), static_cast<int>(len), b.getHeight());
    g->drawBackground(thumb, r);
  }
  g->setClip(saved);
  return true;
}

// Hit tests use vertical geometry only. The key-mode vertical track's top and bottom image margins
// serve as the step zones at each end.
int MrxsUiScrollBar::containsPoint(TComponent* component, const CJepPoint& point) {
  auto* bar = dynamic_cast<TScrollBar*>(component);
  if (!bar) return TComponentUi::containsPoint(component, point);
  TRectangle b = bar->getBounds();
  int top = 0, bottom = 0;
  if (TBackground* track = m_tracks[0][0].get()) {
    top = track->getImageMargin().top;
    bottom = track->getImageMargin().bottom;
  }
  int height = b.getHeight();
  int64_t length = height - (top + bottom), thumb = 0, size = length;
  int64_t maximum = bar->getMaximum();
  if (maximum > 0) {
    thumb = bar->getValue() * length / maximum + top;
    size = bar->getExtent() * length / maximum;
  }
  // Pulls the thumb back so that it ends where the bottom step zone begins.
  if (thumb + size > height - bottom) thumb = height - bottom - size;
  auto within = [&](int64_t from, int64_t span) {
    return point.x >= 0 && point.x < b.getWidth() && point.y >= from && point.y < from + span;
  };
  // The tests run in order, so the thumb wins over any zone it overlaps. For example, height 200,
  // ends 20 and 20, maximum 400, value 100 and extent 100 give a thumb from 60 to 100. Then y 10
  // steps back, y 30 pages back, y 70 is the thumb, y 150 pages forward and y 190 steps forward.
  if (within(thumb, size)) return TScrollBar::PART_THUMB;
  if (within(0, top)) return TScrollBar::PART_STEP_BACK;
  if (within(top, thumb - top)) return TScrollBar::PART_PAGE_BACK;
  if (within(height - bottom, bottom)) return TScrollBar::PART_STEP_FORWARD;
  if (within(thumb + size, height - (thumb + size))) return TScrollBar::PART_PAGE_FORWARD;
  return TScrollBar::PART_NONE;
}

// ---- the pane ----------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiScrollPane, TComponentUi)

MrxsUiScrollPane::MrxsUiScrollPane() : m_barSkin(new MrxsUiScrollBar()) {}

// A background set on the component itself takes precedence over the skin's.
TBackground* MrxsUiScrollPane::getBackground(TComponent* component) {
  TBackground* own = TComponentUi::getBackground(component);
  return own ? own : m_background.get();
}

// The record holds the margin, bar thickness, edge, step and background, followed by the nested
// bar record. With no bar skin the reading ends with true.
bool MrxsUiScrollPane::readSkin(TResourceFileReader* reader) {
  m_margin = reader->readMargin();
  m_thickness = reader->readInt16();
  m_edge = reader->readInt16();
  m_step = reader->readInt16();
  readInto(reader, m_background);
  return m_barSkin.isNull() || m_barSkin->readSkin(reader);
}

TComponentUi* MrxsUiScrollPane::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiScrollPane*>(target) : new MrxsUiScrollPane();
  if (!to) return nullptr;
  to->m_margin = m_margin;
  to->m_thickness = m_thickness;
  to->m_edge = m_edge;
  to->m_step = m_step;
  to->m_background = m_background.get();
  // The bar skin's fields are copied into the target's own bar skin, which is not shared. This is
  // skipped if either side has none.
  if (!m_barSkin.isNull() && !to->m_barSkin.isNull()) m_barSkin->clone(to->m_barSkin.get());
  return to;
}

bool MrxsUiScrollPane::publishProperties() {
  setProperty(kBarSkin, 9, &m_barSkin);
  setProperty(kContentMargin, 5, &m_margin);
  setProperty(kBackground, 8, &m_background);
  setProperty(kBarThickness, 0, &m_thickness);
  setProperty(kBarEdge, 0, &m_edge);
  setProperty(kBarStep, 0, &m_step);
  return true;
}

// Each child is offset once by the margin's top-left corner. For example, margin left 10 and top 5
// move a child at (0, 0) to (10, 5). The content rectangle is the union of the visible children
// after that offset.
bool MrxsUiScrollPane::layout(TComponent* component) {
  auto* pane = dynamic_cast<TScrollPane*>(component);
  if (!pane) return true;
  int count = pane->getComponentCount();
  if (count == 0) return true;
  TRectangle content(0, 0, 0, 0);
  bool first = true;
  for (int i = 0; i < count; ++i) {
    TComponent* child = pane->getComponent(i);
    TRectangle b = child->getBounds();
    TString mark;
    bool applied = child->getTextProperty(kOutlineMargin, mark) && mark == TString("applied");
    if (!applied) {
      b.move(CJepPoint(m_margin.left, m_margin.top));
      child->setBounds(b);
      child->putText(kOutlineMargin, "applied");
    }
    if (child->isVisible()) {
      if (first)
        content = b;
      else
        content.unionWith(b);
      first = false;
    }
  }
  TRectangle p = pane->getBounds();
  TScrollBar* bar = pane->getScrollBar();
  int direction = pane->getScrollDirection();
  // Direction 0 scrolls vertically and 1 horizontally. Any other direction leaves the bar and the
  // scroll state untouched.
  if (bar && (direction == 0 || direction == 1)) {
    bool vertical = direction == 0;
    int view = vertical ? p.getHeight() - (m_margin.top + m_margin.bottom)
                        : p.getWidth() - (m_margin.left + m_margin.right);
    // The bar is placed, and given the view as its extent, only when it needs layout or has no
    // bounds yet. The view is the pane's size minus its margins.
    if (bar->isLayoutNeeded() || bar->isBoundsUnset()) {
      if (vertical)
        bar->setBounds(p.getWidth() - m_edge - m_thickness, m_margin.top, m_thickness, view);
      else
        bar->setBounds(m_margin.left, p.getHeight() - m_edge - m_thickness, view, m_thickness);
      bar->setExtent(view);
    }
    // The maximum runs from the pane's origin to the far edge of the content, so it includes the
    // margin offset. For example, content at y 5 and height 500 give 505. With a view of 300, the
    // position is clamped to 0..205.
    int extent = vertical ? content.getY() + content.getHeight() : content.getX() + content.getWidth();
    bar->setMaximum(extent);
    bar->setStep(m_step);
    if (view < extent) {
      pane->setScrollable(true);
      CJepPoint at = pane->getScrollPosition();
      int& along = vertical ? at.y : at.x;
      if (along < 0) along = 0;
      if (along > extent - view) along = extent - view;
      pane->setScrollPosition(at);
      bar->setValue(along);
      // The bar skin is attached only when the content overflows the view.
      bar->setComponentUi(m_barSkin.get(), true);
    } else {
      pane->setScrollable(false);
      pane->setScrollPosition(CJepPoint(0, 0));
    }
  }
  // In touch mode, a scrollable pane shows its bar after layout. Paint clears the flag once it has
  // drawn.
  if (TApplication::isTouchMode() && pane->isScrollable()) pane->setScrollBarShown(true);
  return true;
}

bool MrxsUiScrollPane::paint(TComponent* component, CJepGraphics* g) {
  auto* pane = dynamic_cast<TScrollPane*>(component);
  if (!pane || !g) return false;
  TRectangle p = pane->getBounds();
  TRectangle saved = g->getClip(), area;
  if (!area.intersection(p, saved)) return false;
  g->setClip(area);
  paintBackground(pane, g);
  g->setClip(saved);
  CJepPoint at = pane->getScrollPosition();
  int direction = pane->getScrollDirection();
  // The offset is the negated scroll position, along the pane's direction only.
  CJepPoint scroll(direction == 1 ? -at.x : 0, direction == 0 ? -at.y : 0);
  TScrollBar* bar = pane->isScrollable() ? pane->getScrollBar() : nullptr;
  // The bar is painted after the scroll translation is undone, so it stays fixed within the pane.
  auto paintBar = [&]() {
    // In key mode a hidden bar is painted too.
    if (bar && (bar->isVisible() || !TApplication::isTouchMode())) bar->paint(g);
  };
  // While the pane is dragged and has a snapshot, the snapshot is drawn shifted by the scroll
  // offset instead of painting the children.
  if (pane->isDragged() && pane->getScrollSnapshot()) {
    g->setClip(area);
    g->translate(CJepPoint(p.getX(), p.getY()));
    TImage* image = pane->getScrollSnapshot();
    g->drawImage(scroll, image, TRectangle(0, 0, image->getWidth(), image->getHeight()), 0, true);
    paintBar();
    g->translate(CJepPoint(-p.getX(), -p.getY()));
    g->setClip(saved);
    return true;
  }
  int count = pane->getComponentCount();
  // With no children, only the background is painted and the bar is skipped.
  if (count == 0) return true;
  g->translate(CJepPoint(p.getX(), p.getY()));
  g->translate(scroll);
  // This is the margin-inset viewport in scrolled coordinates. For example, margin top 10 and a
  // scroll position of 50 give y = 10 + 50 = 60.
  TRectangle visible(m_margin.left - scroll.x, m_margin.top - scroll.y, p.getWidth() - (m_margin.left + m_margin.right),
                     p.getHeight() - (m_margin.top + m_margin.bottom));
  TRectangle r;
  if (r.intersection(visible, g->getClip())) {
    TRectangle before = g->getClip();
    g->setClip(r);
    TComponent* focused = pane->getFocusedComponent();
    // Unless plain child order is set, the focused child is painted last so that it draws over its
    // siblings. It is painted only if it is still a child.
    bool plain = pane->isPlainChildOrder();
    auto paintChild = [&](TComponent* c) {
      TRectangle meet;
      if (c->isVisible() && meet.intersection(c->getBounds(), r)) c->paint(g);
    };
    for (int i = 0; i < count; ++i) {
      TComponent* c = pane->getComponent(i);
      if (!plain && c == focused) continue;
      paintChild(c);
    }
    if (!plain && focused && pane->getComponentIndex(focused) >= 0) paintChild(focused);
    g->setClip(before);
  }
  // Undoes only the scroll offset, leaving the origin at the pane for the bar.
  g->translate(CJepPoint(-scroll.x, -scroll.y));
  paintBar();
  g->translate(CJepPoint(-p.getX(), -p.getY()));
  if (TApplication::isTouchMode() && pane->isScrollBarShown()) pane->setScrollBarShown(false);
  return true;
}
