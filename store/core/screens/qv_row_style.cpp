// The row kinds' pressed and released looks: which child of the row takes
// which look or image, all read from the open resource files.
#include "qv_row_style.h"

#include "resource_reader.h"
#include "t_container.h"
#include "t_label.h"

namespace {

// The focused title look that every kind puts on its text children when pressed.
constexpr int kFocusedText = 0x1D800053;
constexpr int kTitle = 0x1D800053;
constexpr int kRating = 0x1D8000BC;
constexpr int kPrice = 0x1D800010;
constexpr int kDescription = 0x1D80000E;
constexpr int kPriceBeside = 0x1D800014;

// The star images of a rating 0 to 5: normal and focused.
constexpr int kStars[][2] = {{0x1D80005B, 0x1D800082}, {0x1D80005C, 0x1D800091}, {0x1D80005D, 0x1D800097},
                             {0x1D800063, 0x1D800098}, {0x1D80006B, 0x1D800099}, {0x1D80006C, 0x1D80009A}};

// The maker's menu images by the category's DP number: normal and focused.
struct MakerImage {
  int dp;
  int normal;
  int focused;
};
constexpr MakerImage kMakerImages[] = {{1, 0x24C00009, 0x24C0000E},
                                       {3, 0x24C0000F, 0x24C00010},
                                       {4, 0x24C00011, 0x24C00012},
                                       {5, 0x24C00013, 0x24C00014},
                                       {8, 0x24C00019, 0x24C0001A}};

TResourceReader* readerFor(int id) { return TResourceReader::findReaderForPackage(id); }

TImage* rowImage(int id) {
  TResourceReader* reader = readerFor(id);
  return reader ? reader->getImage(id, true, -1, -1) : nullptr;
}

void lookChild(TContainer* row, int child, int look) {
  TComponent* c = row->getComponent(child);
  TResourceReader* reader = c ? readerFor(look) : nullptr;
  TComponentUi* ui = reader ? reader->getComponentUi(look, true, nullptr) : nullptr;
  if (ui) c->setComponentUi(ui, true);
}

void imageChild(TContainer* row, int child, int id) {
  auto* label = dynamic_cast<TImageLabel*>(row->getComponent(child));
  TImage* image = label ? rowImage(id) : nullptr;
  if (!image) return;
  label->setImage(image, false, false);
  label->setImage(image, true, false);
}

// Replaces each star image the child shows by the other image of its pair.
void swapStars(TContainer* row, int child, bool focusing) {
  auto* label = dynamic_cast<TImageLabel*>(row->getComponent(child));
  if (!label) return;
  for (bool look : {false, true}) {
    TImage* shown = label->getImage(look);
    if (!shown) continue;
    for (const auto& pair : kStars) {
      if (rowImage(pair[focusing ? 0 : 1]) != shown) continue;
      if (TImage* other = rowImage(pair[focusing ? 1 : 0])) label->setImage(other, look, false);
      break;
    }
  }
}

const MakerImage* makerImage(int dp) {
  for (const MakerImage& m : kMakerImages)
    if (m.dp == dp) return &m;
  return nullptr;
}

void apply(int kind, TContainer* row, int index, bool focused) {
  if (!row || kind < 0 || kind >= QVRowStyle::kKinds) return;
  const int text = focused ? kFocusedText : kDescription;
  switch (kind) {
    case QVRowStyle::kProductRow:
    case QVRowStyle::kCategoryRow:
      lookChild(row, 1, kTitle);
      lookChild(row, 2, focused ? kFocusedText : kRating);
      lookChild(row, 4, focused ? kFocusedText : kPrice);
      swapStars(row, 3, focused);
      if (kind == QVRowStyle::kCategoryRow) lookChild(row, 5, text);
      break;
    case QVRowStyle::kMyPageRow:
      lookChild(row, 3, text);
      swapStars(row, 2, focused);
      break;
    case QVRowStyle::kNoticeRow:
      imageChild(row, 0, (focused ? 0x2180001F : 0x21800015) + index);
      lookChild(row, 1, text);
      break;
    case QVRowStyle::kPlainRow: {
      lookChild(row, 2, text);
      lookChild(row, 3, text);
      TComponent* mark = row->getComponent(4);
      if (!focused && mark && mark->isVisible()) lookChild(row, 3, kPriceBeside);
      break;
    }
    case QVRowStyle::kSubCategoryRow:
      imageChild(row, 0, focused ? 0x19C0000A : 0x19C00001);
      lookChild(row, 1, focused ? kFocusedText : 0x19C0000C);
      break;
    case QVRowStyle::kMakerMenuRow:
      // Only these DP numbers have images; another keeps the one it shows.
      if (const MakerImage* m = makerImage(index)) imageChild(row, 0, focused ? m->focused : m->normal);
      lookChild(row, 1, text);
      break;
  }
  row->repaint();
}

}  // namespace

void QVRowStyle::applyFocused(int kind, TContainer* row, int index) { apply(kind, row, index, true); }
void QVRowStyle::applyNormal(int kind, TContainer* row, int index) { apply(kind, row, index, false); }
