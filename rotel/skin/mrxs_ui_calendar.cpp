// The calendar's skin delegate.
#include "mrxs_ui_calendar.h"

#include "jep_graphics.h"
#include "mrxs_ui_image_label.h"
#include "mrxs_ui_label.h"
#include "resource_file_reader.h"
#include "t_calendar.h"
#include "t_label.h"
#include "ui_set.h"

namespace {

// An absent image leaves the field as it was.
void keepReadImage(TResourceFileReader* reader, TObjectRef<TImage>& field) {
  // The field takes the image only when one was read.
  TObjectRef<TImage> held(reader->readImageRef());
  if (!held.isNull()) field = held.get();
}

CJepPoint readSize(TResourceFileReader* reader) {
  // Width first, then height, each as a 32-bit value.
  int w = reader->readInt32();
  int h = reader->readInt32();
  return CJepPoint(w, h);
}

// A missing image counts as width 0, which makes the arrow buttons zero wide.
int widthOf(TImage* image) { return image ? image->getWidth() : 0; }

// A glyph of a sheet of cells of the size, drawn unscaled; nothing for no sheet, an empty cell size or a number
// past the sheet's last cell.
void drawGlyph(CJepGraphics* g, TImage* sheet, int k, const CJepPoint& size, const CJepPoint& at) {
  if (!sheet || size.x <= 0 || size.y <= 0 || k < 0) return;
  // Example: a 300x40 sheet of 30x20 cells has 10 columns and 2 rows, 20 cells; k = 13 takes
  // column 3, row 1, the source rectangle (90, 20, 30, 20).
  int cols = sheet->getWidth() / size.x;
  int rows = sheet->getHeight() / size.y;
  if (cols <= 0 || k >= cols * rows) return;
  g->drawImage(at, sheet, TRectangle((k % cols) * size.x, (k / cols) * size.y, size.x, size.y), 0, false);
}

// The set under which the shared button delegate is looked up for the OK button.
const char kSetName[] = "mrxs";

}  // namespace

JEP_IMPLEMENT_CLASS(MrxsUiCalendar, MrxsUiDialog)

MrxsUiCalendar::MrxsUiCalendar() = default;

// ---- layout ------------------------------------------------------------------------------------------------------

