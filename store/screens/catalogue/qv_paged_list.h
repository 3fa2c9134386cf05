// What the paged product lists (a sub-category's, a search's, the maker's) share: the page step that wraps
// around, the page indicator of five multi-font runs, the sort strip of two buttons over a background, and the
// release of a list's request with its listener.
#pragma once
#include "object_ref.h"

class QVMessage;
class QVMultiFontLabel;
class TButton;
class TComponent;
class TContainer;
class TImage;

namespace qv_paged_list {

// The indicator's place in the paging bar and the two texts in which the screens differ: the opening of the
// total ("(총" with or without its space) and the total's number format.
struct IndicatorLook {
  int x;
  int width;
  int height;
  const char* totalIntro;
  const char* totalRun;
};

// The page after `page` out of `count` (after the last, the first) and the one before (before the first, the
// last).
int nextPage(int page, int count);
int previousPage(int page, int count);

// The indicator made anew in `bar` (the one before, if any, taken out): page, count and total as runs 0, 1, 3.
void createPageInfo(TContainer* bar, TObjectRef<QVMultiFontLabel>& info, const IndicatorLook& look, int page,
                    int count, int total);
// The numbers of an indicator replaced.
void setPageInfo(QVMultiFontLabel* info, const IndicatorLook& look, int page, int count, int total);

// The two sort buttons as bare texts over the strip: the screen's own button look `sortLook` (found by its
// package) on each.
void dressSortButtons(const TObjectRef<TButton> (&buttons)[2], int sortLook);
// The chosen order's (1 or 2) button not focusable, and each button's face in every state the screen's own
// picture of a chosen or of another order.
void showSortFaces(const TObjectRef<TButton> (&buttons)[2], int order, int chosenImage, int otherImage);
// The strip's background: the picture of the order chosen. False (nothing done) without a strip or for an order
// other than 1 or 2.
bool showSortStrip(TComponent* strip, const TObjectRef<TImage> (&images)[2], int order);

// A list's message released (and set to null): the listener is cleared first, so that a reply still under way
// finds no listener and leaves the released message alone. False when there was none.
bool releaseMessage(QVMessage*& message);

}  // namespace qv_paged_list
