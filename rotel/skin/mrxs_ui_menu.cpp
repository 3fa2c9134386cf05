// The menu's skin delegate.
#include "mrxs_ui_menu.h"

#include <string>

#include "boxed_values.h"
#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_label.h"
#include "t_list.h"
#include "t_menu.h"
#include "t_softkey_pane.h"
#include "t_window_stack.h"

namespace {
// Reads an integer property of the given delegate. The value starts at 0, so a null delegate
// yields 0.
int intOf(TComponentUi* ui, int id) {
  int v = 0;
  if (ui) ui->getPropertyValue(id, &v);
  return v;
}

// Reads a margin property. A null delegate or a failed read gives a default margin, reset after
// the read so a failed read leaves nothing behind.
TMargin marginOf(TComponentUi* ui, int id) {
  TMargin m;
  if (!ui || !ui->getPropertyValue(id, &m)) m = TMargin();
  return m;
}

// A row's text label when it is a plain label showing a string.
TLabel* stringLabel(TComponent* c) {
  // Only an exact TLabel passes, so subclasses of TLabel are rejected. Its "listItem.essence" text
  // property must also be present and equal "string".
  if (!c || c->getClass() != TLabel::staticClass()) return nullptr;
  TString essence;
  return c->getTextProperty("listItem.essence", essence) && essence.equals(TString("string")) ? static_cast<TLabel*>(c)
                                                                                                : nullptr;
}

// Rows must be containers. The callers treat child 1 of a row as its text and child 2 as its
// sub-menu arrow. An index past the row's children gives null.
TComponent* rowChild(TList* list, int row, int child) {
  auto* item = dynamic_cast<TContainer*>(list->getComponent(row));
  return item && child < item->getComponentCount() ? item->getComponent(child) : nullptr;
}
}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiMenu, MrxsUi)

MrxsUiMenu::MrxsUiMenu() : m_rootList(new MrxsUiList()), m_subList(new MrxsUiList()) {}

// Levels 0 and 1 both count as root, so they use the root list delegate, margin and background.
bool MrxsUiMenu::root(TMenu* menu) { return menu->getLevel() <= 1; }
MrxsUiList* MrxsUiMenu::listSkin(TMenu* menu) { return root(menu) ? m_rootList.get() : m_subList.get(); }
const TMargin& MrxsUiMenu::listMargin(TMenu* menu) { return root(menu) ? m_rootMargin : m_subMargin; }

// Non-menus get no background. A background set on the menu itself wins over the skin's root or
// sub-menu background.
TBackground* MrxsUiMenu::getBackground(TComponent* component) {
  auto* menu = dynamic_cast<TMenu*>(component);
  if (!menu) return nullptr;
  if (TBackground* own = TComponentUi::getBackground(component)) return own;
  return root(menu) ? m_rootBackground.get() : m_subBackground.get();
}

// ---- size and place ----------------------------------------------------------------------------------------------

