// The install-location selector, drawn with the platform's graphics.
#include "dlui_combo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dl_trace.h"
#include "dlui_draw.h"
#include "dlui_pictures.h"
#include "dlui_popup.h"
#include "varn_font.h"

namespace {

using dlui::Canvas;
using dlui::Picture;

constexpr const char* kSource = "..\\..\\source\\DLUI_Combo";
constexpr int kFontSize = 24;
constexpr int kBlack = 0x0000;
constexpr int kGrey = 0x94B2;
constexpr int kTimerMs = 100;
// Places relative to the panel's origin.
constexpr int kTitleRow = 45;
constexpr int kLabelX = 45, kLabelY = 125;
constexpr int kFieldX = 258, kFieldY = 114;
constexpr int kNameX = 269, kNameY = 125;
constexpr int kSpaceLabelX = 61, kNeededY = 178, kAvailY = 206, kSpaceValueX = 300;
// kCheckMargin widens the check box's touch rectangle on every side of its picture; a 20 by 20
// picture at (61, 258) takes touches from (46, 243) to (96, 293).
constexpr int kCheckX = 61, kCheckY = 258, kCheckMargin = 15;
constexpr int kCheckLabelX = 96, kCheckLabelY = 260;
constexpr int kNoteRows[] = {333, 361};
constexpr int kButtonRow = 420;
// Row i is drawn at kFirstRowY + i times the row picture's height; with a 40-pixel row, row 2
// starts at y 248, below the list's top picture at kListTopY.
constexpr int kListTopY = 156, kFirstRowY = 168, kRowHighlightX = 266, kRowTextX = 270, kRowTextDown = 8;
constexpr int kRowTouchWider = 16;  // a row takes touches 16 pixels beyond its picture on the right
// The flushed list area starts 15 pixels above the first row and ends 15 pixels below the top of
// the list's bottom picture.
constexpr int kListFlushMargin = 15;

constexpr const char* kNeeded = "\xC7\xCA\xBF\xE4\xC7\xD1 \xB0\xF8\xB0\xA3";                   // "필요한 공간"
constexpr const char* kAvail = "\xBB\xE7\xBF\xEB \xB0\xA1\xB4\xC9\xC7\xD1 \xB0\xF8\xB0\xA3";  // "사용 가능한 공간"
constexpr const char* kDeleteLabel = "\xBC\xB3\xC4\xA1 \xC8\xC4 \xC6\xC4\xC0\xCF \xBB\xE8\xC1\xA6";  // "설치 후 파일 삭제"
constexpr const char* kNotes[] = {
    // "설치 경로는 패키지 다운로드 후"
    "\xBC\xB3\xC4\xA1 \xB0\xE6\xB7\xCE\xB4\xC2 \xC6\xD0\xC5\xB0\xC1\xF6 \xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC8\xC4",
    // "사용자 지정이 가능합니다."
    "\xBB\xE7\xBF\xEB\xC0\xDA \xC1\xF6\xC1\xA4\xC0\xCC \xB0\xA1\xB4\xC9\xC7\xD5\xB4\xCF\xB4\xD9.",
};

// Handles below 1, which are UICreateCombo's failure values 0 and -1, become null, so every entry
// point rejects them; any other value is taken as a record address.
ComboInfo* info(HCOMBO h) { return h >= 1 ? reinterpret_cast<ComboInfo*>(h) : nullptr; }

// This also serves a half-built record from UICreateCombo, because calloc leaves unset pointers
// null and nCount is 0 when the name array is missing. It neither cancels the timer nor restores
// the screen; UIDestroyCombo does both before calling it.
void freeCombo(ComboInfo* c) {
  if (c->hOrgFrame) TFB_DestroyOffScreenFrameBuffer(c->hOrgFrame);
  dlui::freeTexts(c->ppszName, c->nCount);
  std::free(c->pnNeededKB);
  std::free(c->pnAvailKB);
  std::free(c->pbGreyed);
  std::free(c->rows);
  std::free(c);
}

// One drawing step: the back buffer, a context and the 24-pixel font, black.
class Step {
 public:
  // The font is asked for only when the canvas has both a back buffer and a context, so ok() can
  // test the font alone. Each failure is traced under the caller's name. On success the step draws
  // with this font in black.
  Step(ComboInfo* c, const char* name)
      : c_(c), canvas_(c->hWnd), font_(canvas_.ok() ? TFONT_GetFont(c->szFontName, kFontSize, 0, c->hWnd) : nullptr) {
    if (!canvas_.ok()) {
      DL_ErrTrace(kSource, __LINE__, "%s():TGC_CreateGC()_[hGC == NULL] \n", name);
    } else if (!font_) {
      DL_ErrTrace(kSource, __LINE__, "%s():TFONT_GetFont()_[hTextFont == NULL] \n", name);
    } else {
      TGC_SetFont(canvas_.gc(), font_);
      TGC_SetForeGroundColor(canvas_.gc(), kBlack);
    }
  }
  ~Step() {
    if (font_) TFONT_ReleaseFont(font_);
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  bool ok() const { return font_ != nullptr; }

  // A picture at a place relative to the origin.
  int picture(const DLPicture& p, int x, int y, int* width = nullptr, int* height = nullptr) {
    // The picture is decoded afresh on each call. The width and height outputs are filled only on
    // success, and drawField and drawCheck size their touch rectangles from them.
    Picture image(p);
    if (!image.usable()) {
      DL_ErrTrace(kSource, __LINE__, "_drawCombo():TIMG_CreateImageFromBuffer()_[image == NULL] \n");
      return -1;
    }
    if (width) *width = image.width();
    if (height) *height = image.height();
    dlui::drawWhole(canvas_.fb(), image.get(), c_->nPosX + x, c_->nPosY + y, canvas_.gc());
    return 1;
  }
  // Centred on the display width, at a row relative to the origin; the
  // place drawn at goes into rect when given.
  int centred(const DLPicture& p, int y, int rect[4] = nullptr) {
    Picture image(p);
    if (!image.usable()) {
      DL_ErrTrace(kSource, __LINE__, "_drawCombo():TIMG_CreateImageFromBuffer()_[image == NULL] \n");
      return -1;
    }
    // Only the vertical place is offset by nPosY. The horizontal place is centred on the display
    // width; with a 480-pixel display and a 200-pixel picture, left is 140.
    int left = (c_->nWidth - image.width()) / 2;
    dlui::drawWhole(canvas_.fb(), image.get(), left, c_->nPosY + y, canvas_.gc());
    // rect therefore mixes coordinates: its left and right are absolute, while its top and bottom
    // are relative to the origin.
    if (rect) rect[0] = left, rect[1] = y, rect[2] = left + image.width(), rect[3] = y + image.height();
    return 1;
  }
  void text(const char* t, int x, int y, int colour = kBlack) {
    // The colour goes back to black afterwards, so drawList can mix grey and black rows within one
    // step.
    TGC_SetForeGroundColor(canvas_.gc(), colour);
    TGRP_DrawString(canvas_.fb(), c_->nPosX + x, c_->nPosY + y, t, -1, canvas_.gc());
    if (colour != kBlack) TGC_SetForeGroundColor(canvas_.gc(), kBlack);
  }
  int centredText(const char* t, int y) {
    // The text is measured with the step's font; a negative width means the measuring failed. Like
    // centred(), it is centred on the display width.
    int width = TFONT_GetStringWidth(font_, t, -1);
    if (width < 0) {
      DL_ErrTrace(kSource, __LINE__, "_drawCombo():TFONT_GetStringWidth()_[nWidth:%d] \n", width);
      return -1;
    }
    TGRP_DrawString(canvas_.fb(), (c_->nWidth - width) / 2, c_->nPosY + y, t, -1, canvas_.gc());
    return 1;
  }

 private:
  ComboInfo* c_;
  Canvas canvas_;
  TFONT* font_;
};

// The origin-relative rectangle becomes a window place and size; with the origin at (10, 20), the
// rectangle {46, 243, 96, 293} flushes 50 by 50 pixels at (56, 263).
void flushRect(ComboInfo* c, const int r[4]) {
  TWIN_Flush(c->hWnd, c->nPosX + r[0], c->nPosY + r[1], r[2] - r[0], r[3] - r[1]);
}

void setRect(int r[4], int left, int top, int right, int bottom) {
  r[0] = left, r[1] = top, r[2] = right, r[3] = bottom;
}

bool inside(const ComboInfo* c, const int r[4], int x, int y) {
  // All four edges count as inside.
  return c->nPosX + r[0] <= x && x <= c->nPosX + r[2] && c->nPosY + r[1] <= y && y <= c->nPosY + r[3];
}

// The field with the selected name, and the two space lines with its values.
int drawField(ComboInfo* c, Step& s) {
  // The open or closed look follows bSelectLocation. The field rectangle is taken from the
  // picture's size, and UISendEventCombo and drawList use it. Names and values are drawn only for
  // a valid index; UICreateCombo always starts it at a selectable entry.
  int w = 0, h = 0;
  if (s.picture(c->bSelectLocation ? DL_PICTURE(cb_field_open) : DL_PICTURE(cb_field_closed), kFieldX, kFieldY, &w, &h) < 0)
    return -1;
  setRect(c->field, kFieldX, kFieldY, kFieldX + w, kFieldY + h);
  int i = c->nSelIndex;
  if (i >= 0) s.text(c->ppszName[i], kNameX, kNameY);
  s.text(kNeeded, kSpaceLabelX, kNeededY);
  s.text(kAvail, kSpaceLabelX, kAvailY);
  if (i >= 0) {
    char value[24];
    // Twenty-four bytes hold any int followed by " KB"; 1536 gives "1536 KB".
    std::snprintf(value, sizeof value, "%d KB", c->pnNeededKB[i]);
    s.text(value, kSpaceValueX, kNeededY);
    std::snprintf(value, sizeof value, "%d KB", c->pnAvailKB[i]);
    s.text(value, kSpaceValueX, kAvailY);
  }
  return 1;
}

int drawCheck(ComboInfo* c, Step& s) {
  int w = 0, h = 0;
  if (s.picture(c->bDelete ? DL_PICTURE(cb_check_on) : DL_PICTURE(cb_check_off), kCheckX, kCheckY, &w, &h) < 0)
    return -1;
  // The touch rectangle is the picture grown by kCheckMargin on each side.
  setRect(c->check, kCheckX - kCheckMargin, kCheckY - kCheckMargin, kCheckX + kCheckMargin + w,
          kCheckY + kCheckMargin + h);
  return 1;
}

int drawButton(ComboInfo* c, Step& s, bool pressed) {
  // The button rectangle is recorded here for the hit test and the flush in UISendEventCombo.
  return s.centred(pressed ? DL_PICTURE(cb_btn_sel) : DL_PICTURE(cb_btn_nor), kButtonRow, c->button);
}

int drawPanel(ComboInfo* c) {
  int r;
  {
    // The step lives in its own block, so its font and context are released before the flush. Each
    // drawing runs only while r is still positive, so the first failure skips the rest.
    Step s(c, "UIDrawCombo");
    r = s.ok() ? 1 : -1;
    if (r > 0) r = s.picture(DL_PICTURE(cb_bg), 0, 0);
    if (r > 0) r = s.centred(DL_PICTURE(cb_title), kTitleRow);
    if (r > 0) r = s.picture(DL_PICTURE(cb_label), kLabelX, kLabelY);
    if (r > 0) r = drawField(c, s);
    if (r > 0) r = drawCheck(c, s);
    if (r > 0) s.text(kDeleteLabel, kCheckLabelX, kCheckLabelY);
    for (int i = 0; r > 0 && i < 2; ++i) r = s.centredText(kNotes[i], kNoteRows[i]);
    if (r > 0) r = drawButton(c, s, false);
  }
  // The whole display is flushed even after a failure, showing whatever was drawn up to that
  // point.
  TWIN_Flush(c->hWnd, 0, 0, c->nWidth, c->nHeight);
  return r;
}

// Opens the list: the field in its open look, then the rows.
int drawList(ComboInfo* c) {
  {
    // The first step redraws the field in its open look, since the caller has already set
    // bSelectLocation, and flushes it before the rows are drawn.
    Step s(c, "_drawComboStorageSelect");
    if (!s.ok() || drawField(c, s) < 0) return -1;
  }
  flushRect(c, c->field);
  int bottom = 0, right = 0;
  {
    Step s(c, "_drawComboStorageListSelect");
    if (!s.ok()) return -1;
    // These three are decoded here only to check them and to measure a row; s.picture decodes each
    // one again to draw it.
    Picture top(DL_PICTURE(cb_list_t)), row(DL_PICTURE(cb_list_m)), end(DL_PICTURE(cb_list_b));
    if (!top.usable() || !row.usable() || !end.usable()) {
      DL_ErrTrace(kSource, __LINE__,
                  "_drawComboStorageList():TIMG_CreateImageFromBuffer()_[hImgT == NULL || hImgM == NULL || hImgB == "
                  "NULL] \n");
      return -1;
    }
    if (s.picture(DL_PICTURE(cb_list_t), kFieldX, kListTopY) < 0) return -1;
    int rowH = row.height();
    // The right edge of the row touch rectangles reaches kRowTouchWider past the row picture.
    right = kFieldX + row.width() + kRowTouchWider;
    for (int i = 0; i < c->nCount; ++i) {
      int y = kFirstRowY + rowH * i;
      if (s.picture(DL_PICTURE(cb_list_m), kFieldX, y) < 0) return -1;
      // Only the selected row gets the highlight picture, drawn over its row.
      if (i == c->nSelIndex && s.picture(DL_PICTURE(cb_list_hl), kRowHighlightX, y) < 0) return -1;
      s.text(c->ppszName[i], kRowTextX, y + kRowTextDown, c->pbGreyed[i] ? kGrey : kBlack);
      setRect(c->rows[i], kFieldX, y, right, y + rowH);
    }
    // With three rows 40 pixels high, the bottom picture goes at 168 + 120 = 288.
    bottom = kFirstRowY + rowH * c->nCount;
    if (s.picture(DL_PICTURE(cb_list_b), kFieldX, bottom) < 0) return -1;
  }
  int area[4] = {kFieldX, kFirstRowY - kListFlushMargin, right, bottom + kListFlushMargin};
  flushRect(c, area);
  return 1;
}

// user is the selector handle given to TTM_SetTimer. The timer and the busy flag are cleared
// before the callback, so a later UIDestroyCombo will not cancel a timer that has already fired,
// and touches are taken again if the selector is kept.
void NotiComboCB(THandle timer, intptr_t user) {
  ComboInfo* c = info(user);
  if (!timer || !c) {
    DL_ErrTrace(kSource, __LINE__, "NotiComboCB()_[pTimer or hCombo == NULL] \n");
    return;
  }
  c->hTimer = 0;
  c->bProcessing = 0;
  // The callback may destroy the selector: nothing of it is touched afterwards.
  c->pfnResult(user, c->nSelIndex, c->bDelete);
}

}  // namespace

extern "C" {

HCOMBO UICreateCombo(TWIN_Handle hWnd, const char* szFontName, int nPosX, int nPosY, int nCount,
                     const char* const* ppszName, const int* pnNeededKB, const int* pnAvailKB,
                     const uint8_t* pbGreyed, ComboResultCB pfnResult) {
  // A negative window handle counts as invalid.
  if (static_cast<int32_t>(hWnd) < 0 || !szFontName || nCount < 1 || !ppszName || !pnNeededKB || !pnAvailKB ||
      !pbGreyed || !pfnResult) {
    DL_ErrTrace(kSource, __LINE__, "UICreateCombo()_[argument] \n");
    return -1;
  }
  // The first entry that is not greyed becomes the initial selection; with greyed flags {1, 0, 1},
  // that is entry 1.
  int first = -1;
  for (int i = 0; i < nCount; ++i) {
    if (!ppszName[i]) {
      DL_ErrTrace(kSource, __LINE__, "UICreateCombo()_[ppszName[%d] == NULL] \n", i);
      return -1;
    }
    if (first < 0 && !pbGreyed[i]) first = i;
  }
  // A list in which nothing can be chosen would leave the user no way on.
  if (first < 0) {
    DL_ErrTrace(kSource, __LINE__, "UICreateCombo()_[no selectable entry] \n");
    return -1;
  }
  // calloc zeroes the record, so the list starts closed, nothing is pending, there is no timer and
  // every touch rectangle is empty until it is first drawn.
  ComboInfo* c = static_cast<ComboInfo*>(std::calloc(1, sizeof(ComboInfo)));
  if (!c) return 0;
  size_t n = static_cast<size_t>(nCount);
  c->ppszName = static_cast<char**>(std::calloc(n, sizeof(char*)));
  c->pnNeededKB = static_cast<int*>(std::calloc(n, sizeof(int)));
  c->pnAvailKB = static_cast<int*>(std::calloc(n, sizeof(int)));
  c->pbGreyed = static_cast<uint8_t*>(std::calloc(n, 1));
  c->rows = static_cast<int(*)[4]>(std::calloc(n, sizeof(int[4])));
  // The count is kept only when the name array exists, so freeCombo walks names only through an
  // allocated array.
  c->nCount = c->ppszName ? nCount : 0;
  if (!c->ppszName || !c->pnNeededKB || !c->pnAvailKB || !c->pbGreyed || !c->rows) {
    freeCombo(c);
    return 0;
  }
  for (int i = 0; i < nCount; ++i) {
    c->ppszName[i] = dlui::copyText(ppszName[i]);
    if (!c->ppszName[i]) {
      freeCombo(c);
      return 0;
    }
  }
  // Copying at most one byte fewer than the field's size leaves its last byte zero from calloc, so
  // the name always ends.
  std::strncpy(c->szFontName, szFontName, sizeof c->szFontName - 1);
  c->hWnd = hWnd;
  // saveScreen also fills nWidth and nHeight with the display size, which is later used for
  // centring, flushing and restoring.
  c->hOrgFrame = dlui::saveScreen(hWnd, &c->nWidth, &c->nHeight);
  if (!c->hOrgFrame) {
    DL_ErrTrace(kSource, __LINE__, "UICreateCombo()_[display, hFB, hOrgFrame or hGC] \n");
    freeCombo(c);
    return -1;
  }
  c->nPosX = nPosX;
  c->nPosY = nPosY;
  std::memcpy(c->pnNeededKB, pnNeededKB, n * sizeof(int));
  std::memcpy(c->pnAvailKB, pnAvailKB, n * sizeof(int));
  std::memcpy(c->pbGreyed, pbGreyed, n);
  c->pfnResult = pfnResult;
  // The check box starts ticked.
  c->bDelete = 1;
  c->nSelIndex = first;
  return reinterpret_cast<HCOMBO>(c);
}

int UIDrawCombo(HCOMBO hCombo) {
  ComboInfo* c = info(hCombo);
  if (!c) return -1;
  return drawPanel(c);
}

int UISendEventCombo(HCOMBO hCombo, int nPosX, int nPosY) {
  ComboInfo* c = info(hCombo);
  if (!c) return -1;
  // While a button press waits for its timer, every touch is ignored and reported as handled.
  if (c->bProcessing) return 1;
  // Hit tests go in order: the check box, then the install button, then either the field (list
  // closed) or the rows (list open).
  if (inside(c, c->check, nPosX, nPosY)) {
    c->bDelete = c->bDelete ? 0 : 1;
    int r;
    {
      Step s(c, "UISendEventCombo");
      r = s.ok() ? drawCheck(c, s) : -1;
    }
    // The check box area is flushed even when redrawing it failed.
    flushRect(c, c->check);
    return r;
  }
  if (inside(c, c->button, nPosX, nPosY)) {
    // The busy flag is set before the pressed button is drawn, and it is cleared on each failure
    // path so later touches still work.
    c->bProcessing = 1;
    int r;
    {
      Step s(c, "UISendEventCombo");
      r = s.ok() ? drawButton(c, s, true) : -1;
    }
    if (r < 0) {
      c->bProcessing = 0;
      return r;
    }
    // The button is drawn centred on the display, so its place is absolute.
    TWIN_Flush(c->hWnd, c->button[0], c->nPosY + c->button[1], c->button[2] - c->button[0],
               c->button[3] - c->button[1]);
    // The handle is passed as the timer's user value, and NotiComboCB reads it back through
    // info().
    c->hTimer = TTM_SetTimer(kTimerMs, 1, NotiComboCB, hCombo);
    if (!c->hTimer) {
      DL_ErrTrace(kSource, __LINE__, "UISendEventCombo()_[pTimer == NULL] \n");
      c->bProcessing = 0;
      return -1;
    }
    porting_Vibrator();
    return 1;
  }
  // While the list is closed, only a touch on the field does anything: it opens the list.
  if (!c->bSelectLocation) {
    if (!inside(c, c->field, nPosX, nPosY)) return 1;
    c->bSelectLocation = 1;
    return drawList(c);
  }
  // While the list is open, a greyed row is ignored and the list stays open. A selectable row
  // closes the list and redraws the whole panel, whose background covers the list. A touch outside
  // every row leaves the list open.
  for (int i = 0; i < c->nCount; ++i) {
    if (!inside(c, c->rows[i], nPosX, nPosY)) continue;
    if (c->pbGreyed[i]) return 1;
    c->nSelIndex = i;
    c->bSelectLocation = 0;
    return drawPanel(c);
  }
  return 1;
}

int UIRedrawComboList(HCOMBO hCombo) {
  ComboInfo* c = info(hCombo);
  if (!c) return -1;
  // This redraws only an open list, and never while a press is pending.
  if (c->bProcessing) return 1;
  if (!c->bSelectLocation) {
    DL_Trace("UISendEventCombo()_[ptComboInfo->bSelectLocation == FALSE] \n");
    return 1;
  }
  return drawList(c);
}

void UIDestroyCombo(HCOMBO hCombo, int bNoFlush) {
  ComboInfo* c = info(hCombo);
  if (!c) return;
  // A pending tick would otherwise reach a freed record.
  if (c->hTimer) TTM_CancelTimer(c->hTimer);
  // The screen saved at creation is restored before the record is freed.
  dlui::restoreScreen(c->hWnd, c->hOrgFrame, c->nWidth, c->nHeight);
  // The window and size are copied out first because freeCombo frees the record they live in.
  TWIN_Handle window = c->hWnd;
  int width = c->nWidth, height = c->nHeight;
  freeCombo(c);
  if (!bNoFlush) TWIN_Flush(window, 0, 0, width, height);
}

}  // extern "C"
