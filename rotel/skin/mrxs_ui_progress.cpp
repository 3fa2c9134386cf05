// The progress bar's and the slider's skin delegates.
#include "mrxs_ui_progress.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_progress_bar.h"
#include "t_slider.h"

namespace {

// Reads one background from the record. A null read keeps the field's previous value, so a record
// can skip a background without clearing what was there.
void readInto(TResourceFileReader* reader, TObjectRef<TBackground>& field) {
  TObjectRef<TBackground> read(reader->readBackground());
  if (!read.isNull()) field = read.get();
}

// The share of `span` that the value stands for in the range; 0 for an empty range.
int share(int64_t span, TProgressBar* bar) {
  // The range and the product below are worked in 64 bits so that `max - min` and `span * offset`
  // cannot overflow int. For example, span 200, minimum 0, maximum 50 and value 10 give 200 * 10 /
  // 50 = 40.
  int64_t range = int64_t{bar->getMaximum()} - bar->getMinimum();
  if (range <= 0) return 0;
  return static_cast<int>(span * (int64_t{bar->getValue()} - bar->getMinimum()) / range);
}

}  // namespace

// ---- the progress bar --------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiProgressBar, TComponentUi)

bool MrxsUiProgressBar::readSkin(TResourceFileReader* reader) {
  // The record holds the bar, the disabled bar, the fill and then the inset margin, in that order.
  // This reader always returns true.
  readInto(reader, m_bar);
  readInto(reader, m_disabledBar);
  readInto(reader, m_fill);
  m_inset = reader->readMargin();
  return true;
}

// Assigns the same background objects to the target rather than building new ones. The slider's
// clone reuses this for its inherited fields.
void MrxsUiProgressBar::copyProgressFields(MrxsUiProgressBar* to) const {
  to->m_bar = m_bar.get();
  to->m_fill = m_fill.get();
  to->m_disabledBar = m_disabledBar.get();
  to->m_inset = m_inset;
}

TComponentUi* MrxsUiProgressBar::clone(TComponentUi* target) {
  // With no target, a fresh instance is made. A target of another class yields nullptr and nothing
  // is copied.
  auto* to = target ? dynamic_cast<MrxsUiProgressBar*>(target) : new MrxsUiProgressBar();
  if (!to) return nullptr;
  copyProgressFields(to);
  return to;
}

bool MrxsUiProgressBar::publishProperties() {
  // The three backgrounds share one property kind and the inset uses another. Only the inset's
  // result is returned.
  setProperty(kBar, 8, &m_bar);
  setProperty(kFill, 8, &m_fill);
  setProperty(kDisabledBar, 8, &m_disabledBar);
  return setProperty(kInset, 5, &m_inset);
}

TRectangle MrxsUiProgressBar::barRect(TComponent* component) {
  // With no bar image or no component, the bar is empty. The height is the bounds minus the top
  // and bottom insets, capped at the image height and centred. For example, height 40 with insets
  // 4 and 6 leaves 30; an image of height 10 gives y = 4 + 10 = 14 and height 10. The width is not
  // capped.
  TImage* image = m_bar.isNull() ? nullptr : m_bar->getImage();
  if (!image || !component) return TRectangle(0, 0, 0, 0);
  TRectangle b = component->getBounds();
  int height = b.getHeight() - m_inset.top - m_inset.bottom;
  int y = m_inset.top;
  if (height > image->getHeight()) {
    y = m_inset.top + (height - image->getHeight()) / 2;
    height = image->getHeight();
  }
  return TRectangle(m_inset.left, y, b.getWidth() - m_inset.left - m_inset.right, height);
}

TRectangle MrxsUiProgressBar::fillRect(TProgressBar* bar) {
  // The width is the value's share of the bar width. For example, bar width 200, range 0..100 and
  // value 25 give a fill 50 wide.
  if (m_fill.isNull() || !bar || bar->getValue() <= bar->getMinimum()) return TRectangle(0, 0, 0, 0);
  TRectangle r = barRect(bar);
  return TRectangle(r.getX(), r.getY(), share(r.getWidth(), bar), r.getHeight());
}

bool MrxsUiProgressBar::begin(TComponent* component, CJepGraphics* g, TRectangle* saved, TRectangle* visible) {
  // The saved clip is read after translating, so it is in the widget's frame, and end() can
  // restore it before undoing the move. On a false return the translation is already undone, so
  // callers must not call end().
  TRectangle b = component->getBounds();
  g->translate(CJepPoint(b.getX(), b.getY()));
  *saved = g->getClip();
  if (!visible->intersection(*saved, TRectangle(0, 0, b.getWidth(), b.getHeight()))) {
    g->translate(CJepPoint(-b.getX(), -b.getY()));
    return false;
  }
  g->setClip(*visible);
  return true;
}