bool MrxsUiCalendar::layout(TComponent* component) {
  auto* calendar = dynamic_cast<TCalendar*>(component);
  if (!calendar) return MrxsUiDialog::layout(component);
  const TRectangle& fixed = m_dialogRect;
  // The fixed rectangle is set before the dialog layout, so the pane is laid out inside it, and
  // again after it, so the calendar ends there whatever the dialog layout set.
  if (fixed.isValid()) calendar->setBounds(fixed);
  MrxsUiDialog::layout(component);
  if (fixed.isValid()) calendar->setBounds(fixed);

  TContainer* pane = calendar->getContentPane();
  if (!pane) return false;
  int W = pane->getBounds().getWidth(), H = pane->getBounds().getHeight();
  TComponent* header = calendar->findComponentByTag(TCalendar::TAG_HEADER);
  TComponent* body = calendar->findComponentByTag(TCalendar::TAG_BODY);
  // A header taller than the pane leaves the rows unplaced.
  if (!header || !body || m_headerHeight > H) return false;
  header->setBounds(0, 0, W, m_headerHeight);
  body->setBounds(0, m_headerHeight, W, H - m_headerHeight);

  // Every arrow button is twice as wide as the back arrow picture (none without the picture).
  int a = 2 * widthOf(m_backArrow.get());
  // Example: pane width 240, header height 40, margin 5 on each side give A = (5, 5, 230, 30); a
  // back arrow 8 wide gives a = 16; digits 10x20 and an arrow gap of 2 give a year box 76 wide and
  // digits starting at (23, 10).
  TRectangle A = shrunk(TRectangle(0, 0, W, m_headerHeight), m_headerMargin);
  m_yearBox = TRectangle(A.getX(), A.getY(), 2 * a + 4 * m_yearDigitSize.x + 2 * m_arrowGap, A.getHeight());
  m_yearOrigin = CJepPoint(m_yearBox.getX() + a + m_arrowGap,
                           m_yearBox.getY() + (m_yearBox.getHeight() - m_yearDigitSize.y) / 2);
  // The month box follows the year box after the box gap and holds two digits between its arrows.
  m_monthBox = TRectangle(m_yearBox.getX() + m_yearBox.getWidth() + m_boxGap, A.getY(),
                          2 * a + 2 * m_monthDigitSize.x + 2 * m_arrowGap, A.getHeight());
  m_monthOrigin = CJepPoint(m_monthBox.getX() + a + m_arrowGap,
                            m_monthBox.getY() + (m_monthBox.getHeight() - m_monthDigitSize.y) / 2);
  struct Place {
    int tag;
    int x, y, h;
  } places[] = {
      {TCalendar::TAG_YEAR_BACK, m_yearBox.getX(), m_yearOrigin.y, m_yearDigitSize.y},
      {TCalendar::TAG_YEAR_FORWARD, m_yearBox.getX() + m_yearBox.getWidth() - a, m_yearOrigin.y, m_yearDigitSize.y},
      {TCalendar::TAG_MONTH_BACK, m_monthBox.getX(), m_monthOrigin.y, m_monthDigitSize.y},
      {TCalendar::TAG_MONTH_FORWARD, m_monthBox.getX() + m_monthBox.getWidth() - a, m_monthOrigin.y,
       m_monthDigitSize.y},
  };
  // A tag without a button is skipped.
  for (const Place& p : places)
    if (TButton* button = calendar->getButton(p.tag)) button->setBounds(p.x, p.y, a, p.h);

  TButton* ok = calendar->getButton(TCalendar::TAG_OK);
  TButton* cancel = calendar->getButton(TCalendar::TAG_CANCEL);
  if (!ok || !cancel) return false;
  // While OK still uses the skin's shared delegate, OK and Cancel get one copy of it carrying the
  // calendar's button font, so other buttons keep theirs; once replaced, later layouts skip this
  // step.
  TComponentUi* shared = TPlugUiManager::getUi(ok->getClass(), TString(kSetName));
  if (shared && ok->getComponentUi() == shared) {
    TObjectRef<TComponentUi> own(shared->getUnshared(true));
    if (!own.isNull()) {
      if (!m_buttonFont.isNull()) own->assignProperty(MrxsUiLabel::kFont, static_cast<IObject*>(m_buttonFont.get()));
      ok->setComponentUi(own.get(), true);
      cancel->setComponentUi(own.get(), true);
    }
  }
  int w = body->getBounds().getWidth(), h = body->getBounds().getHeight();
  int y = h - m_buttonHeight;
  int middle = w / 2;
  int g = m_buttonGap / 2;
  // Example: body width 240, buttons 100 wide, gap 20 (g = 10): OK at x 10, Cancel at x 130,
  // ending at 230.
  TRectangle okPlace(middle - (m_buttonWidth + g), y, m_buttonWidth, m_buttonHeight);
  TRectangle cancelPlace(middle + g, y, m_buttonWidth, m_buttonHeight);
  // Example for width 200: OK would start at -10, so it starts at 10 and shrinks to 80; Cancel at
  // 110 would end at 210, so it shrinks to 200 - 10 - 110 = 80.
  if (okPlace.getX() < g) okPlace = TRectangle(g, y, m_buttonWidth - (g - okPlace.getX()), m_buttonHeight);
  if (cancelPlace.getX() + cancelPlace.getWidth() > w)
    cancelPlace = TRectangle(cancelPlace.getX(), y, w - g - cancelPlace.getX(), m_buttonHeight);
  ok->setBounds(okPlace);
  cancel->setBounds(cancelPlace);
  return true;
}

// ---- painting ----------------------------------------------------------------------------------------------------