int MrxsUiMenu::measureWidth(TMenu* menu) {
  TList* list = menu->getList();
  int n = list ? list->getComponentCount() : 0;
  // A menu that is not size-limited still marks every string label for layout, then takes the
  // skin's fixed width without measuring.
  if (!menu->isSizeLimited()) {
    for (int i = 0; i < n; ++i)
      if (TLabel* label = stringLabel(rowChild(list, i, 1))) label->setLayoutNeeded(true);
    return m_fixedSize.x;
  }
  MrxsUiList* skin = listSkin(menu);
  if (n == 0 || !skin) return 0;
  // The widest of the list's three fonts measures the texts.
  auto* f1 = static_cast<TFont*>(skin->getProperty(13013));
  // The three properties of the list delegate are read as fonts. Any of them may be null, and the
  // first one present is the fallback.
  auto* f2 = static_cast<TFont*>(skin->getProperty(13014));
  auto* f3 = static_cast<TFont*>(skin->getProperty(13015));
  TFont* font = f1 ? f1 : (f2 ? f2 : f3);
  // With all three fonts present, the width of "a" picks one. f1 wins when it is at least as wide
  // as both others; otherwise the wider of f2 and f3 wins, with ties going to f2. For example,
  // a1=6, a2=7, a3=7 picks f2.
  if (f1 && f2 && f3) {
    int a1 = f1->getStringWidth("a", 1), a2 = f2->getStringWidth("a", 1), a3 = f3->getStringWidth("a", 1);
    font = (a1 >= a2 && a1 >= a3) ? f1 : (a2 < a3 ? f3 : f2);
  }
  int widest = 0;
  for (int i = 0; i < n; ++i) {
    TComponent* text = rowChild(list, i, 1);
    if (!text) continue;
    int w = 0;
    if (TLabel* label = stringLabel(text)) {
      TString s = label->getText();
      // String labels are measured with the chosen font. Only when no font exists is the label's
      // current width used.
      w = font ? font->getStringWidth(s.c_str(), static_cast<int>(s.length())) : label->getBounds().getWidth();
      label->setLayoutNeeded(true);
    } else {
      // Other text components compute bounds only if they have none yet, then report their width.
      if (text->isBoundsUnset()) text->computeBounds();
      w = text->getBounds().getWidth();
    }
    if (w > widest) widest = w;
  }
  // The marker width gains one cell of the number sheet. For example, a sheet 60 wide with 3
  // columns adds 20.
  int marker = intOf(skin, 13022);
  auto* numbers = static_cast<TImage*>(skin->getProperty(13002));
  int columns = intOf(skin, 13030);
  // A number sheet without columns adds no marker width: it cannot be cut into cells.
  if (numbers && columns > 0) marker += numbers->getWidth() / columns;
  // Without an arrow image the arrow column takes no width at all, gaps included.
  int arrow = m_arrow.isNull() ? 0 : m_arrowTextGap + m_arrow->getWidth() + m_arrowEdgeGap;
  const TMargin& m = listMargin(menu);
  TMargin content = marginOf(skin, 12000);
  // Width is the sum, left to right, of: outer margin, the list's content margin, marker, the list
  // delegate's property 13024, widest text, arrow column, and the right margins. For example,
  // 4+2+20+3+80+15+2+4 = 130.
  int width = m.left + content.left + marker + intOf(skin, 13024) + widest + arrow + content.right + m.right;
  if (!TApplication::isTouchMode()) width += intOf(skin, 12003) + intOf(skin, 12004);
  return width;
}

int MrxsUiMenu::measureHeight(TMenu* menu) {
  // Without a size limit the skin's fixed height is used directly.
  if (!menu->isSizeLimited()) return m_fixedSize.y;
  TList* list = menu->getList();
  MrxsUiList* skin = listSkin(menu);
  int n = list ? list->getComponentCount() : 0;
  if (n == 0 || !skin) return 0;
  int itemHeight = intOf(skin, 13025);
  int rows = 0;
  // Fixed-row lists take one item height per row of a page, whatever the number of items.
  if (list->isFixedRows()) {
    rows = itemHeight * list->getItemsPerPage();
  } else {
    for (int i = 0; i < n; ++i) {
      TComponent* text = rowChild(list, i, 1);
      if (!text) continue;
      bool plain = text->getClass() == TLabel::staticClass();
      // A plain label with no bounds yet counts one item height; every other row adds its laid-out
      // height.
      rows += plain && text->isBoundsUnset() ? itemHeight : text->getBounds().getHeight();
    }
  }
  const TMargin& m = listMargin(menu);
  TMargin content = marginOf(skin, 12000);
  return m.top + content.top + rows + content.bottom + m.bottom;
}