void MrxsUiProgressBar::end(TComponent* component, CJepGraphics* g, const TRectangle& saved) {
  TRectangle b = component->getBounds();
  g->setClip(saved);
  g->translate(CJepPoint(-b.getX(), -b.getY()));
}

bool MrxsUiProgressBar::paint(TComponent* component, CJepGraphics* g) {
  auto* bar = dynamic_cast<TProgressBar*>(component);
  if (!bar || !g) return false;
  TRectangle saved, visible;
  if (!begin(bar, g, &saved, &visible)) return false;
  // The disabled bar is used when the widget is either not focusable or not enabled. A null
  // background draws nothing.
  TBackground* back = bar->isFocusable() && bar->isEnabled() ? m_bar.get() : m_disabledBar.get();
  TRectangle barArea = barRect(bar);
  if (back) g->drawBackground(back, barArea);
  TImage* image = m_fill.isNull() ? nullptr : m_fill->getImage();
  if (image) {
    TRectangle fill = fillRect(bar);
    TMargin m = m_fill->getImageMargin();
    CJepPoint at(fill.getX(), fill.getY());
    TRectangle clip;
    if (clip.intersection(visible, fill)) {
      g->setClip(clip);
      // Three cases follow from the fill width against the fill image's end margins. If the fill
      // is no wider than the left end, the raw image is cut by the fill clip. If it is wider than
      // both ends, the background is stretched. Otherwise the left end and the start of the right
      // end are drawn.
      if (fill.getWidth() <= m.left) {
        g->drawImage(at, image, nullptr, 0);
      } else if (fill.getWidth() > m.left + m.right) {
        g->drawBackground(m_fill.get(), fill);
      } else {
        // The left end whole, then the start of the right end after it.
        TRectangle part;
        if (part.intersection(visible, TRectangle(fill.getX(), fill.getY(), m.left, fill.getHeight()))) {
          g->setClip(part);
          g->drawImage(at, image, nullptr, 0);
        }
        // For example, with end margins 8 and 8 and a fill 12 wide, the left 8 pixels come from
        // the image's left, and the remaining 4 come from source x = imageWidth - 8.
        TRectangle rest(fill.getX() + m.left, fill.getY(), fill.getWidth() - m.left, fill.getHeight());
        if (part.intersection(visible, rest)) {
          g->setClip(part);
          g->drawImage(CJepPoint(rest.getX(), rest.getY()), image,
                       TRectangle(image->getWidth() - m.right, 0, rest.getWidth(), image->getHeight()), 0, false);
        }
      }
    }
  }
  // Restores the caller's clip and origin, which were taken in begin().
  end(bar, g, saved);
  return true;
}

// ---- the slider --------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiSlider, MrxsUiProgressBar)

bool MrxsUiSlider::readSkin(TResourceFileReader* reader) {
  // The parent's fields are read first, then the thumb. A missing thumb keeps the previous image,
  // and the reader always returns true.
  MrxsUiProgressBar::readSkin(reader);
  TObjectRef<TImage> thumb(reader->readImageRef());
  if (!thumb.isNull()) m_thumb = thumb.get();
  return true;
}

TComponentUi* MrxsUiSlider::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiSlider*>(target) : new MrxsUiSlider();
  if (!to) return nullptr;
  copyProgressFields(to);
  to->m_thumb = m_thumb.get();
  return to;
}

bool MrxsUiSlider::publishProperties() {
  // The inherited properties are published first; only the thumb's result is returned.
  MrxsUiProgressBar::publishProperties();
  return setProperty(kThumb, 10, &m_thumb);
}

