// The list's skin delegate: row layout and row painting.
#include "mrxs_ui_list.h"

#include <algorithm>
#include <cstdint>

#include "boxed_values.h"
#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_bar.h"

namespace {

// The two tables share one index with m_fonts and m_fontColours, so entry k of each belongs to the
// same state.
const char* const kFontKeys[] = {"fontInfo.focusableFont", "fontInfo.focusedFont", "fontInfo.disabledFont"};
const char* const kColourKeys[] = {"fontInfo.focusableFontColor", "fontInfo.focusedFontColor",
                                   "fontInfo.disabledFontColor"};

template <class T>
void readRef(TObjectRef<T>& field, T* read) {
  // A null read leaves the field's earlier value in place.
  TObjectRef<T> held(read);
  if (!held.isNull()) field = held.get();
}

// The colour's value as decimal text, the form the colour keys hold.
TString decimal(TColor c) { return TString::valueOf(static_cast<int>(c.getValue())); }

// A text row the list made itself: exactly a label marked as such.
TLabel* textRow(TComponent* content) {
  TString essence;
  // Only the exact TLabel class counts, not a subclass, and only with the essence property set to
  // "string".
  if (!content || content->getClass() != TLabel::staticClass()) return nullptr;
  if (!content->getTextProperty("listItem.essence", essence) || essence != TString("string")) return nullptr;
  return static_cast<TLabel*>(content);
}

void putFont(TComponent* c, const char* key, TFont* font) {
  // An empty reference takes the key away.
  c->put(TString(key), TObjectRef<IObject>(font));
}

// A row's marker and content, from the row as a container (null when it is none).
TImageLabel* markerOfRow(TContainer* row) {
  // The marker is the first child, taken only when it is a label kind and an image label.
  TComponent* m = row && row->getComponentCount() > 0 ? row->getComponent(0) : nullptr;
  return m && m->isKindOf(TLabel::staticClass()) ? dynamic_cast<TImageLabel*>(m) : nullptr;
}

// The content is the second child.
TComponent* contentOfRow(TContainer* row) {
  return row && row->getComponentCount() > 1 ? row->getComponent(1) : nullptr;
}

TImageLabel* markerOf(TComponent* item) { return markerOfRow(dynamic_cast<TContainer*>(item)); }
TComponent* contentOf(TComponent* item) { return contentOfRow(dynamic_cast<TContainer*>(item)); }

bool usable(TComponent* c) { return c->isEnabled() && c->isFocusable(); }

// The number sheet's columns and rows: a skin with none counts as one, since the layout divides by them.
int atLeastOne(int n) { return n < 1 ? 1 : n; }

// Sets the marker's image and puts back the image bounds the layout chose (setting an image resets them).
void setMarkerImage(TImageLabel* marker, TImage* image, const TRectangle& bounds) {
  marker->setImage(image, true, false);
  marker->setImageBounds(bounds);
}

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiList, MrxsUiScrollPane)

MrxsUiList::MrxsUiList() = default;

bool MrxsUiList::readSkin(TResourceFileReader* reader) {
  // The base record comes first, then this list's fields in a fixed order.
  if (!MrxsUiScrollPane::readSkin(reader)) return false;
  for (TColor* c : {&m_evenRow, &m_oddRow, &m_separatorColour}) *c = TColor(static_cast<uint32_t>(reader->readColor()));
  readRef(m_focusBar, reader->readBackground());
  readRef(m_thumbnailFocusBar, reader->readBackground());
  // Numbers, single marks and multiple marks, with three states each.
  for (auto* set : {m_numbers, m_singleMarks, m_multiMarks})
    for (int i = 0; i < 3; ++i) readRef(set[i], reader->readImageRef());
  // Seven 16-bit values, read in this order.
  for (int* v : {&m_itemHeight, &m_thumbnailItemHeight, &m_markerMargin, &m_reserved, &m_textGap, &m_thumbnailLineGap,
                 &m_thumbnailLines})
    *v = reader->readInt16();
  m_numberColumns = reader->readInt32();
  m_numberRows = reader->readInt32();
  for (auto& f : m_fonts) readRef(f, reader->readFontRef());
  for (TColor& c : m_fontColours) c = TColor(static_cast<uint32_t>(reader->readColor()));
  for (auto* set : {m_arrows, m_thumbnails})
    for (int i = 0; i < 3; ++i) readRef(set[i], reader->readImageRef());
  for (auto& o : m_overlays) readRef(o, reader->readImageRef());
  m_striped = reader->readBool();
  m_separators = reader->readBool();
  m_separatorThickness = reader->readInt16();
  // Columns and rows come from the record: their product is held to the int range rather than overflowing.
  int64_t count = static_cast<int64_t>(m_numberColumns) * m_numberRows;
  // For example, 70000 columns by 70000 rows is about 4.9 billion and becomes INT32_MAX; a
  // negative product clamps at INT32_MIN.
  m_numberCount = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, count)));
  return true;
}

