// The calendar's delegate in the default skin: the calendar at its fixed place, the header row with the year and
// the month drawn from digit sheets between their arrow buttons, the body row with the month grid drawn from day
// sheets and the OK and Cancel buttons at its bottom, and the day under a touch of the grid.
//
// A glyph sheet is an image of equal cells read row by row, cell k showing the number k: day sheets hold 0-31, the
// year and month sheets 0-9.
#pragma once
#include "mrxs_ui_frame.h"
#include "t_image.h"

class TCalendar;
class TComponent;

class MrxsUiCalendar : public MrxsUiDialog {
  JEP_DECLARE_CLASS()

 public:
  enum { kDayGlyphs = 78000, kSundayGlyphs = 78001, kYearDigits = 78002, kMonthDigits = 78003,
         kDayGlyphSize = 78004, kYearDigitSize = 78005, kMonthDigitSize = 78006, kCellSize = 78007,
         kButtonWidth = 78008, kButtonHeight = 78009, kButtonGap = 78010, kHeaderHeight = 78011,
         kHeaderMargin = 78012, kBoxGap = 78013, kArrowGap = 78014, kBackArrow = 78015, kBackArrowHeld = 78016,
         kForwardArrow = 78017, kForwardArrowHeld = 78018, kSelectionMarker = 78019, kSelectedGlyphs = 78020 };

  MrxsUiCalendar();

  // The background, the arrow looks, the header digits and the grid; false (the rows and buttons paint
  // themselves).
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  // Copies the calendar's own values too, so that a copy (and the record reading, which fills one) keeps them.
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;
  // The day of the shown month under a point of the body row, or -1 (beside the grid, on a day of another month,
  // or for a calendar whose date or skin gives no grid).
  int containsPoint(TComponent* component, const CJepPoint& point) override;

  TRectangle yearBox() const { return m_yearBox; }
  TRectangle monthBox() const { return m_monthBox; }

 private:
  struct Grid {
    int year = 0, month = 0, selected = 0, firstWeekday = 0, days = 0, previousDays = 0;
  };
  // False when the date cannot be broken into fields.
  static bool gridOf(TCalendar* calendar, Grid* out);
  bool hasCells() const { return m_cellSize.x > 0 && m_cellSize.y > 0; }
  void dressArrows(TCalendar* calendar);
  void paintHeader(TCalendar* calendar, CJepGraphics* g);
  void paintGrid(TCalendar* calendar, CJepGraphics* g);
  void drawCell(CJepGraphics* g, TImage* sheet, int number, int column, int row);

  CJepPoint m_cellSize{30, 30};
  TObjectRef<TImage> m_dayGlyphs, m_otherGlyphs, m_selectedGlyphs, m_sundayGlyphs, m_otherSundayGlyphs;
  TObjectRef<TImage> m_yearDigits, m_monthDigits;
  CJepPoint m_dayGlyphSize{0, 0}, m_yearDigitSize{0, 0}, m_monthDigitSize{0, 0};
  int m_buttonWidth = 0, m_buttonHeight = 0, m_buttonGap = 0;
  TObjectRef<TFont> m_buttonFont;
  int m_headerHeight = 0;
  TMargin m_headerMargin;
  int m_boxGap = 0, m_arrowGap = 0;
  TObjectRef<TImage> m_backArrow, m_backArrowHeld, m_forwardArrow, m_forwardArrowHeld, m_selectionMarker;
  TRectangle m_monthBox, m_yearBox;
  CJepPoint m_monthOrigin{0, 0}, m_yearOrigin{0, 0};
  TObjectRef<TComponentUi> m_arrowLook;
  int m_markerShift = 0;
};