CJepPoint MrxsUiMenu::computePosition(TMenu* menu, int width, int height) {
  TList* list = menu->getList();
  TWindowStack* stack = menu->getWindowStack();
  // A menu with no rows is placed at the origin.
  if (!list || list->getComponentCount() == 0) return CJepPoint(0, 0);
  TRectangle s;
  // Without a soft key pane, s stays a default rectangle, so every placement below uses its zero
  // values.
  if (TSoftkeyPane* pane = stack ? stack->getSoftkeyPane() : nullptr) s = pane->getBounds();
  int w = menu->isSizeLimited() ? width : m_fixedSize.x;
  int h = menu->isSizeLimited() ? height : m_fixedSize.y;
  // A root menu's bottom edge sits on the soft key pane's top. Alignment 1 puts its right edge at
  // the pane's width; otherwise the menu sits at x 0.
  if (root(menu)) return CJepPoint(menu->getAlignment() == 1 ? s.getWidth() - w : 0, s.getY() - h);
  TMenu* parent = menu->getParentMenu();
  TList* parentList = parent ? parent->getList() : nullptr;
  if (!parentList) return CJepPoint(0, 0);
  TRectangle p = parent->getBounds();
  // A sub-menu is placed relative to the parent menu's bounds and the bounds of the parent's
  // focused row.
  TComponent* focused = parentList->getComponent(parent->getFocusedItemIndex());
  TRectangle item = focused ? focused->getBounds() : TRectangle();
  CJepPoint view = parentList->getScrollPosition();
  int x;
  // With alignment 1 the sub-menu starts w minus the overlap past the parent's x, then is pulled
  // left to fit. For example, p.x=0, w=100, overlap 10 gives x=90; a pane 160 wide moves it to 60.
  if (menu->getAlignment() == 1) {
    // Placed from the sub-menu's own width: with a fixed menu size this is the parent's width.
    x = p.getX() + w - m_overlap;
    if (x + w > s.getWidth()) x = s.getWidth() - w;
  } else {
    // Otherwise the sub-menu ends at the focused row's left edge plus the overlap, and never goes
    // left of 0.
    x = p.getX() + item.getX() - w + m_overlap;
    if (x < 0) x = 0;
  }
  // The top lines up with the focused row, less the parent list's scroll offset.
  int y = p.getY() + item.getY();
  if (view.y > 0) y -= view.y;
  // The overflow test uses the unscrolled row position. If the menu would reach below the pane's
  // top, its bottom is pinned to that top.
  if (p.getY() + item.getY() + h > s.getY()) y = s.getY() - h;
  // This check runs last, so a sub-menu never starts above its parent's top, even if it then
  // overlaps the soft keys.
  if (y < p.getY()) y = p.getY();
  return CJepPoint(x, y);
}

// ---- layout ------------------------------------------------------------------------------------------------------

void MrxsUiMenu::placeArrows(TMenu* menu) {
  TList* list = menu->getList();
  int aw = m_arrow.isNull() ? 0 : m_arrow->getWidth();
  int ah = m_arrow.isNull() ? 0 : m_arrow->getHeight();
  int focused = list->getFocusedIndex();
  for (int i = 0; i < list->getComponentCount(); ++i) {
    auto* item = dynamic_cast<TContainer*>(list->getComponent(i));
    if (!item) continue;
    TRectangle ib = item->getBounds();
    // Only rows with a sub-menu carry an arrow in child 2. An existing arrow is only moved to the
    // right edge, keeping its own y and height.
    if (menu->getSubMenu(i)) {
      if (item->getComponentCount() > 2) {
        TComponent* arrow = item->getComponent(2);
        TRectangle a = arrow->getBounds();
        arrow->setBounds(ib.getWidth() - aw - m_arrowEdgeGap, a.getY(), aw, a.getHeight());
      } else {
        TObjectRef<TImageLabel> arrow(new TImageLabel());
        // An empty reference ends the pass, leaving later rows as they were.
        if (arrow.isNull()) return;
        arrow->setImage(i == focused ? m_focusedArrow.get() : m_arrow.get(), true, false);
        arrow->setFocusable(false);
        // A new arrow is centred vertically in the row, with its image chosen by whether the row
        // has focus.
        arrow->setBounds(ib.getWidth() - aw - m_arrowEdgeGap, (ib.getHeight() - ah) / 2, aw, ah);
        item->add(arrow.get());
      }
      if (TComponent* text = item->getComponentCount() > 1 ? item->getComponent(1) : nullptr) {
        TRectangle t = text->getBounds();
        // The text is narrowed by the arrow width and both gaps, so it stops before the arrow
        // column.
        text->setBounds(t.getX(), t.getY(), t.getWidth() - (aw + m_arrowTextGap + m_arrowEdgeGap), t.getHeight());
      }
    } else if (item->getComponentCount() > 2) {
      // A row that no longer has a sub-menu loses its leftover arrow child.
      item->removeAt(2);
    }
  }
}