TComponentUi* MrxsUiList::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiList*>(target) : new MrxsUiList();
  // The base delegate's fields must copy too, or the clone fails with null.
  if (!to || !MrxsUiScrollPane::clone(to)) return nullptr;
  to->m_striped = m_striped;
  to->m_separators = m_separators;
  to->m_separatorThickness = m_separatorThickness;
  to->m_evenRow = m_evenRow;
  to->m_oddRow = m_oddRow;
  to->m_separatorColour = m_separatorColour;
  to->m_focusBar = m_focusBar.get();
  to->m_thumbnailFocusBar = m_thumbnailFocusBar.get();
  for (int i = 0; i < 3; ++i) {
    to->m_numbers[i] = m_numbers[i].get();
    to->m_arrows[i] = m_arrows[i].get();
    to->m_thumbnails[i] = m_thumbnails[i].get();
    to->m_singleMarks[i] = m_singleMarks[i].get();
    to->m_multiMarks[i] = m_multiMarks[i].get();
    to->m_fonts[i] = m_fonts[i].get();
    to->m_fontColours[i] = m_fontColours[i];
  }
  for (int i = 0; i < 2; ++i) to->m_overlays[i] = m_overlays[i].get();
  to->m_itemHeight = m_itemHeight;
  to->m_thumbnailItemHeight = m_thumbnailItemHeight;
  to->m_markerMargin = m_markerMargin;
  to->m_reserved = m_reserved;
  to->m_textGap = m_textGap;
  to->m_thumbnailLineGap = m_thumbnailLineGap;
  to->m_thumbnailLines = m_thumbnailLines;
  to->m_numberColumns = m_numberColumns;
  to->m_numberRows = m_numberRows;
  to->m_numberCount = m_numberCount;
  return to;
}

bool MrxsUiList::publishProperties() {
  MrxsUiScrollPane::publishProperties();
  // Normal and focused images take consecutive ids in the loop; the disabled ones are numbered
  // apart, further up.
  setProperty(13000, 8, &m_focusBar);
  setProperty(13001, 8, &m_thumbnailFocusBar);
  for (int i = 0; i < 2; ++i) {
    setProperty(13002 + i, 10, &m_numbers[i]);
    setProperty(13005 + i, 10, &m_singleMarks[i]);
    setProperty(13007 + i, 10, &m_multiMarks[i]);
    setProperty(13009 + i, 10, &m_arrows[i]);
    setProperty(13011 + i, 10, &m_thumbnails[i]);
    setProperty(13034 + i, 10, &m_overlays[i]);
  }
  setProperty(13004, 10, &m_numbers[DISABLED]);
  setProperty(13037, 10, &m_arrows[DISABLED]);
  setProperty(13038, 10, &m_singleMarks[DISABLED]);
  setProperty(13039, 10, &m_multiMarks[DISABLED]);
  setProperty(13040, 10, &m_thumbnails[DISABLED]);
  for (int i = 0; i < 3; ++i) {
    setProperty(13013 + i, 11, &m_fonts[i]);
    setProperty(13016 + i, 4, &m_fontColours[i]);
  }
  setProperty(13019, 4, &m_evenRow);
  setProperty(13020, 4, &m_oddRow);
  setProperty(13021, 4, &m_separatorColour);
  setProperty(13022, 3, &m_markerMargin);
  setProperty(13023, 3, &m_reserved);
  setProperty(13024, 3, &m_textGap);
  setProperty(13025, 3, &m_itemHeight);
  setProperty(13026, 3, &m_thumbnailItemHeight);
  setProperty(13027, 3, &m_thumbnailLineGap);
  setProperty(13028, 3, &m_thumbnailLines);
  setProperty(13029, 0, &m_numberCount);
  setProperty(13030, 0, &m_numberColumns);
  setProperty(13031, 0, &m_numberRows);
  setProperty(13032, 1, &m_striped);
  setProperty(13033, 1, &m_separators);
  setProperty(13036, 3, &m_separatorThickness);
  return true;
}

