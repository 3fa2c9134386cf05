// The download progress screen, drawn with the platform's graphics.
#include "dlui_screen.h"

#include <cstdlib>
#include <cstring>

#include "dl_trace.h"
#include "dlui_draw.h"
#include "dlui_pictures.h"
#include "dlui_popup.h"
#include "dlui_util.h"
#include "varn_graphics.h"
#include "windows.h"
#ifndef DLUI_SELFRENEW
#include "dlui_notice.h"
#include "varn_phone.h"
#endif

namespace {

using dlui::drawWhole;
using dlui::usable;

// Tag passed to DL_ErrTrace so that this file's error traces can be told apart from those of other
// files.
constexpr const char* kSource = "..\\..\\source\\DLUI_Screen";
constexpr int kMainFontSize = 32;
constexpr int kSubFontSize = 30;
constexpr int kFontStyle = TFONT_STYLE_BOLD;
constexpr int kTextColour = 0x0000;
constexpr int kMainTextX = 98, kMainTextY = 156;
constexpr int kPercentX = 356, kDigitsY = 152;
// Left edges of the three digit pictures, 27 pixels apart, just left of the percent sign at
// kPercentX.
constexpr int kDigitX[] = {275, 302, 329};  // hundreds, tens, ones
constexpr int kTitleRow = 236;
constexpr int kStateRow = 273;
// Top of the arrow animation; frames are centred using the width of frame 0.
constexpr int kArrowRow = 388;
// Top of the button; drawButton stores it in nBtnY for hit tests and partial flushes.
constexpr int kButtonRow = 638;
[[maybe_unused]] constexpr int kTimerMs = 100;  // the upgrader's screen has no button

// The title line at 0 per cent: the store program's, or the download's.
constexpr const char* kStoreTitle = "Kivo store \xC7\xC1\xB7\xCE\xB1\xD7\xB7\xA5";  // "Kivo store 프로그램"
[[maybe_unused]] constexpr const char* kDownloadTitle = "\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5";         // "다운로드"

// Creation returns 0 or a negative value on failure, so any handle below 1 is treated as no
// screen.
ScrInfo* info(HSCREEN h) { return h >= 1 ? reinterpret_cast<ScrInfo*>(h) : nullptr; }

// Pairs a slot in ScrInfo with the picture to decode into it.
struct Load {
  TIMG** slot;
  DLPicture picture;
};

// Decodes every picture into the record and stops at the first failure, returning -1. Pictures
// decoded before the failure stay in the record, and createScreen frees them through freeScreen.
// The upgrader build takes its text and digit pictures from the sr_ set, and the downloader build
// from the scr_ set.
int loadImages(ScrInfo* s) {
#ifdef DLUI_SELFRENEW
  const DLPicture bg = DL_PICTURE(scr_bg_store);
#define DLUI_SCR(name) DL_PICTURE(sr_##name)
#else
  // Only the background picture depends on the variant chosen at creation.
  const DLPicture bg = s->nImgBGSelect == DLUI_SCREEN_STORE ? DL_PICTURE(scr_bg_store) : DL_PICTURE(scr_bg_dl);
#define DLUI_SCR(name) DL_PICTURE(scr_##name)
#endif
  const Load loads[] = {
      {&s->hImgBG, bg},
      {&s->hImgNorButton, DL_PICTURE(scr_btn_nor)},
      {&s->hImgSelButton, DL_PICTURE(scr_btn_sel)},
      {&s->hImgMainText, DL_PICTURE(scr_main_text)},
      {&s->hImgPercentText, DLUI_SCR(percent)},
      {&s->hImgReadyText, DLUI_SCR(ready)},
      {&s->hImgDownloadText, DLUI_SCR(download)},
      {&s->hImgInstallText, DLUI_SCR(install)},
  };
  const DLPicture digits[DLUI_DIGITS] = {DLUI_SCR(num0), DLUI_SCR(num1), DLUI_SCR(num2), DLUI_SCR(num3),
                                         DLUI_SCR(num4), DLUI_SCR(num5), DLUI_SCR(num6), DLUI_SCR(num7),
                                         DLUI_SCR(num8), DLUI_SCR(num9)};
#undef DLUI_SCR
  const DLPicture arrows[DLUI_ARROW_FRAMES] = {
      DL_PICTURE(scr_arrow0),  DL_PICTURE(scr_arrow1),  DL_PICTURE(scr_arrow2),  DL_PICTURE(scr_arrow3),
      DL_PICTURE(scr_arrow4),  DL_PICTURE(scr_arrow5),  DL_PICTURE(scr_arrow6),  DL_PICTURE(scr_arrow7),
      DL_PICTURE(scr_arrow8),  DL_PICTURE(scr_arrow9),  DL_PICTURE(scr_arrow10), DL_PICTURE(scr_arrow11),
      DL_PICTURE(scr_arrow12), DL_PICTURE(scr_arrow13), DL_PICTURE(scr_arrow14), DL_PICTURE(scr_arrow15),
      DL_PICTURE(scr_arrow16), DL_PICTURE(scr_arrow17), DL_PICTURE(scr_arrow18), DL_PICTURE(scr_arrow19),
      DL_PICTURE(scr_arrow20)};
  auto decode = [](TIMG** slot, const DLPicture& p) {
    *slot = TIMG_CreateImageFromBuffer(p.data, static_cast<int>(p.size));
    return *slot != nullptr;
  };
  for (const Load& l : loads)
    if (!decode(l.slot, l.picture)) {
      DL_ErrTrace(kSource, __LINE__, "_loadScrImg():TIMG_CreateImageFromBuffer()_[image == NULL] \n");
      return -1;
    }
  for (int i = 0; i < DLUI_DIGITS; ++i)
    if (!decode(&s->hImgNum[i], digits[i])) {
      DL_ErrTrace(kSource, __LINE__, "_loadScrImg():TIMG_CreateImageFromBuffer()_[hImgNum%d == NULL] \n", i);
      return -1;
    }
  for (int i = 0; i < DLUI_ARROW_FRAMES; ++i)
    if (!decode(&s->hImgArrow[i], arrows[i])) {
      DL_ErrTrace(kSource, __LINE__, "_loadScrImg():TIMG_CreateImageFromBuffer()_[hImgArrow%d == NULL] \n", i);
      return -1;
    }
  return 1;
}

// Each pointer is checked, so a record filled only partly by loadImages can be freed.
void freeScreen(ScrInfo* s) {
  if (s->hMainTextFont) TFONT_ReleaseFont(s->hMainTextFont);
  if (s->hSubTextFont) TFONT_ReleaseFont(s->hSubTextFont);
  TIMG* singles[] = {s->hImgBG,          s->hImgNorButton,    s->hImgSelButton,   s->hImgMainText,
                     s->hImgPercentText, s->hImgReadyText,    s->hImgDownloadText, s->hImgInstallText};
  for (TIMG* image : singles)
    if (image) TIMG_DestroyImage(image);
  for (TIMG* image : s->hImgNum)
    if (image) TIMG_DestroyImage(image);
  for (TIMG* image : s->hImgArrow)
    if (image) TIMG_DestroyImage(image);
  std::free(s);
}

// A picture at a place; one that cannot be drawn fails the step.
int draw(TFB* fb, TGC* gc, TIMG* image, int x, int y, const char* what) {
  if (!usable(image)) {
    DL_ErrTrace(kSource, __LINE__, "_drawImage()_[%s] \n", what);
    return -1;
  }
  drawWhole(fb, image, x, y, gc);
  return 1;
}

int drawCentred(ScrInfo* s, TFB* fb, TGC* gc, TIMG* image, int y, const char* what) {
  if (!usable(image)) {
    DL_ErrTrace(kSource, __LINE__, "_drawImage()_[%s] \n", what);
    return -1;
  }
  // Centred across the display width taken at creation.
  drawWhole(fb, image, (s->nWidth - TIMG_GetWidth(image)) / 2, y, gc);
  return 1;
}

// Draws the percentage as up to three digit pictures, leaving leading zeros blank. 57 draws 5 and
// 7 at x 302 and 329. 100 gives tens 10, which becomes 0, so 1, 0 and 0 are drawn. 7 draws only
// the ones digit. Returns -1 when a digit is out of range or a picture is missing.
int drawDigits(ScrInfo* s, TFB* fb, TGC* gc, int p) {
  int hundreds = p / 100;
  int tens = p / 10;
  if (tens == 10) tens = 0;
  int ones = p % 10;
  if (hundreds != 0 && hundreds != 1) {
    DL_ErrTrace(kSource, __LINE__, "_drawDigit()_[nNumnber100:%d] \n", hundreds);
    return -1;
  }
  if (hundreds == 1 && draw(fb, gc, s->hImgNum[1], kDigitX[0], kDigitsY, "hImgNum1") < 0) return -1;
  if (tens < 0 || tens > 9) {
    DL_ErrTrace(kSource, __LINE__, "_drawDigit()_[nNumnber10:%d] \n", tens);
    return -1;
  }
  if ((tens != 0 || hundreds != 0) && draw(fb, gc, s->hImgNum[tens], kDigitX[1], kDigitsY, "hImgNum") < 0)
    return -1;
  if (ones < 0 || ones > 9) {
    DL_ErrTrace(kSource, __LINE__, "_drawDigit()_[nNumnber1:%d] \n", ones);
    return -1;
  }
  if ((ones != 0 || tens != 0 || hundreds != 0) &&
      draw(fb, gc, s->hImgNum[ones], kDigitX[2], kDigitsY, "hImgNum") < 0)
    return -1;
  return 1;
}

// At 0 per cent a fixed title and the ready picture are shown. Above 0, `title` is required, and
// its shortened form is drawn over the download picture. bTitleShown records which of the two is
// on screen, for _IDrawProgressScreen.
int drawCenterText(ScrInfo* s, TFB* fb, TGC* gc, const char* title, int p) {
  if (p >= 1 && !title) {
    DL_ErrTrace(kSource, __LINE__, "_drawCenterText()_[pTitle == NULL] \n");
    return -1;
  }
  TGC_SetFont(gc, s->hMainTextFont);
  TGC_SetForeGroundColor(gc, kTextColour);
  char shortened[DLUI_TITLE_SIZE] = {};
  const char* line;
  if (p == 0) {
#ifdef DLUI_SELFRENEW
    line = kStoreTitle;
#else
    line = s->nImgBGSelect == DLUI_SCREEN_STORE ? kStoreTitle : kDownloadTitle;
#endif
  } else {
    // _modifyTitle writes into a DLUI_TITLE_SIZE buffer that starts zeroed.
    _modifyTitle(title, shortened);
    line = shortened;
  }
  int width = TFONT_GetStringWidth(s->hMainTextFont, line, -1);
  if (width < 0) {
    DL_ErrTrace(kSource, __LINE__, "_drawCenterText():TFONT_GetStringWidth()_[nWidth:%d] \n", width);
    return -1;
  }
  TGRP_DrawString(fb, (s->nWidth - width) / 2, kTitleRow, line, -1, gc);
  s->bTitleShown = p > 0 ? 1 : 0;
  return drawCentred(s, fb, gc, p == 0 ? s->hImgReadyText : s->hImgDownloadText, kStateRow, "hImgStateText");
}

// `frame` is percent/5, so 0 to 100 per cent maps to frames 0 to 20. Any value outside 0 to 20 is
// rejected.
int drawArrow(ScrInfo* s, TFB* fb, TGC* gc, int frame) {
  if (frame < 0 || frame >= DLUI_ARROW_FRAMES) {
    DL_ErrTrace(kSource, __LINE__, "_drawArrow()_[nPerDraw:%d] \n", frame);
    return -1;
  }
  if (!usable(s->hImgArrow[0])) return -1;
  // Every frame is placed using frame 0's width, so all frames share one left edge.
  return draw(fb, gc, s->hImgArrow[frame], (s->nWidth - TIMG_GetWidth(s->hImgArrow[0])) / 2, kArrowRow, "hImgArrow");
}

// The button at the bottom, normal or selected; its rectangle is stored.
int drawButton(ScrInfo* s, TFB* fb, TGC* gc, bool selected) {
  TIMG* image = selected ? s->hImgSelButton : s->hImgNorButton;
  if (!usable(image)) {
    DL_ErrTrace(kSource, __LINE__, "_drawButton()_[image] \n");
    return -1;
  }
  // The rectangle is stored each time the button is drawn, so hit tests and the partial flush in
  // _refreshButton follow the picture that was last drawn.
  s->nBtnW = TIMG_GetWidth(image);
  s->nBtnH = TIMG_GetHeight(image);
  s->nBtnX = (s->nWidth - s->nBtnW) / 2;
  s->nBtnY = kButtonRow;
  drawWhole(fb, image, s->nBtnX, s->nBtnY, gc);
  return 1;
}

int drawLabels(ScrInfo* s, TFB* fb, TGC* gc) {
  if (draw(fb, gc, s->hImgMainText, kMainTextX, kMainTextY, "hImgMainText") < 0) return -1;
  return draw(fb, gc, s->hImgPercentText, kPercentX, kDigitsY, "hImgPercentText");
}

void flushAll(ScrInfo* s) { TWIN_Flush(s->hWnd, 0, 0, s->nWidth, s->nHeight); }

#ifndef DLUI_SELFRENEW
// Timer callback armed by UISendEventScreen. It clears the pending state, draws the button back to
// normal and flushes it, then reports through pfnResult. pfnResult is never null here, because
// this build's UICreateScreen rejects a null callback.
void NotiScreenCB(THandle, intptr_t user) {
  ScrInfo* s = info(user);
  if (!s) {
    DL_ErrTrace(kSource, __LINE__, "NotiScreenCB()_[hScreen == NULL] \n");
    return;
  }
  s->hTimer = 0;
  s->bProcessing = 0;
  if (_refreshButton(user, 0, 1) < 0) DL_ErrTrace(kSource, __LINE__, "NotiScreenCB():_refreshButton() \n");
  // The callback may destroy the screen: nothing of it is touched afterwards.
  s->pfnResult(user);
}
#endif

// Returns -1 when the display size, a picture or a font cannot be had, and 0 when the record
// cannot be allocated.
HSCREEN createScreen(TWIN_Handle hWnd, const char* szFontName, int variant, ScreenResultCB pfnResult) {
  TGRP_DisplayInfo display{};
  if (TGRP_GetDisplayInfo(0, &display) < 0) {
    DL_ErrTrace(kSource, __LINE__, "UICreateScreen():TGRP_GetDisplayInfo() \n");
    return -1;
  }
  ScrInfo* s = static_cast<ScrInfo*>(std::calloc(1, sizeof(ScrInfo)));
  if (!s) return 0;
  s->hWnd = hWnd;
  s->pfnResult = pfnResult;
  // The screen's size comes from display 0, not from the window.
  s->nWidth = display.width;
  s->nHeight = display.height;
  // At most 63 characters are copied; calloc already zeroed the last byte, which terminates the
  // name.
  if (szFontName) std::strncpy(s->szFontName, szFontName, sizeof s->szFontName - 1);
  s->nImgBGSelect = variant;
  s->nLastArrow = 0;
  if (loadImages(s) < 0) {
    freeScreen(s);
    return -1;
  }
  s->hMainTextFont = TFONT_GetFont(s->szFontName, kMainFontSize, kFontStyle, hWnd);
  s->hSubTextFont = TFONT_GetFont(s->szFontName, kSubFontSize, kFontStyle, hWnd);
  if (!s->hMainTextFont || !s->hSubTextFont) {
    DL_ErrTrace(kSource, __LINE__, "UICreateScreen():TFONT_GetFont()_[hFont == NULL] \n");
    freeScreen(s);
    return -1;
  }
  return reinterpret_cast<HSCREEN>(s);
}

}  // namespace