TRectangle MrxsUiSlider::sliderFillRect(TSlider* slider) {
  // The checks on the minimum apply only while the slider is value-driven. Once a thumb position
  // has been recorded, the fill follows that position even at the minimum.
  if (m_fill.isNull() || !slider) return TRectangle(0, 0, 0, 0);
#ifdef ROTEL_STORE_BUILD  // the store's slider set to its minimum shows an empty bar
  if (slider->getValue() <= slider->getMinimum() && slider->isValueDriven()) return TRectangle(0, 0, 0, 0);
#else
  if (slider->getValue() < slider->getMinimum() && slider->isValueDriven()) return TRectangle(0, 0, 0, 0);
#endif
  TRectangle bar = barRect(slider);
  int t = m_thumb.isNull() ? 0 : m_thumb->getWidth();
  int width;
  if (slider->isValueDriven()) {
    // The thumb centre travels over the bar width minus one thumb width, offset by half a thumb.
    // For example, bar 200, thumb 20, range 0..100 and value 50 give share(180) + 10 = 100. The
    // position is stored as a width from the bar's left edge.
    width = share(int64_t{bar.getWidth()} - t, slider) + t / 2;
    slider->setThumbPosition(width);
  } else {
    width = slider->getThumbPosition();
  }
  return TRectangle(bar.getX(), bar.getY(), width, bar.getHeight());
}

TRectangle MrxsUiSlider::thumbRect(TSlider* slider) {
  if (m_thumb.isNull() || !slider) return TRectangle(0, 0, 0, 0);
  TRectangle fill = sliderFillRect(slider);
  TRectangle bar = barRect(slider);
  int t = m_thumb->getWidth(), th = m_thumb->getHeight();
  // The thumb is centred on the fill's right end. It is clamped below at 0 and above so that it
  // ends at the bar's right edge. For example, fill x 5 and width 100 with thumb 20 give x = 95.
  int x = fill.getX() + fill.getWidth() - t / 2;
  if (x < 0)
    x = 0;
  else if (x > bar.getX() + bar.getWidth() - t)
    x = bar.getX() + bar.getWidth() - t;
  // From here on, sliderFillRect reads the recorded position instead of the value, until something
  // sets the slider value-driven again.
  slider->setValueDriven(false);
  // The thumb is centred on the widget's full height, not on the bar's.
  return TRectangle(x, (slider->getBounds().getHeight() - th) / 2, t, th);
}

int MrxsUiSlider::containsPoint(TComponent* component, const CJepPoint& point) {
  auto* slider = dynamic_cast<TSlider*>(component);
  // A component that is not a slider maps the base yes/no test onto the inside and outside zones.
  if (!slider) return TComponentUi::containsPoint(component, point) ? TSlider::ZONE_INSIDE : TSlider::ZONE_OUTSIDE;
  // The thumb is tested before the bar because it lies over it. This hit test calls thumbRect, so
  // it also clears the value-driven state.
  if (thumbRect(slider).contains(point)) return TSlider::ZONE_THUMB;
  if (barRect(slider).contains(point)) return TSlider::ZONE_BAR;
  TRectangle b = slider->getBounds();
  return TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(point) ? TSlider::ZONE_INSIDE : TSlider::ZONE_OUTSIDE;
}

bool MrxsUiSlider::paint(TComponent* component, CJepGraphics* g) {
  auto* slider = dynamic_cast<TSlider*>(component);
  if (!slider || !g) return false;
  TRectangle saved, visible;
  if (!begin(slider, g, &saved, &visible)) return false;
  // The slider draws the normal bar background whatever the enabled state; the disabled background
  // is not used here.
  if (TBackground* back = m_bar.get()) g->drawBackground(back, barRect(slider));
  // The thumb is computed before the fill is drawn from it: both read the same recorded position.
  TRectangle fill = sliderFillRect(slider);
  // thumbRect calls sliderFillRect again before clearing the value-driven state. Both calls
  // therefore derive the same width from the value and record the same position.
  TRectangle thumb = thumbRect(slider);
  TImage* image = m_fill.isNull() ? nullptr : m_fill->getImage();
  if (image) {
    TRectangle clip;
    // The fill is clipped to a strip as wide as the fill, starting at the visible area's left
    // edge.
    if (clip.intersection(visible, TRectangle(visible.getX(), visible.getY(), fill.getWidth(), visible.getHeight()))) {
      g->setClip(clip);
      TMargin m = m_fill->getImageMargin();
      if (fill.getWidth() > m.left + m.right)
        g->drawBackground(m_fill.get(), fill);
      else
        g->drawImage(CJepPoint(fill.getX(), fill.getY()), image, nullptr, 0);
    }
  }
  // The widget clip is restored before the thumb is drawn, so the thumb is not cut by the fill
  // strip.
  g->setClip(visible);
  if (!m_thumb.isNull()) g->drawImage(CJepPoint(thumb.getX(), thumb.getY()), m_thumb.get(), nullptr, 0);
  end(slider, g, saved);
  return true;
}