void MrxsUiList::applyFontsToItems(TList* list) {
  for (int i = 0, n = list->getComponentCount(); i < n; ++i) {
    // Only rows the list made as text labels take the fonts.
    TComponent* content = textRow(list->getItemContent(i));
    if (!content) continue;
    for (int k = 0; k < 3; ++k) putFont(content, kFontKeys[k], m_fonts[k].get());
  }
}

bool MrxsUiList::refresh(TComponent* component) {
  auto* list = dynamic_cast<TList*>(component);
  // All three fonts must exist, since putting an empty reference would take a key off every row.
  if (list && !m_fonts[NORMAL].isNull() && !m_fonts[FOCUSED].isNull() && !m_fonts[DISABLED].isNull())
    applyFontsToItems(list);
  return false;
}

void MrxsUiList::putTextLook(TComponent* content) {
  for (int k = 0; k < 3; ++k) {
    putFont(content, kFontKeys[k], m_fonts[k].get());
    // Each state gets both its font and its colour.
    content->putText(kColourKeys[k], decimal(m_fontColours[k]));
  }
}

bool MrxsUiList::layout(TComponent* component) {
  auto* list = dynamic_cast<TList*>(component);
  if (!list) return true;
  int n = list->getComponentCount();
  if (n < 1) return true;
  // Outside touch mode the focus bar is always on.
  bool keyMode = !TApplication::isTouchMode();
  if (keyMode) list->setFocusBarShown(true);
  // The index is -1 when the list lacks focus, so no row is drawn focused.
  int focus = list->isFocused() ? list->getFocusedIndex() : -1;
  bool highlight = list->isFocusBarShown();
  bool icons = list->isMarkerImagesUsed();
  // Two solid backgrounds are shared by the even and odd rows; one that fails to allocate stays
  // empty, and its rows get no background.
  TObjectRef<TBackground> rows[2];
  if (m_striped) {
    TColor colours[2] = {m_evenRow, m_oddRow};
    for (int k = 0; k < 2; ++k) {
      rows[k] = new TBackground();
      if (rows[k].isNull()) continue;
      rows[k]->setType(1);
      rows[k]->setColor(colours[k], 0xFF);
    }
  }
  // 0 without a normal font.
  int fontH = m_fonts[NORMAL].isNull() ? 0 : m_fonts[NORMAL]->getHeight();
  int textH = fontH;
  int sel = list->getSelectionType(), style = list->getItemStyle();
  TObjectRef<TImage>* images = nullptr;
  int columns = atLeastOne(m_numberColumns), sheetRows = atLeastOne(m_numberRows);
  bool marks = sel == TList::SELECT_MULTIPLE || sel == TList::SELECT_SINGLE;
  if (sel == TList::SELECT_NONE) {
    if (style == TList::STYLE_NUMBER) images = m_numbers;
    if (style == TList::STYLE_ARROW) images = m_arrows;
    if (style == TList::STYLE_THUMBNAIL) {
      images = m_thumbnails;
      // Thumbnail text spans several lines: a font of 16 on 3 lines with a gap of 4 gives 48 + 8 =
      // 56.
      textH = fontH * m_thumbnailLines + m_thumbnailLineGap * (m_thumbnailLines - 1);
    }
  } else if (marks) {
    images = sel == TList::SELECT_MULTIPLE ? m_multiMarks : m_singleMarks;
  }
  TImage* normal = images ? images[NORMAL].get() : nullptr;
  int mw = 0, mh = 0;
  if (normal) {
    mw = normal->getWidth();
    mh = normal->getHeight();
    // The number image is a sheet of columns by rows cells: a sheet of 300 by 40 with 10 columns
    // and 2 rows gives cells of 30 by 20.
    if (style == TList::STYLE_NUMBER && sel == TList::SELECT_NONE) {
      mw /= columns;
      mh /= sheetRows;
    } else if (marks) {
      // Mark images hold two halves side by side, the left one unselected and the right one
      // selected.
      mw /= 2;
    }
  }
  TMargin m = contentMargin();
  TRectangle b = list->getBounds();
  int itemW = b.getWidth() - m.left - m.right;
  // Thumbnail rows take their own height.
  int itemH = sel == TList::SELECT_NONE && style == TList::STYLE_THUMBNAIL ? m_thumbnailItemHeight : m_itemHeight;
  int viewH = b.getHeight() - m.top - m.bottom;
  // Wide enough that a long list cannot overflow the product.
  if (keyMode && static_cast<int64_t>(itemH) * n > viewH) itemW -= barThickness() + barEdge();
  // The marker and the text are centred in the row: a row of 40 and a marker of 20 give 10.
  int markerTop = (itemH - mh) / 2, textTop = (itemH - textH) / 2;
  bool left = !list->isMarkerOnRight();
  int y = m.top;
  for (int i = 0; i < n; ++i) {
    TComponent* item = list->getComponent(i);
    // Even rows take the even colour, odd rows the odd one.
    if (m_striped) item->setBackground(rows[i % 2].get(), TComponent::BG_NORMAL);
    item->setBounds(TRectangle(m.left, y, itemW, itemH));
#ifdef ROTEL_STORE_BUILD
    // A row laid out anew is drawn live again before it is pictured.
    if (auto* row = dynamic_cast<TContainer*>(item)) row->dropCachedRendering();
#endif
    TImageLabel* marker = markerOf(item);
    // The marker sits m_markerMargin from the left edge, or from the right edge when markers are
    // on the right.
    TRectangle r(left ? m_markerMargin : itemW - m_markerMargin - mw, markerTop, mw, mh);
    // The state index is disabled for unusable rows, then focused for the focused row while the
    // bar is shown, else normal.
    int state = !usable(item) ? DISABLED : highlight && i == focus ? FOCUSED : NORMAL;
    TImage* image = images ? images[state].get() : nullptr;
    if (marker && sel == TList::SELECT_NONE && style == TList::STYLE_NUMBER) {
      // Only rows below the sheet's cell count get a number, and not rows with their own marker
      // image; with 10 columns, row 13 takes the cell at (3 × mw, 1 × mh).
      if (i < m_numberCount && !(icons && list->hasItemMarkerImage(i)))
        setMarkerImage(marker, image, TRectangle((i % columns) * mw, (i / columns) * mh, mw, mh));
      marker->setBackground(nullptr, TComponent::BG_NORMAL);
    } else if (marker && sel == TList::SELECT_NONE && style == TList::STYLE_ARROW) {
      setMarkerImage(marker, image, TRectangle(0, 0, mw, mh));
      marker->setBackground(nullptr, TComponent::BG_NORMAL);
    } else if (marker && sel == TList::SELECT_NONE && style == TList::STYLE_THUMBNAIL) {
      // The item's own thumbnail becomes the marker's background.
      TImage* thumb = list->getItemMarkerImage(i);
      if (thumb) {
        TObjectRef<TBackground> shown(new TBackground());
        if (!shown.isNull()) {
          shown->setImage(thumb, TMargin());
          marker->setBackground(shown.get(), TComponent::BG_NORMAL);
        }
        // When the placeholder image gives no width, the marker takes the overlay's size, or keeps
        // its own when there is no overlay.
        if (mw < 1) {
          TImage* overlay = m_overlays[0].get();
          int fw = overlay ? overlay->getWidth() : r.getWidth(), fh = overlay ? overlay->getHeight() : r.getHeight();
          r = TRectangle(left ? m_markerMargin : itemW - m_markerMargin - fw, (itemH - fh) / 2, fw, fh);
        }
      }
      marker->setImageBounds(TRectangle(0, 0, r.getWidth(), r.getHeight()));
    } else if (marker && marks) {
      bool selected = state != DISABLED && list->isItemSelected(i);
      // A selected row shows the right half of the mark image.
      setMarkerImage(marker, image, TRectangle(selected ? mw : 0, 0, mw, mh));
      marker->setBackground(nullptr, TComponent::BG_NORMAL);
    }
    if (marker) marker->setBounds(r);
    // Text starts past a left marker and its margin, or at 0 otherwise, and then the gap is added.
    int x = left ? (r.getWidth() > 0 ? m_markerMargin + r.getWidth() : 0) : 0;
    x += m_textGap;
    TComponent* content = contentOf(item);
    if (TLabel* label = textRow(content)) {
      // A right marker and its margin are kept clear at the row's end.
      int reserve = !left && r.getWidth() > 0 ? r.getWidth() + m_markerMargin : 0;
      // The gap is taken off both ends.
      label->setBounds(TRectangle(x, textTop, itemW - reserve - x - m_textGap, textH));
      putTextLook(label);
      label->setLineHeight(fontH, true);
      bool thumbnail = style == TList::STYLE_THUMBNAIL;
      // Only thumbnail rows wrap.
      label->setMultiline(thumbnail);
      if (thumbnail) label->setLineGap(m_thumbnailLineGap, true);
      label->setLayoutNeeded(true);
    } else if (content) {
      TRectangle cb = content->getBounds();
      // Other content keeps its size and is centred vertically.
      content->setBounds(TRectangle(x, (itemH - cb.getHeight()) / 2, cb.getWidth(), cb.getHeight()));
    }
    y += itemH;
  }
  TScrollBar* bar = list->getScrollBar();
  if (!bar) return true;
  // The bar is placed only on its first layout or when it asks for one.
  if (bar->isLayoutNeeded() || bar->isBoundsUnset()) {
    bar->setBounds(b.getWidth() - barEdge() - barThickness(), m.top, barThickness(), viewH);
    bar->setExtent(viewH);
  }
  // The full height is the first row's height times the count, in 64 bits and capped at INT32_MAX.
  int64_t total = static_cast<int64_t>(list->getComponent(0)->getBounds().getHeight()) * n;
  if (total > INT32_MAX) total = INT32_MAX;
  bar->setMaximum(static_cast<int>(total));
  bar->setStep(barStep());
  if (viewH < total) {
    list->setScrollable(true);
    CJepPoint p = list->getScrollPosition();
    if (p.y < 0) p.y = 0;
    // The scroll position is held between 0 and the total less the view: a total of 500, a view of
    // 200 and a position of 400 give 300.
    if (p.y + viewH > total) p.y = static_cast<int>(total) - viewH;
    list->setScrollPosition(p);
    bar->setValue(p.y);
    bar->setComponentUi(barSkin(), true);
  } else {
    list->setScrollable(false);
  }
  // In touch mode a scrollable list shows its bar; paint hides it again after one pass.
  if (!keyMode && list->isScrollable()) list->setScrollBarShown(true);
  return true;
}