bool MrxsUiMenu::layout(TComponent* component) {
  auto* menu = dynamic_cast<TMenu*>(component);
  TList* list = menu ? menu->getList() : nullptr;
  if (!list || list->getComponentCount() < 1) return false;
  MrxsUiList* skin = listSkin(menu);
  if (!skin) return false;
  // Sets the focus-bar flag on the shared list delegate, so the focused row shows its bar even
  // though the list itself is not focused.
  skin->put(TString(MrxsUiList::kMenuFocusBar), TObjectRef<IObject>(new TObjTString(TString("true"))));
  list->setComponentUi(skin, true);
  // Both sizes are measured before the title height is added and before the min/max clamp.
  int width = measureWidth(menu);
  int height = measureHeight(menu);
  TImageLabel* label = menu->getTitleLabel();
  if (m_titleHeight > 0 && menu->getTitleBar() && label) {
    int iw = 0, ih = 0, tw = 0, th = 0;
    if (TImage* image = menu->getTitleImage()) {
      label->setImage(image, true, false);
      iw = image->getWidth();
      ih = image->getHeight();
    }
    TString title = menu->getTitle();
    if (!title.isEmpty()) {
      label->setText(title);
      // The title font and colour are stored under the label's disabled-font keys. The colour is
      // written as the decimal text of its value.
      label->put(TString("fontInfo.disabledFont"), TObjectRef<IObject>(m_titleFont.get()));
      label->putText("fontInfo.disabledFontColor",
                     TString(std::to_string(static_cast<long long>(m_titleColour.getValue())).c_str()));
      if (!m_titleFont.isNull()) {
        tw = m_titleFont->getStringWidth(title.c_str(), static_cast<int>(title.length()));
        th = m_titleFont->getHeight();
      }
    }
    // The width is always at least 2, so only a positive title height decides whether the title
    // band adds to the menu height.
    int titleW = iw + tw + 2;
    int titleH = ih > th ? ih : th;
    label->setBounds(marginOf(skin, 12000).left, (m_titleHeight - titleH) / 2, titleW, titleH);
    if (titleW > 0 && titleH > 0) height += m_titleHeight;
  }
  if (menu->isSizeLimited()) {
    // Each axis is clamped separately. The minimum is tested first, so if a skin's minimum exceeds
    // its maximum, small sizes end at the minimum.
    if (width < m_minSize.x)
      width = m_minSize.x;
    else if (width > m_maxSize.x)
      width = m_maxSize.x;
    if (height < m_minSize.y)
      height = m_minSize.y;
    else if (height > m_maxSize.y)
      height = m_maxSize.y;
  }
  // The position is computed from the clamped size, so root menus sit exactly on the soft keys.
  CJepPoint at = computePosition(menu, width, height);
  menu->setBounds(at.x, at.y, width, height);
  const TMargin& m = listMargin(menu);
  // The list fills the menu inside the level's list margin.
  list->setBounds(m.left, m.top, width - m.left - m.right, height - m.top - m.bottom);
  list->setScrollPosition(CJepPoint(0, 0));
  // The list delegate lays out the rows before placeArrows runs, because arrow placement reads
  // each row's bounds.
  skin->layout(list);
  placeArrows(menu);
  return true;
}