void MrxsUiCalendar::dressArrows(TCalendar* calendar) {
  TButton* first = calendar->getButton(TCalendar::TAG_YEAR_BACK);
  // The look is made once per delegate, from the delegate the first year-back button has.
  if (m_arrowLook.isNull() && first && first->getComponentUi()) {
    // One look without backgrounds or inner margin, shared by the arrows of every calendar.
    TObjectRef<TComponentUi> look(first->getComponentUi()->getUnshared(true));
    if (!look.isNull()) {
      TMargin none(0, 0, 0, 0);
      // Without the backgrounds and the margin only the arrow picture is drawn.
      look->assignProperty(MrxsUiImageLabel::kDisabledBackground, nullptr);
      look->assignProperty(MrxsUiImageLabel::kFocusableBackground, nullptr);
      look->assignProperty(MrxsUiImageLabel::kFocusedBackground, nullptr);
      look->assignProperty(MrxsUiImageLabel::kInnerMargin, &none);
      m_arrowLook = look.get();
    }
  }
  // Walks the tag values from year back to month forward; a value with no button is skipped.
  for (int tag = TCalendar::TAG_YEAR_BACK; tag <= TCalendar::TAG_MONTH_FORWARD; ++tag) {
    TButton* button = calendar->getButton(tag);
    if (!button) continue;
    bool back = tag == TCalendar::TAG_YEAR_BACK || tag == TCalendar::TAG_MONTH_BACK;
    if (!m_arrowLook.isNull() && button->getComponentUi() != m_arrowLook.get())
      button->setComponentUi(m_arrowLook.get(), true);
    button->setAlignment(18);
    button->setImageOffset(CJepPoint(0, 0));
    // The picture is chosen on each paint, so the held one shows exactly while the button is
    // pressed.
    TImage* image = back ? (button->isPressed() ? m_backArrowHeld.get() : m_backArrow.get())
                         : (button->isPressed() ? m_forwardArrowHeld.get() : m_forwardArrow.get());
    button->setImage(image, true, false);
  }
}

void MrxsUiCalendar::paintHeader(TCalendar* calendar, CJepGraphics* g) {
  int year = calendar->getSelectedDate().getYear();
  int month = calendar->getSelectedDate().getMonth();
  // A negative year draws nothing; a year past 9999 shows its last four digits.
  if (year < 0) return;
  // Example: 2024 gives the digits 2, 0, 2, 4.
  int yearDigits[4] = {year / 1000 % 10, year / 100 % 10, year / 10 % 10, year % 10};
  for (int i = 0; i < 4; ++i)
    drawGlyph(g, m_yearDigits.get(), yearDigits[i], m_yearDigitSize,
              CJepPoint(m_yearOrigin.x + i * m_yearDigitSize.x, m_yearOrigin.y));
  // Example: month 7 gives the digits 0 and 7.
  int monthDigits[2] = {month / 10, month % 10};
  for (int i = 0; i < 2; ++i)
    drawGlyph(g, m_monthDigits.get(), monthDigits[i], m_monthDigitSize,
              CJepPoint(m_monthOrigin.x + i * m_monthDigitSize.x, m_monthOrigin.y));
}

bool MrxsUiCalendar::gridOf(TCalendar* calendar, Grid* out) {
  struct tm r;
  if (!calendar || !calendar->getSelectedDate().getTm(&r)) return false;
  // struct tm counts years from 1900 and months from 0, hence the offsets.
  out->year = r.tm_year + 1900;
  out->month = r.tm_mon + 1;
  out->selected = r.tm_mday;
  out->firstWeekday = TDateTime(out->year, out->month, 1, 0, 0, 0).getDayOfWeek();
  out->days = TDateTime::getDaysInMonth(out->year, out->month);
  // January takes 31 for the December before it instead of asking for it.
  out->previousDays = out->month == 1 ? 31 : TDateTime::getDaysInMonth(out->year, out->month - 1);
  // A weekday outside 0 to 6 gives no grid.
  return out->firstWeekday >= 0 && out->firstWeekday <= 6;
}

void MrxsUiCalendar::drawCell(CJepGraphics* g, TImage* sheet, int number, int column, int row) {
  int x = column * m_cellSize.x, y = row * m_cellSize.y;
  // The glyph is centred in its cell: a 30-wide cell and a 20-wide glyph leave 5 on each side.
  drawGlyph(g, sheet, number, m_dayGlyphSize,
            CJepPoint(x + (m_cellSize.x - m_dayGlyphSize.x) / 2, y + (m_cellSize.y - m_dayGlyphSize.y) / 2));
}

