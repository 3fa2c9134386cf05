// The shared paging pieces of the paged product lists.
#include "qv_paged_list.h"

#include "qv_multi_font_label.h"
#include "qv_product_rows.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_container.h"
#include "t_label.h"  // TButton
#include "t_string.h"

namespace qv_paged_list {

namespace {

// The colour of every run of the page indicator, passed as the run colour when createPageInfo adds
// its runs.
constexpr int kIndicatorColour = 0xFFFFFF;
// "%d ", "/%d ", " 건)"
constexpr char kPageRun[] = "%d ";
// The count run follows the page run directly, so page 3 of 12 reads "3 /12 " across runs 0 and 1.
constexpr char kPageCountRun[] = "/%d ";
constexpr char kTotalEnd[] = " \xB0\xC7)";

// Formats one number into a 24-byte buffer; snprintf cuts a longer result to 23 characters plus
// the terminator.
TString number(const char* format, int value) {
  char text[24];
  QVLStd_snprintf(text, sizeof text, format, value);
  return TString(text);
}

}  // namespace

// Both steps wrap around: nextPage(5, 5) gives 1 and previousPage(1, 5) gives 5, while within the
// range they move by one.
int nextPage(int page, int count) { return page < count ? page + 1 : 1; }

int previousPage(int page, int count) { return page > 1 ? page - 1 : count; }

void createPageInfo(TContainer* bar, TObjectRef<QVMultiFontLabel>& info, const IndicatorLook& look, int page,
                    int count, int total) {
  if (!bar) return;
  // The old label is taken out of the bar before the reference is reassigned, so the bar holds one
  // indicator, not two.
  if (info.get()) bar->remove(info.get());
  info = new QVMultiFontLabel();
  info->setFocusable(false);
  info->setBounds(look.x, 0, look.width, look.height);
  bar->add(info.get());
  // setPageInfo relies on this run order: page at 0, count at 1 and total at 3, while the fixed
  // texts at 2 and 4 are never rewritten.
  const TString runs[5] = {number(kPageRun, page), number(kPageCountRun, count), TString(look.totalIntro),
                           number(look.totalRun, total), TString(kTotalEnd)};
  for (const TString& run : runs) info->addText(run, kIndicatorColour, 0, 0);
  info->setAlignmentMode(QVMultiFontLabel::ALIGN_CENTER);
  info->repaint();
}

void setPageInfo(QVMultiFontLabel* info, const IndicatorLook& look, int page, int count, int total) {
  if (!info) return;
  // Only runs 0, 1 and 3 change. The intro and closing runs stay as createPageInfo added them.
  info->setRunText(0, number(kPageRun, page));
  info->setRunText(1, number(kPageCountRun, count));
  info->setRunText(3, number(look.totalRun, total));
  info->repaint();
}

void dressSortButtons(const TObjectRef<TButton> (&buttons)[2], int sortLook) {
  // Nothing is dressed when no reader owns the package of sortLook or the reader has no such look.
  // Buttons not made yet are skipped.
  if (TResourceReader* own = TResourceReader::findReaderForPackage(sortLook))
    if (TComponentUi* look = own->getComponentUi(sortLook, true, nullptr))
      for (const TObjectRef<TButton>& button : buttons)
        if (button.get()) button->setComponentUi(look, true);
}

void showSortFaces(const TObjectRef<TButton> (&buttons)[2], int order, int chosenImage, int otherImage) {
  // The reader is found by the chosen image's package, and it serves both faces.
  TResourceReader* own = TResourceReader::findReaderForPackage(chosenImage);
  for (int i = 0; i < 2; ++i) {
    TButton* button = buttons[i].get();
    if (!button) continue;
    // Orders count from 1, so order 1 chooses button 0 and order 2 chooses button 1. Any other
    // order leaves both buttons focusable, with the other face.
    const bool chosen = order == i + 1;
    button->setFocusable(!chosen);
    TImage* face = own ? own->getImage(chosen ? chosenImage : otherImage, true, -1, -1) : nullptr;
    if (!face) continue;
    for (int state :
         {TComponent::BG_NORMAL, TComponent::BG_FOCUSED, TComponent::BG_FOCUSABLE, TComponent::BG_DISABLED}) {
      // Each state gets a fresh background, and the reference holds it only while setBackground
      // takes it.
      TObjectRef<TBackground> background(QVProductRows::imageBackground(face));
      button->setBackground(background.get(), state);
    }
    button->repaint();
  }
}

bool showSortStrip(TComponent* strip, const TObjectRef<TImage> (&images)[2], int order) {
  if (!strip || order < 1 || order > 2) return false;
  // Order 2 shows images[1] and order 1 shows images[0]. The range check above keeps the index
  // inside the array.
  TObjectRef<TBackground> background(QVProductRows::imageBackground(images[order - 1].get()));
  strip->setBackground(background.get(), 1);
  return true;
}

bool releaseMessage(QVMessage*& message) {
  if (!message) return false;
  QVRequestManager::getInstance()->clearListener();
  QVRequestManager::releaseMessage(message);
  // Nulling the caller's pointer makes a second call return false without releasing the message
  // again.
  message = nullptr;
  return true;
}

}  // namespace qv_paged_list