// ---- paint -------------------------------------------------------------------------------------------------------

bool MrxsUiMenu::paint(TComponent* component, CJepGraphics* g) {
  auto* menu = dynamic_cast<TMenu*>(component);
  if (!menu || !g) return false;
  TRectangle bounds = menu->getBounds();
  TRectangle saved = g->getClip();
  TMenu* parent = menu->getParentMenu();
  // When the parent menu has moved, this menu is repositioned during paint. The clip is widened to
  // cover its new bounds so the new spot gets drawn.
  if (parent && parent->isMoved()) {
    CJepPoint at = computePosition(menu, bounds.getWidth(), bounds.getHeight());
    menu->setBounds(at.x, at.y, bounds.getWidth(), bounds.getHeight());
    bounds = menu->getBounds();
    if (!saved.contains(bounds)) saved = saved.getUnion(bounds);
  }
  TRectangle overlap;
  // Nothing is drawn when the menu lies outside the incoming clip.
  if (!overlap.intersection(saved, bounds)) return false;
  g->setClip(overlap);
  paintBackground(menu, g);
  g->setClip(saved);
  TList* list = menu->getList();
  if (!list || list->getComponentCount() == 0) return false;
  int focused = list->getFocusedIndex();
  // Arrow images are reset on every paint, so the focused arrow follows focus changes without a
  // new layout.
  for (int i = 0; i < list->getComponentCount(); ++i)
    if (auto* arrow = dynamic_cast<TImageLabel*>(rowChild(list, i, 2)))
      arrow->setImage(i == focused ? m_focusedArrow.get() : m_arrow.get(), true, false);
  TString refresh;
  // "inside" clips the rows to the part of the menu within the clip. Otherwise the clip is the
  // menu's whole bounds.
  if (menu->getTextProperty("menu.refresh", refresh) && refresh.equals(TString("inside"))) {
    TRectangle inside;
    if (!inside.intersection(saved, bounds)) return false;
    g->setClip(inside);
  } else {
    g->setClip(bounds);
  }
  // The list and title paint in menu-local coordinates. The translation and clip are both undone
  // before returning.
  g->translate(CJepPoint(bounds.getX(), bounds.getY()));
  if (MrxsUiList* skin = listSkin(menu)) skin->paint(list, g);
  if (menu->getTitleBar())
    if (TImageLabel* label = menu->getTitleLabel()) label->paint(g);
  g->translate(CJepPoint(-bounds.getX(), -bounds.getY()));
  g->setClip(saved);
  return true;
}

bool MrxsUiMenu::refresh(TComponent* component) {
  auto* menu = dynamic_cast<TMenu*>(component);
  // Without a title font nothing refreshes. Otherwise the result is that of the current level's
  // list delegate.
  if (m_titleFont.isNull() || !menu) return false;
  MrxsUiList* skin = listSkin(menu);
  return skin && menu->getList() ? skin->refresh(menu->getList()) : false;
}

// ---- the record --------------------------------------------------------------------------------------------------