// Six rows of seven cells, Sunday first: the end of the previous month, the month, the start of the next one.
void MrxsUiCalendar::paintGrid(TCalendar* calendar, CJepGraphics* g) {
  Grid grid;
  if (!hasCells() || !gridOf(calendar, &grid)) return;
  int f = grid.firstWeekday;
  for (int cell = 0; cell < 42; ++cell) {
    int column = cell % 7, row = cell / 7;
    bool sunday = column == 0;
    // Example: first weekday 3, previous month 30 days, month 31 days: cell 0 gives day -2, shown
    // as 28; cell 3 is day 1; cell 34 gives day 32, shown as 1 of the next month.
    int day = cell - f + 1;
    if (day < 1 || day > grid.days) {
      int shown = day < 1 ? grid.previousDays + day : day - grid.days;
      drawCell(g, sunday ? m_otherSundayGlyphs.get() : m_otherGlyphs.get(), shown, column, row);
      continue;
    }
    if (day == grid.selected) {
      if (TImage* marker = m_selectionMarker.get()) {
        // In the edge columns the marker is moved inwards by the shift: right on Sunday, left on
        // Saturday.
        int shift = column == 0 ? m_markerShift : column == 6 ? -m_markerShift : 0;
        // The marker is drawn at the cell's corner before the day glyph, so the number lies over
        // it.
        g->drawImage(CJepPoint(column * m_cellSize.x + shift, row * m_cellSize.y), marker, nullptr, 0);
      }
      drawCell(g, m_selectedGlyphs.get(), day, column, row);
    } else {
      drawCell(g, sunday ? m_sundayGlyphs.get() : m_dayGlyphs.get(), day, column, row);
    }
  }
}

bool MrxsUiCalendar::paint(TComponent* component, CJepGraphics* g) {
  if (!component || !g) return false;
  // The background is drawn before the origin moves.
  paintBackground(component, g);
  auto* calendar = dynamic_cast<TCalendar*>(component);
  TContainer* pane = calendar ? calendar->getContentPane() : nullptr;
  if (!pane) return false;
  dressArrows(calendar);
  CJepPoint c = calendar->getLocation();
  CJepPoint p = pane->getLocation();
  // The drawing origin moves to the content pane; each row moves it further and back, so the next
  // row starts from the pane again.
  CJepPoint origin(c.x + p.x, c.y + p.y);
  g->translate(origin);
  if (TComponent* header = calendar->findComponentByTag(TCalendar::TAG_HEADER)) {
    CJepPoint at = header->getLocation();
    g->translate(at);
    paintHeader(calendar, g);
    g->translate(CJepPoint(-at.x, -at.y));
  }
  if (TComponent* body = calendar->findComponentByTag(TCalendar::TAG_BODY)) {
    CJepPoint at = body->getLocation();
    g->translate(at);
    paintGrid(calendar, g);
    g->translate(CJepPoint(-at.x, -at.y));
  }
  // Undoes the move to the pane, leaving the graphics origin as it was given.
  g->translate(CJepPoint(-origin.x, -origin.y));
  return false;
}

int MrxsUiCalendar::containsPoint(TComponent* component, const CJepPoint& point) {
  Grid grid;
  if (!hasCells() || !gridOf(dynamic_cast<TCalendar*>(component), &grid)) return -1;
  // Negative points are refused first, since integer division would round -5 / 30 to column 0.
  if (point.x < 0 || point.y < 0) return -1;
  int column = point.x / m_cellSize.x, row = point.y / m_cellSize.y;
  // Only the seven columns and six rows of the grid hold days.
  if (column > 6 || row > 5) return -1;
  // Example: first weekday 3, cells 30x30, the point (95, 40) is column 3, row 1, day 7 + 3 - 3 +
  // 1 = 8.
  int day = row * 7 + column - grid.firstWeekday + 1;
  return day >= 1 && day <= grid.days ? day : -1;
}

// ---- record, copies and properties -------------------------------------------------------------------------------