void MrxsUiList::separators(CJepGraphics* g, const TRectangle& item) {
  int t = m_separatorThickness;
  if (!m_separators || t <= 0) return;
  TColor saved = g->getColor();
  g->setColor(m_separatorColour);
  int bottom = item.getY() + item.getHeight();
  // The thickness is drawn inside the row's bottom: a bottom of 100 and a thickness of 2 give
  // lines at 98 and 99.
  for (int k = 0; k < t; ++k)
    g->drawLine(CJepPoint(item.getX(), bottom - t + k), CJepPoint(item.getX() + item.getWidth(), bottom - t + k));
  g->setColor(saved);
}

MrxsUiList::DrawnRows MrxsUiList::paintRows(TList* list, CJepGraphics* g, const TRectangle& visible) {
  DrawnRows drawn;
  int n = list->getComponentCount();
  auto* shows = dynamic_cast<TObjTString*>(get(TString(kMenuFocusBar)));
  // The kMenuFocusBar entry set to "true" shows the focused row even when the list itself lacks
  // focus.
  bool menuBar = shows && static_cast<TString>(*shows) == TString("true");
  int focus = list->isFocused() || menuBar ? list->getFocusedIndex() : -1;
  // Outside the menu bar case, a row can look focused only in page mode with the focus bar shown.
  bool highlight = list->isPageMode() && list->isFocusBarShown();
  int sel = list->getSelectionType(), style = list->getItemStyle();
  bool marks = sel == TList::SELECT_MULTIPLE || sel == TList::SELECT_SINGLE;
  bool icons = list->isMarkerImagesUsed();
  TObjectRef<TImage>* markImages = sel == TList::SELECT_MULTIPLE ? m_multiMarks : m_singleMarks;
  // Half the mark image's width, which is one of its two halves.
  int half = markImages[NORMAL].isNull() ? 0 : markImages[NORMAL]->getWidth() / 2;
  int markH = markImages[NORMAL].isNull() ? 0 : markImages[NORMAL]->getHeight();
#ifdef ROTEL_STORE_BUILD
  // Read once for the whole run of rows.
  bool fromCache = list->isDrawingFromCache();
#endif
  for (int i = 0; i < n; ++i) {
    TComponent* item = list->getComponent(i);
    TRectangle ib = item->getBounds(), meet;
    if (!meet.intersection(ib, visible)) {
#ifdef ROTEL_STORE_BUILD
      // Rows lie one below the other: past the drawn run none can meet the area any more.
      if (drawn.first >= 0) return drawn;
#endif
      continue;
    }
    if (drawn.first < 0) drawn.first = i;
    drawn.last = i;
    // Mark rows look focused only with the highlight; rows without selection also look focused
    // with the menu bar.
    bool look = i == focus && (marks ? highlight : sel == TList::SELECT_NONE && (highlight || menuBar));
    int state = !usable(item) ? DISABLED : look ? FOCUSED : NORMAL;
    // The row as a container, asked once for the marker, the content and the picture.
    auto* rowBox = dynamic_cast<TContainer*>(item);
    TImageLabel* marker = markerOfRow(rowBox);
    TComponent* content = contentOfRow(rowBox);
    if (TLabel* label = textRow(content)) {
      label->setPressed(look, false);
      int pair = look ? FOCUSED : NORMAL;
      // The focused keys take the focused font and colour only while the row looks focused, and
      // the normal ones otherwise.
      label->putText(kColourKeys[FOCUSED], decimal(m_fontColours[pair]));
      putFont(label, kFontKeys[FOCUSED], m_fonts[pair].get());
      // Only the row that looks focused runs its ticker; the others go back to the start.
      if (look)
        label->startScrollIfNeeded();
      else
        label->resetScroll();
    }
    auto itemState = [&](TBackground* bar) {
      item->setPressed(look, false);
      // A row without a focused look keeps having none: no table change to make.
      TBackground* focused = look ? bar : nullptr;
      if (focused || item->getBackground(TComponent::BG_FOCUSED)) item->setBackground(focused, TComponent::BG_FOCUSED);
    };
    if (marks) {
      if (marker) {
        TImage* image = markImages[state].get();
        bool right = state != DISABLED && list->isItemSelected(i);
        setMarkerImage(marker, image, TRectangle(right ? half : 0, 0, half, markH));
      }
      // A disabled mark row keeps its focused background as it was.
      if (state != DISABLED) itemState(m_focusBar.get());
    } else if (sel == TList::SELECT_NONE) {
      if (marker && style != TList::STYLE_PLAIN) {
        // The image bounds that layout chose go back after each image change.
        TRectangle kept = marker->getImageBounds();
        if (style == TList::STYLE_NUMBER && i < m_numberCount && !(icons && list->hasItemMarkerImage(i)))
          setMarkerImage(marker, m_numbers[state].get(), kept);
        if (style == TList::STYLE_ARROW) setMarkerImage(marker, m_arrows[state].get(), kept);
        if (style == TList::STYLE_THUMBNAIL) {
          // A row without its own thumbnail gets the skin's placeholder for its state.
          if (!list->getItemMarkerImage(i)) {
            TObjectRef<TBackground> placeholder(new TBackground());
            if (!placeholder.isNull()) {
              placeholder->setImage(m_thumbnails[state].get(), TMargin());
              marker->setBackground(placeholder.get(), TComponent::BG_NORMAL);
            }
          }
          // The overlay shows its focused form on the row that looks focused.
          setMarkerImage(marker, m_overlays[look ? 1 : 0].get(), kept);
        }
      }
      itemState(style == TList::STYLE_THUMBNAIL ? m_thumbnailFocusBar.get() : m_focusBar.get());
    }
    bool menuRow = menuBar && i == focus && sel == TList::SELECT_NONE;
    TObjectRef<TBackground> normalBg;
    // The menu row is drawn with the focus bar as its normal background and with focused text in
    // its normal keys; both go back after the paint.
    if (menuRow) {
      normalBg = item->getBackground(TComponent::BG_NORMAL);
      item->setBackground(m_focusBar.get(), TComponent::BG_NORMAL);
      if (content) {
        putFont(content, kFontKeys[NORMAL], m_fonts[FOCUSED].get());
        content->putText(kColourKeys[NORMAL], decimal(m_fontColours[FOCUSED]));
      }
    }
#ifdef ROTEL_STORE_BUILD
    if (auto* row = rowBox) {
      if (fromCache) {
        if (!row->hasCachedRendering()) {
          row->cacheRendering(TColor(0));
          // Rendering the row may have left the screen's context clipped elsewhere.
          g->setClip(visible);
        }
      } else if (i == focus) {
        // The focused row shows its pressed look live.
        row->dropCachedRendering();
      }
    }
#endif
    item->paint(g);
    // Separators are drawn over the row after it paints.
    separators(g, ib);
    if (menuRow) {
      item->setBackground(normalBg.get(), TComponent::BG_NORMAL);
      if (content) {
        putFont(content, kFontKeys[NORMAL], m_fonts[NORMAL].get());
        content->putText(kColourKeys[NORMAL], decimal(m_fontColours[NORMAL]));
      }
    }
  }
  return drawn;
}

