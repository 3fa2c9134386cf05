// Two labels of one parent side by side on one line, centred; the second one scrolls when they do not fit.
#include "qvutil.h"
#include "t_container.h"
#include "t_label.h"

namespace {
constexpr int kPairGap = 4;
constexpr int kSecondMaxWidth = 140;
constexpr int kScrollIntervalMs = 60;
}  // namespace

// Needs both labels and a parent of the first; the parent's width is the line the pair is centred
// on.
void QVUtil::layoutTextPair(TLabel* first, TLabel* second) {
  if (!first || !second || !first->getParent()) return;
  int parentWidth = first->getParent()->getBounds().getWidth();
  TRectangle b = second->getBounds();
  // Auto-size lets validate() size the second label to its text, between 0 and 140 pixels wide at
  // its current height.
  second->setAutoSize(true);
  TRectangle low = second->getMinimumBounds(), high = second->getMaximumBounds();
  second->setMinimumBounds(TRectangle(low.getX(), low.getY(), 0, b.getHeight()));
  second->setMaximumBounds(TRectangle(high.getX(), high.getY(), kSecondMaxWidth, b.getHeight()));
  second->validate();
  int firstWidth = first->getBounds().getWidth();
  int secondWidth = second->getBounds().getWidth();
  // On a 480-wide parent, a first label of 400 and a second of 140 give 544 > 480, so the second
  // is fixed at 480 - 400 - 4 = 76 pixels and scrolls.
  if (firstWidth + secondWidth + kPairGap > parentWidth) {
    second->setAutoSize(false);
    secondWidth = parentWidth - firstWidth - kPairGap;
    TRectangle s = second->getBounds();
    second->setBounds(s.getX(), s.getY(), secondWidth, s.getHeight());
    second->setScrollMode(3);
    second->setScrollInterval(kScrollIntervalMs);
  }
  // With first 300 and second 140 on 480, x0 = (480 - 300 - 140 - 4) / 2 = 18 and the second
  // starts at 322.
  int x0 = (parentWidth - firstWidth - secondWidth - kPairGap) / 2;
  TRectangle f = first->getBounds(), s = second->getBounds();
  first->setBounds(x0, f.getY(), f.getWidth(), f.getHeight());
  second->setBounds(x0 + firstWidth + kPairGap, s.getY(), s.getWidth(), s.getHeight());
}