bool MrxsUiCalendar::readSkin(TResourceFileReader* reader) {
  if (!MrxsUiDialog::readSkin(reader)) return false;
  // The record order: the seven sheets, the four sizes, the button values, header values and gaps,
  // the five arrow and marker images, the dialog rectangle, then the marker shift.
  for (TObjectRef<TImage>* sheet : {&m_dayGlyphs, &m_otherGlyphs, &m_selectedGlyphs, &m_sundayGlyphs,
                                    &m_otherSundayGlyphs, &m_yearDigits, &m_monthDigits})
    keepReadImage(reader, *sheet);
  m_dayGlyphSize = readSize(reader);
  m_yearDigitSize = readSize(reader);
  m_monthDigitSize = readSize(reader);
  m_cellSize = readSize(reader);
  m_buttonWidth = reader->readInt32();
  m_buttonHeight = reader->readInt32();
  m_buttonGap = reader->readInt32();
  m_buttonFont = TObjectRef<TFont>(reader->readFontRef());
  m_headerHeight = reader->readInt32();
  m_headerMargin = reader->readMargin();
  m_boxGap = reader->readInt32();
  m_arrowGap = reader->readInt32();
  for (TObjectRef<TImage>* image :
       {&m_backArrow, &m_backArrowHeld, &m_forwardArrow, &m_forwardArrowHeld, &m_selectionMarker})
    keepReadImage(reader, *image);
  // The fixed dialog rectangle is stored as four 16-bit values.
  int v[4];
  for (int& x : v) x = reader->readInt16();
  m_dialogRect = TRectangle(v[0], v[1], v[2], v[3]);
  m_markerShift = reader->readInt32();
  return true;
}

TComponentUi* MrxsUiCalendar::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiCalendar*>(target) : new MrxsUiCalendar();
  // The dialog's fields are copied first; its failure gives null.
  if (!to || !MrxsUiDialog::clone(to)) return nullptr;
  to->m_cellSize = m_cellSize;
  // The copy shares the same images and font by reference.
  to->m_dayGlyphs = m_dayGlyphs.get();
  to->m_otherGlyphs = m_otherGlyphs.get();
  to->m_selectedGlyphs = m_selectedGlyphs.get();
  to->m_sundayGlyphs = m_sundayGlyphs.get();
  to->m_otherSundayGlyphs = m_otherSundayGlyphs.get();
  to->m_yearDigits = m_yearDigits.get();
  to->m_monthDigits = m_monthDigits.get();
  to->m_dayGlyphSize = m_dayGlyphSize;
  to->m_yearDigitSize = m_yearDigitSize;
  to->m_monthDigitSize = m_monthDigitSize;
  to->m_buttonWidth = m_buttonWidth;
  to->m_buttonHeight = m_buttonHeight;
  to->m_buttonGap = m_buttonGap;
  to->m_buttonFont = m_buttonFont.get();
  to->m_headerHeight = m_headerHeight;
  to->m_headerMargin = m_headerMargin;
  to->m_boxGap = m_boxGap;
  to->m_arrowGap = m_arrowGap;
  to->m_backArrow = m_backArrow.get();
  to->m_backArrowHeld = m_backArrowHeld.get();
  to->m_forwardArrow = m_forwardArrow.get();
  to->m_forwardArrowHeld = m_forwardArrowHeld.get();
  to->m_selectionMarker = m_selectionMarker.get();
  to->m_markerShift = m_markerShift;
  return to;
}

bool MrxsUiCalendar::publishProperties() {
  // The dialog's answer is not used; the result is that of the last property set.
  MrxsUiDialog::publishProperties();
  setProperty(kDayGlyphs, 10, &m_dayGlyphs);
  setProperty(kSelectedGlyphs, 10, &m_selectedGlyphs);
  setProperty(kSundayGlyphs, 10, &m_sundayGlyphs);
  setProperty(kYearDigits, 10, &m_yearDigits);
  setProperty(kMonthDigits, 10, &m_monthDigits);
  setProperty(kDayGlyphSize, 6, &m_dayGlyphSize);
  setProperty(kYearDigitSize, 6, &m_yearDigitSize);
  setProperty(kMonthDigitSize, 6, &m_monthDigitSize);
  setProperty(kCellSize, 6, &m_cellSize);
  setProperty(kButtonWidth, 0, &m_buttonWidth);
  setProperty(kButtonHeight, 0, &m_buttonHeight);
  setProperty(kButtonGap, 0, &m_buttonGap);
  setProperty(kHeaderHeight, 0, &m_headerHeight);
  setProperty(kHeaderMargin, 5, &m_headerMargin);
  setProperty(kBoxGap, 0, &m_boxGap);
  setProperty(kArrowGap, 0, &m_arrowGap);
  setProperty(kBackArrow, 10, &m_backArrow);
  setProperty(kBackArrowHeld, 10, &m_backArrowHeld);
  setProperty(kForwardArrow, 10, &m_forwardArrow);
  setProperty(kForwardArrowHeld, 10, &m_forwardArrowHeld);
  return setProperty(kSelectionMarker, 10, &m_selectionMarker);
}