bool MrxsUiMenu::readSkin(TResourceFileReader* reader) {
  // The read order is fixed by the record: base fields, nine 16-bit sizes and gaps, arrow, focused
  // arrow, title font, colour, title height, then the root background, margin and list record,
  // then the same for sub-menus.
  if (!MrxsUi::readSkin(reader)) return false;
  m_fixedSize.x = reader->readInt16();
  m_fixedSize.y = reader->readInt16();
  m_minSize.x = reader->readInt16();
  m_minSize.y = reader->readInt16();
  m_maxSize.x = reader->readInt16();
  m_maxSize.y = reader->readInt16();
  m_overlap = reader->readInt16();
  m_arrowTextGap = reader->readInt16();
  m_arrowEdgeGap = reader->readInt16();
  TObjectRef<TImage> arrow(reader->readImageRef());
  // A null reference read from the record keeps the previous image, font or background.
  if (!arrow.isNull()) m_arrow = arrow;
  TObjectRef<TImage> focused(reader->readImageRef());
  if (!focused.isNull()) m_focusedArrow = focused;
  TObjectRef<TFont> font(reader->readFontRef());
  if (!font.isNull()) m_titleFont = font;
  m_titleColour = TColor(static_cast<uint32_t>(reader->readColor()));
  m_titleHeight = reader->readInt16();
  TObjectRef<TBackground> rootBackground(reader->readBackground());
  if (!rootBackground.isNull()) m_rootBackground = rootBackground;
  m_rootMargin = reader->readMargin();
  // The root list's record sits between the two menu parts, so its failure stops the read before
  // the sub-menu fields.
  if (m_rootList.isNull() || !m_rootList->readSkin(reader)) return false;
  TObjectRef<TBackground> subBackground(reader->readBackground());
  if (!subBackground.isNull()) m_subBackground = subBackground;
  m_subMargin = reader->readMargin();
  return !m_subList.isNull() && m_subList->readSkin(reader);
}

TComponentUi* MrxsUiMenu::clone(TComponentUi* target) {
  // A null target creates a new delegate. A target of another class yields null.
  auto* to = target ? dynamic_cast<MrxsUiMenu*>(target) : new MrxsUiMenu();
  if (!to) return nullptr;
  // The list delegates are cloned into the target's own lists. The other object fields share the
  // same referenced objects.
  if (!m_rootList.isNull() && !to->m_rootList.isNull()) m_rootList->clone(to->m_rootList.get());
  if (!m_subList.isNull() && !to->m_subList.isNull()) m_subList->clone(to->m_subList.get());
  to->m_arrow = m_arrow.get();
  to->m_focusedArrow = m_focusedArrow.get();
  to->m_titleFont = m_titleFont.get();
  to->m_titleColour = m_titleColour;
  to->m_fixedSize = m_fixedSize;
  to->m_minSize = m_minSize;
  to->m_maxSize = m_maxSize;
  to->m_overlap = m_overlap;
  to->m_arrowTextGap = m_arrowTextGap;
  to->m_arrowEdgeGap = m_arrowEdgeGap;
  to->m_titleHeight = m_titleHeight;
  to->m_rootBackground = m_rootBackground.get();
  to->m_subBackground = m_subBackground.get();
  to->m_rootMargin = m_rootMargin;
  to->m_subMargin = m_subMargin;
  return to;
}

// The result is that of the last registration only.
bool MrxsUiMenu::publishProperties() {
  setProperty(kRootList, 9, &m_rootList);
  setProperty(kSubList, 9, &m_subList);
  setProperty(kArrow, 10, &m_arrow);
  setProperty(kFocusedArrow, 10, &m_focusedArrow);
  setProperty(kTitleFont, 11, &m_titleFont);
  setProperty(kTitleColour, 4, &m_titleColour);
  setProperty(kFixedSize, 6, &m_fixedSize);
  setProperty(kMinSize, 6, &m_minSize);
  setProperty(kMaxSize, 6, &m_maxSize);
  setProperty(kArrowTextGap, 3, &m_arrowTextGap);
  setProperty(kOverlap, 3, &m_overlap);
  setProperty(kArrowEdgeGap, 3, &m_arrowEdgeGap);
  setProperty(kTitleHeight, 3, &m_titleHeight);
  setProperty(kRootBackground, 8, &m_rootBackground);
  setProperty(kSubBackground, 8, &m_subBackground);
  setProperty(kRootMargin, 5, &m_rootMargin);
  return setProperty(kSubMargin, 5, &m_subMargin);
}