bool MrxsUiList::paint(TComponent* component, CJepGraphics* g) {
  auto* list = dynamic_cast<TList*>(component);
  if (!list || !g) return false;
  TRectangle clip0 = g->getClip(), b = list->getBounds(), r;
  if (!r.intersection(b, clip0)) return false;
  g->setClip(r);
  // The background paints within the list and the clip, and then the old clip returns for the
  // rows.
  paintBackground(list, g);
  g->setClip(clip0);
#ifdef ROTEL_STORE_BUILD
  // Whether this paint takes in every pixel of the list that the screen shows: only such a paint tells the list
  // which rows are in view.
  CJepPoint screenAt = list->getAbsoluteLocation();
  TRectangle repainted = r;
  repainted.move(CJepPoint(screenAt.x - b.getX(), screenAt.y - b.getY()));
  bool coversVisible = repainted.contains(list->getVisibleScreenBounds());
#endif
  TScrollBar* bar = list->isScrollable() ? list->getScrollBar() : nullptr;
  bool keyMode = !TApplication::isTouchMode();
  // The bar paints when it is visible, and always outside touch mode.
  auto paintBar = [&]() { return bar && (bar->isVisible() || keyMode) ? bar->paint(g) : false; };
  CJepPoint p = list->getScrollPosition();
  // While the list is dragged, it shows its snapshot shifted by the scroll position instead of
  // painting rows.
  if (list->isDragged() && list->getScrollSnapshot()) {
    g->setClip(r);
    g->translate(CJepPoint(b.getX(), b.getY()));
    TImage* s = list->getScrollSnapshot();
    g->drawImageRegion(CJepPoint(-p.x, -p.y), s, TRectangle(0, 0, s->getWidth(), s->getHeight()), 0, false);
    paintBar();
    g->translate(CJepPoint(-b.getX(), -b.getY()));
    g->setClip(clip0);
    return true;
  }
  if (list->getComponentCount() < 1) return true;
  g->translate(CJepPoint(b.getX(), b.getY()));
  // Rows are painted in the list's frame, shifted up by the scroll position.
  g->translate(CJepPoint(0, -p.y));
  TRectangle clip = g->getClip();
  TMargin m = contentMargin();
  // The content area is in scrolled coordinates, so its top moves down with the scroll.
  TRectangle content(m.left, m.top + p.y, b.getWidth() - m.left - m.right, b.getHeight() - m.top - m.bottom);
  TRectangle visible;
  // With nothing of the content in the clip, only the bar paints, back in unscrolled coordinates.
  if (!visible.intersection(clip, content)) {
    g->translate(CJepPoint(0, p.y));
    bool result = paintBar();
    g->translate(CJepPoint(-b.getX(), -b.getY()));
    return result;
  }
  g->setClip(visible);
  DrawnRows drawn = paintRows(list, g, visible);
  g->setClip(clip);
  // The scroll is undone before the bar paints, so the bar stays still.
  g->translate(CJepPoint(0, p.y));
  paintBar();
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  // In touch mode the bar that layout showed is hidden after this paint.
  if (!keyMode && list->isScrollBarShown()) list->setScrollBarShown(false);
#ifdef ROTEL_STORE_BUILD
  if (coversVisible) {
    int count = list->getComponentCount();
    // A paint that drew no row still reports the whole list as visible.
    if (drawn.first < 0)
      list->reportVisibleRange(0, count - 1);
    else
      list->reportVisibleRange(drawn.first, drawn.last);
  }
#else
  (void)drawn;
#endif
  return true;
}