extern "C" {

void porting_HideSipButton(void) {
  // Looks the window up by class name only, and hides it when it exists.
  HWND sip = FindWindowW(u"MS_SIPBUTTON", nullptr);
  if (sip) ShowWindow(sip, SW_HIDE);
}

#ifdef DLUI_SELFRENEW
HSCREEN UICreateScreen(TWIN_Handle hWnd, const char* szFontName, ScreenResultCB pfnResult) {
  DL_Trace("UICreateScreen()_[hWnd:%d] \n", static_cast<int>(hWnd));
  return createScreen(hWnd, szFontName, DLUI_SCREEN_STORE, pfnResult);
}
#else
HSCREEN UICreateScreen(TWIN_Handle hWnd, const char* szFontName, int nImgBGSelect, ScreenResultCB pfnResult) {
  DL_Trace("UICreateScreen()_[hWnd:%d, nImgBGSelect:%d] \n", static_cast<int>(hWnd), nImgBGSelect);
  if (!pfnResult) {
    DL_ErrTrace(kSource, __LINE__, "UICreateScreen()_[pfnResult == NULL] \n");
    return -1;
  }
  return createScreen(hWnd, szFontName, nImgBGSelect, pfnResult);
}
#endif

// Draws the whole screen and flushes it. At 0 per cent the labels and digits are skipped, so the
// background shows there. A failed step returns before the flush, so nothing new reaches the
// display.
int UIDrawScreen(HSCREEN hScreen, int nPercent, const char* pTitle) {
  DL_Trace("UIDrawScreen()_[hScreen:%p, nPercent:%d] \n", reinterpret_cast<void*>(hScreen), nPercent);
  ScrInfo* s = info(hScreen);
  if (!s || nPercent < 0) return -1;
  dlui::Canvas c(s->hWnd);
  if (!c.ok()) {
    DL_ErrTrace(kSource, __LINE__, "UIDrawScreen():TGC_CreateGC()_[gc == NULL] \n");
    return -1;
  }
  TFB* fb = c.fb();
  TGC* gc = c.gc();
  int r = draw(fb, gc, s->hImgBG, 0, 0, "hImgBG");
  if (r > 0 && nPercent > 0) {
    r = drawLabels(s, fb, gc);
    if (r > 0) r = drawDigits(s, fb, gc, nPercent);
  }
  if (r > 0) r = drawCenterText(s, fb, gc, pTitle, nPercent);
  if (r > 0) r = drawArrow(s, fb, gc, nPercent / 5);
  if (r > 0) r = drawButton(s, fb, gc, false);
  if (r < 0) return r;
  porting_HideSipButton();
  flushAll(s);
  return 1;
}

#ifndef DLUI_SELFRENEW
// Redraws only what changes. For example, from 35 to 37 per cent the frame stays 7, so only the
// digits are redrawn. At 40 the frame becomes 8, so the labels and the arrow are redrawn too.
// Below 5 or above 95 per cent the whole screen is redrawn.
int _IDrawProgressScreen(HSCREEN hScreen, int nPercent, const char* pTitle) {
  ScrInfo* s = info(hScreen);
  if (!s || nPercent < 0) return -1;
  dlui::Canvas c(s->hWnd);
  if (!c.ok()) {
    DL_ErrTrace(kSource, __LINE__, "_IDrawProgressScreen():TGC_CreateGC()_[gc == NULL] \n");
    return -1;
  }
  TFB* fb = c.fb();
  TGC* gc = c.gc();
  int frame = nPercent / 5;
  // The first step past 0 per cent may come at any percentage: the screen
  // still shows the 0 per cent text until the title line is drawn once.
  bool full = nPercent < 5 || nPercent > 95 || (nPercent > 0 && !s->bTitleShown);
  bool moved = full || frame != s->nLastArrow;
  int r = full ? draw(fb, gc, s->hImgBG, 0, 0, "hImgBG") : 1;
  if (r > 0 && moved) r = drawLabels(s, fb, gc);
  if (r > 0 && nPercent > 0) r = drawDigits(s, fb, gc, nPercent);
  if (r > 0 && full) r = drawCenterText(s, fb, gc, pTitle, nPercent);
  if (r > 0 && moved) {
    s->nLastArrow = frame;
    r = drawArrow(s, fb, gc, frame);
  }
  if (r > 0 && full) r = drawButton(s, fb, gc, false);
  if (r < 0) return r;
  porting_HideSipButton();
  // During a ringing or talking call, g_dlui.bCovered is set and the window's indicator is shown;
  // otherwise both are cleared. This is checked on every update.
  int state = TTAPI_GetPhoneState();
  if (state == TTAPI_STATE_RINGING || state == TTAPI_STATE_TALKING) {
    g_dlui.bCovered = 1;
    TWIN_ShowIndicator(s->hWnd, 1);
  } else {
    g_dlui.bCovered = 0;
    TWIN_ShowIndicator(s->hWnd, 0);
  }
  flushAll(s);
  return 1;
}

// A pen-down inside the stored button rectangle (edges inclusive) draws the button selected and
// sets bProcessing. It also arms a kTimerMs timer whose callback reports through pfnResult.
// Touches outside the button, or during a pending press, return 1.
int UISendEventScreen(HSCREEN hScreen, int nPosX, int nPosY) {
  ScrInfo* s = info(hScreen);
  if (!s) return -1;
  if (s->bProcessing) {
    DL_Trace("UISendEventScreen()_[Processing Event, Now] \n");
    return 1;
  }
  if (nPosX < s->nBtnX || nPosX > s->nBtnX + s->nBtnW || nPosY < s->nBtnY || nPosY > s->nBtnY + s->nBtnH) return 1;
  s->bProcessing = 1;
  // bProcessing is rolled back on each failure, so a failed press does not lock the screen.
  if (_refreshButton(hScreen, 1, 1) < 0) {
    s->bProcessing = 0;
    return -1;
  }
  s->hTimer = TTM_SetTimer(kTimerMs, 1, NotiScreenCB, hScreen);
  if (!s->hTimer) {
    DL_ErrTrace(kSource, __LINE__, "UISendEventScreen():TTM_SetTimer()_[pTimer == NULL] \n");
    s->bProcessing = 0;
    return -1;
  }
  porting_Vibrator();
  return 1;
}
#endif

// Draws the button selected when bIsSelect is 1, otherwise normal. With bRefresh 1 only the
// button's rectangle is flushed; other values leave the flush to the caller.
int _refreshButton(HSCREEN hScreen, int bIsSelect, int bRefresh) {
  ScrInfo* s = info(hScreen);
  if (!s) return -1;
  dlui::Canvas c(s->hWnd);
  if (!c.ok()) {
    DL_ErrTrace(kSource, __LINE__, "_refreshButton():TGC_CreateGC()_[gc == NULL] \n");
    return -1;
  }
  // At the place the screen draws it.
  if (drawButton(s, c.fb(), c.gc(), bIsSelect == 1) < 0) return -1;
  if (bRefresh == 1) TWIN_Flush(s->hWnd, s->nBtnX, s->nBtnY, s->nBtnW, s->nBtnH);
  return 1;
}

// Cancels a pending press timer before freeing. The window's pixels are left as they are.
void UIDestroyScreen(HSCREEN hScreen) {
  ScrInfo* s = info(hScreen);
  if (!s) return;
  // A pending tick would otherwise reach a freed record.
  if (s->hTimer) TTM_CancelTimer(s->hTimer);
  freeScreen(s);
}

}  // extern "C"
