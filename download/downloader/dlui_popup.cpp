// The downloader's message popup, drawn with the platform's graphics.
#include "dlui_popup.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "dl_trace.h"
#include "dlui_draw.h"
#include "dlui_pictures.h"
#include "varn_font.h"
#include "varn_graphics.h"

namespace {

// Tag passed to DL_ErrTrace so that this file's error traces can be told apart from those of other
// files.
constexpr const char* kSource = "..\\..\\source\\DLUI_Popup";
constexpr int kTextFontSize = 28;
constexpr int kButtonFontSize = 32;
constexpr int kTextColour = 0x0000;
constexpr int kLabelColour = 0xFFFF;
// Height of the top background picture; the middle slices start this far below nPosY.
constexpr int kBgTopHeight = 130;
// A popup with buttons gets 23 more middle slices than one without, to leave room for the button
// row at kButtonTop.
constexpr int kMiddleSlicesWithButtons = 73;
constexpr int kMiddleSlicesWithout = 50;
constexpr int kButtonTop = 191;
// Count of middle slices in a lone button. With one-pixel slices and 12-pixel caps, the button is
// 2*12+316 = 340 pixels wide.
constexpr int kOneButtonMiddles = 316;
constexpr int kTwoButtonMiddles = 114;
constexpr int kTwoButtonFirstLeft = 48;
constexpr int kTwoButtonGap = 20;
constexpr int kLineStep = 36;
// Indexed by nLineCount-1. With more lines, the first row starts higher, so the block stays
// roughly centred. For 3 lines the rows are 64, 100 and 136 below nPosY.
constexpr int kFirstLineRow[] = {102, 84, 64, 50};  // by line count 1 to 4
constexpr int kMaxLines = 4;
// Delay between showing a pressed button and reporting the choice through pfnResult.
constexpr int kTimerMs = 100;

// Creation returns 0 or a negative value on failure, so any handle below 1 is treated as no popup.
PopupInfo* info(HPOPUP h) { return h >= 1 ? reinterpret_cast<PopupInfo*>(h) : nullptr; }

using dlui::drawWhole;
using dlui::usable;

// Stacks the top picture, a run of middle slices and the bottom picture at nPosX. With buttons and
// a 1-pixel middle slice, the bottom picture starts at nPosY+130+73. Returns -1 without drawing
// when any of the three pictures is unusable.
int drawBackground(PopupInfo* p, TFB* fb, TGC* gc) {
  PopupRes* r = p->hPopupRes;
  if (!usable(r->hImgPopupBgT) || !usable(r->hImgPopupBgM) || !usable(r->hImgPopupBgB)) {
    DL_ErrTrace(kSource, __LINE__, "_drawPopupBG()_[image] \n");
    return -1;
  }
  int y = p->nPosY;
  drawWhole(fb, r->hImgPopupBgT, p->nPosX, y, gc);
  y += kBgTopHeight;
  int slices = p->EBtnType != DLUI_BTN_NONE ? kMiddleSlicesWithButtons : kMiddleSlicesWithout;
  int step = TIMG_GetHeight(r->hImgPopupBgM);
  for (int i = 0; i < slices; ++i, y += step) drawWhole(fb, r->hImgPopupBgM, p->nPosX, y, gc);
  drawWhole(fb, r->hImgPopupBgB, p->nPosX, y, gc);
  return 1;
}

// A button of a left cap, `middles` one-pixel slices and a right cap, with its
// label from labelLeft (absolute); the rectangle drawn goes into rect.
int drawButton(PopupInfo* p, TFB* fb, TGC* gc, bool selected, int left, int middles, const char* label,
               int labelLeft, int rect[4]) {
  // Each cap and middle picture is picked by `selected`. A pressed or focused button is drawn from
  // the sel pictures, any other from the nor pictures.
  PopupRes* r = p->hPopupRes;
  TIMG* capL = selected ? r->hImgSelBtnL : r->hImgNorBtnL;
  TIMG* mid = selected ? r->hImgSelBtnM : r->hImgNorBtnM;
  TIMG* capR = selected ? r->hImgSelBtnR : r->hImgNorBtnR;
  if (!usable(capL) || !usable(mid) || !usable(capR)) {
    DL_ErrTrace(kSource, __LINE__, "_drawButton()_[image] \n");
    return -1;
  }
  int x = p->nPosX + left;
  int y = p->nPosY + kButtonTop;
  drawWhole(fb, capL, x, y, gc);
  x += TIMG_GetWidth(capL);
  for (int i = 0; i < middles; ++i, x += TIMG_GetWidth(mid)) drawWhole(fb, mid, x, y, gc);
  drawWhole(fb, capR, x, y, gc);
  x += TIMG_GetWidth(capR);
  int capHeight = TIMG_GetHeight(capL);
  // The stored rectangle is relative to the popup (x from left, y from kButtonTop). hits() adds
  // nPosX/nPosY back. rect[2] is the right edge after the right cap.
  rect[0] = left;
  rect[1] = kButtonTop;
  rect[2] = x - p->nPosX;
  rect[3] = kButtonTop + capHeight;
  // The label is drawn vertically centred on the cap height, using the button font size as the
  // text height.
  if (label) TGRP_DrawString(fb, labelLeft, y + (capHeight - kButtonFontSize) / 2, label, -1, gc);
  return 1;
}

// A null label has width 0, which drawButtons rejects as an error.
int labelWidth(TFONT* font, const char* label) {
  return label ? TFONT_GetStringWidth(font, label, -1) : 0;
}

// `focus` is 1 or 2 for the button drawn selected; any other value draws both normal. Every return
// is 1 or -1. DLUI_BTN_NONE draws nothing and succeeds.
int drawButtons(PopupInfo* p, TFB* fb, TGC* gc, TFONT* font, int focus) {
  const char* first = p->nBtnCount > 0 ? p->ppszBtnText[0] : nullptr;
  const char* second = p->nBtnCount > 1 ? p->ppszBtnText[1] : nullptr;
  TGC_SetForeGroundColor(gc, kLabelColour);
  TGC_SetFont(gc, font);
  switch (p->EBtnType) {
    case DLUI_BTN_NONE:
      return 1;
    case DLUI_BTN_ONE: {
      int width = labelWidth(font, first);
      if (width <= 0) {
        DL_ErrTrace(kSource, __LINE__, "_drawPopupBtn()_[nWidth:%d] \n", width);
        return -1;
      }
      int capWidth = TIMG_GetWidth(p->hPopupRes->hImgNorBtnL);
      // Centres the button body across the popup width. With nWidth 480 and 12-pixel caps:
      // (480-340)/2 = 70.
      int left = (p->nWidth - (2 * capWidth + kOneButtonMiddles)) / 2;
      return drawButton(p, fb, gc, focus == 1, left, kOneButtonMiddles, first, (p->nWidth - width) / 2, p->btn1);
    }
    case DLUI_BTN_TWO: {
      int w1 = labelWidth(font, first);
      int w2 = labelWidth(font, second);
      if (w1 <= 0 || w2 <= 0) {
        DL_ErrTrace(kSource, __LINE__, "_drawPopupBtn()_[nWidth:%d,%d] \n", w1, w2);
        return -1;
      }
      // Both buttons share one width. With 12-pixel caps: 24+114 = 138, so the second button
      // starts at 48+138+20 = 206. Each label is centred in its own button.
      int buttonWidth = 2 * TIMG_GetWidth(p->hPopupRes->hImgNorBtnL) + kTwoButtonMiddles;
      int left2 = kTwoButtonFirstLeft + buttonWidth + kTwoButtonGap;
      // The second button is drawn only when the first one succeeds.
      if (drawButton(p, fb, gc, focus == 1, kTwoButtonFirstLeft, kTwoButtonMiddles, first,
                     p->nPosX + kTwoButtonFirstLeft + (buttonWidth - w1) / 2, p->btn1) < 0)
        return -1;
      return drawButton(p, fb, gc, focus == 2, left2, kTwoButtonMiddles, second,
                        p->nPosX + left2 + (buttonWidth - w2) / 2, p->btn2);
    }
    default:
      DL_ErrTrace(kSource, __LINE__, "_drawPopupBtn()_[EBtnType:%d] \n", p->EBtnType);
      return -1;
  }
}

int drawText(PopupInfo* p, TFB* fb, TGC* gc, TFONT* font) {
  // Only one to four lines fit, because kFirstLineRow has four entries.
  if (p->nLineCount < 1 || p->nLineCount > kMaxLines) {
    DL_ErrTrace(kSource, __LINE__, "_drawText()_[nLineCount:%d] \n", p->nLineCount);
    return -1;
  }
  TGC_SetForeGroundColor(gc, kTextColour);
  TGC_SetFont(gc, font);
  int row = kFirstLineRow[p->nLineCount - 1];
  // A null line is skipped, but its row is still advanced, so the lines after it keep their
  // places.
  for (int i = 0; i < p->nLineCount; ++i, row += kLineStep) {
    const char* line = p->ppszText[i];
    if (!line) continue;
    int width = TFONT_GetStringWidth(font, line, -1);
    if (width <= 0) {
      DL_ErrTrace(kSource, __LINE__, "_drawText()_[nWidth:%d] \n", width);
      return -1;
    }
    TGRP_DrawString(fb, (p->nWidth - width) / 2, p->nPosY + row, line, -1, gc);
  }
  return 1;
}

void flushAll(PopupInfo* p) { TWIN_Flush(p->hWnd, 0, 0, p->nWidth, p->nHeight); }

// Draws background, then buttons, then text, stopping at the first failure. The GC and fonts are
// released and the whole window is flushed on every path after the GC exists, even when a step
// failed.
int drawAll(PopupInfo* p) {
  TFB* fb = TWIN_GetFrameBuffer(p->hWnd);
  if (!fb) {
    DL_ErrTrace(kSource, __LINE__, "UIDrawPopup():TWIN_GetFrameBuffer()_[hFB == NULL] \n");
    return -1;
  }
  TGC* gc = TGC_CreateGC(p->hWnd);
  if (!gc) {
    DL_ErrTrace(kSource, __LINE__, "UIDrawPopup():TGC_CreateGC()_[hGC == NULL] \n");
    return -1;
  }
  TFONT* textFont = TFONT_GetFont(p->szFontName, kTextFontSize, 0, p->hWnd);
  TFONT* buttonFont = TFONT_GetFont(p->szFontName, kButtonFontSize, 0, p->hWnd);
  int result = 1;
  if (!textFont || !buttonFont) {
    DL_ErrTrace(kSource, __LINE__, "UIDrawPopup():TFONT_GetFont()_[hFont == NULL] \n");
    result = -1;
  }
  // Text is drawn after the buttons but lies above them, so the order is not about overlap.
  if (result > 0) result = drawBackground(p, fb, gc);
  if (result > 0) result = drawButtons(p, fb, gc, buttonFont, p->nFocus);
  if (result > 0) result = drawText(p, fb, gc, textFont);
  TGC_DestroyGC(gc);
  if (textFont) TFONT_ReleaseFont(textFont);
  if (buttonFont) TFONT_ReleaseFont(buttonFont);
  flushAll(p);
  if (result > 0) DL_Trace("UIDrawPopup()_[End] \n");
  return result;
}

// Redraws only the two buttons with the given focus (1 or 2) and flushes. It is used for key
// navigation and for the pressed look on touch.
int drawSelection(PopupInfo* p, int focus) {
  TFB* fb = TWIN_GetFrameBuffer(p->hWnd);
  TGC* gc = fb ? TGC_CreateGC(p->hWnd) : nullptr;
  if (!gc) {
    DL_ErrTrace(kSource, __LINE__, "_drawPopupBtnSelect()_[hGC == NULL] \n");
    return -1;
  }
  TFONT* font = TFONT_GetFont(p->szFontName, kButtonFontSize, 0, p->hWnd);
  int result = font ? drawButtons(p, fb, gc, font, focus) : -1;
  if (font) TFONT_ReleaseFont(font);
  TGC_DestroyGC(gc);
  flushAll(p);
  return result;
}

// Timer callback armed by touch(); `user` is the popup handle. It clears hTimer and bProcessing
// first, so the popup accepts events again and UIDestroyPopup will not cancel a finished timer.
void NotiPopupCB(THandle timer, intptr_t user) {
  PopupInfo* p = info(user);
  if (!timer || !p) {
    DL_ErrTrace(kSource, __LINE__, "NotiPopupCB()_[pTimer or hPopup == NULL] \n");
    return;
  }
  p->hTimer = 0;
  p->bProcessing = 0;
  // The callback may destroy the popup: nothing of it is touched afterwards.
  if (p->pfnResult) p->pfnResult(user, p->nSelIndex);
}

// Edges are inclusive, and the rectangle is shifted by the popup position into window coordinates.
bool hits(const PopupInfo* p, const int rect[4], int x, int y) {
  return p->nPosX + rect[0] <= x && x <= p->nPosX + rect[2] && p->nPosY + rect[1] <= y && y <= p->nPosY + rect[3];
}

// A touch outside both buttons is ignored and returns 1. A hit draws that button pressed and sets
// bProcessing. The choice is then reported from NotiPopupCB after kTimerMs, and UISendEventPopup
// drops events until then.
int touch(HPOPUP h, PopupInfo* p, int x, int y) {
  if (p->EBtnType == DLUI_BTN_NONE) return 1;
  if (p->EBtnType != DLUI_BTN_ONE && p->EBtnType != DLUI_BTN_TWO) return -1;
  int index;
  if (hits(p, p->btn1, x, y))
    index = 0;
  else if (p->EBtnType == DLUI_BTN_TWO && hits(p, p->btn2, x, y))
    index = 1;
  else
    return 1;
  p->bProcessing = 1;
  p->nSelIndex = index;
  // bProcessing is rolled back on each failure, so a failed press does not lock the popup.
  if (drawSelection(p, index + 1) < 0) {
    p->bProcessing = 0;
    return -1;
  }
  p->hTimer = TTM_SetTimer(kTimerMs, 1, NotiPopupCB, h);
  if (!p->hTimer) {
    DL_ErrTrace(kSource, __LINE__, "UISendEventPopup()_[pTimer == NULL] \n");
    p->bProcessing = 0;
    return -1;
  }
  porting_Vibrator();
  return 1;
}

// With one button, SELECT reports index 0 at once, with no pressed drawing and no timer. With two,
// LEFT/RIGHT move the focus only when it would change, and SELECT reports the focused index. Other
// keys return 1.
int key(HPOPUP h, PopupInfo* p, int code) {
  if (p->EBtnType == DLUI_BTN_ONE) {
    if (code == DLUI_KEY_SELECT) {
      p->nSelIndex = 0;
      if (p->pfnResult) p->pfnResult(h, 0);
    }
    return 1;
  }
  if (p->EBtnType != DLUI_BTN_TWO) return 1;
  if (code == DLUI_KEY_LEFT && p->nSelIndex == 1) {
    p->nSelIndex = 0;
    return drawSelection(p, 1);
  }
  if (code == DLUI_KEY_RIGHT && p->nSelIndex == 0) {
    p->nSelIndex = 1;
    return drawSelection(p, 2);
  }
  if (code == DLUI_KEY_SELECT && p->pfnResult) p->pfnResult(h, p->nSelIndex);
  return 1;
}

// Releases the saved screen copy and the texts, but does not restore the screen. UIDestroyPopup
// restores it before calling this.
void freePopup(PopupInfo* p) {
  if (p->hOrgFrame) TFB_DestroyOffScreenFrameBuffer(p->hOrgFrame);
  dlui::freeTexts(p->ppszBtnText, p->nBtnCount);
  dlui::freeTexts(p->ppszText, p->nLineCount);
  std::free(p);
}

}  // namespace

extern "C" {

// Stub: no vibration; it always reports 1.
int porting_Vibrator(void) { return 1; }
int porting_IsTouchScreen(void) { return 1; }

PopupRes* UICreateResPopup(void) {
  // Zero-filled, so any slot not yet decoded is null, and UIDestroyResPopup can free a partly
  // filled record.
  PopupRes* res = static_cast<PopupRes*>(std::calloc(1, sizeof(PopupRes)));
  if (!res) return nullptr;
  const DLPicture pictures[] = {
      DL_PICTURE(popup_bg_t), DL_PICTURE(popup_bg_m), DL_PICTURE(popup_bg_b),
      DL_PICTURE(btn_sel_l),  DL_PICTURE(btn_sel_m),  DL_PICTURE(btn_sel_r),
      DL_PICTURE(btn_nor_l),  DL_PICTURE(btn_nor_m),  DL_PICTURE(btn_nor_r),
  };
  // Paired by index with `pictures`; the two lists must stay in the same order.
  TIMG** slots[] = {&res->hImgPopupBgT, &res->hImgPopupBgM, &res->hImgPopupBgB,
                    &res->hImgSelBtnL,  &res->hImgSelBtnM,  &res->hImgSelBtnR,
                    &res->hImgNorBtnL,  &res->hImgNorBtnM,  &res->hImgNorBtnR};
  for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) {
    *slots[i] = TIMG_CreateImageFromBuffer(pictures[i].data, static_cast<int>(pictures[i].size));
    if (!*slots[i]) {
      DL_ErrTrace(kSource, __LINE__, "UICreateResPopup()_[TIMG_CreateImageFromBuffer:%d] \n", static_cast<int>(i));
      UIDestroyResPopup(res);
      return nullptr;
    }
  }
  return res;
}

void UIDestroyResPopup(PopupRes* res) {
  if (!res) return;
  TIMG* images[] = {res->hImgPopupBgT, res->hImgPopupBgM, res->hImgPopupBgB, res->hImgSelBtnL, res->hImgSelBtnM,
                    res->hImgSelBtnR,  res->hImgNorBtnL,  res->hImgNorBtnM,  res->hImgNorBtnR};
  for (TIMG* image : images)
    if (image) TIMG_DestroyImage(image);
  std::free(res);
}

HPOPUP UICreatePopup(PopupRes* hPopupRes, TWIN_Handle hWnd, const char* szFontName, int nBtnCount,
                     const char* const* ppszBtnText, PopupResultCB pfnResult) {
  // Argument errors return -1, while allocation failures below return 0.
  if (!hPopupRes || static_cast<int32_t>(hWnd) < 0 || nBtnCount < 0 || nBtnCount > 2 ||
      (nBtnCount > 0 && !ppszBtnText)) {
    DL_ErrTrace(kSource, __LINE__, "UICreatePopup()_[argument] \n");
    return -1;
  }
  PopupInfo* p = static_cast<PopupInfo*>(std::calloc(1, sizeof(PopupInfo)));
  if (!p) return 0;
  p->hWnd = hWnd;
  p->hPopupRes = hPopupRes;
  p->pfnResult = pfnResult;
  // At most 63 characters are copied; calloc already zeroed the last byte, which terminates the
  // name.
  if (szFontName) std::strncpy(p->szFontName, szFontName, sizeof p->szFontName - 1);
  if (nBtnCount > 0) {
    p->ppszBtnText = static_cast<char**>(std::calloc(static_cast<size_t>(nBtnCount), sizeof(char*)));
    if (!p->ppszBtnText) {
      freePopup(p);
      return 0;
    }
    p->nBtnCount = nBtnCount;
    for (int i = 0; i < nBtnCount; ++i) {
      // A null label is logged and left null; drawButtons later fails on it because its width is
      // 0.
      if (!ppszBtnText[i]) {
        DL_ErrTrace(kSource, __LINE__, "UICreatePopup()_ppszBtnText[%d] == NULL] \n", i);
        continue;
      }
      p->ppszBtnText[i] = dlui::copyText(ppszBtnText[i]);
      if (!p->ppszBtnText[i]) {
        freePopup(p);
        return 0;
      }
    }
  }
  // Copies the window's current contents for UIDestroyPopup to put back, and fills nWidth/nHeight
  // with the size used by all later flushes.
  p->hOrgFrame = dlui::saveScreen(hWnd, &p->nWidth, &p->nHeight);
  if (!p->hOrgFrame) {
    DL_ErrTrace(kSource, __LINE__, "UICreatePopup()_[display, hFB, hOrgFrame or hGC] \n");
    freePopup(p);
    return -1;
  }
  return reinterpret_cast<HPOPUP>(p);
}

// The new lines are copied in full before the old ones are freed, so a failed copy leaves the
// previous text in place. Bad arguments return -1 and allocation failure returns -17. In both
// cases nothing is drawn.
int UIDrawPopup(HPOPUP hPopup, int nPosX, int nPosY, int EBtnType, int nFocus, int nLineCount,
                const char* const* ppszText) {
  PopupInfo* p = info(hPopup);
  if (!p) {
    DL_ErrTrace(kSource, __LINE__, "UIDrawPopup()_[hPopup] \n");
    return -1;
  }
  int stored = 1;
  char** lines = nullptr;
  if (nLineCount < 0 || (nLineCount > 0 && !ppszText)) {
    DL_ErrTrace(kSource, __LINE__, "UIDrawPopup()_[nLineCount:%d] \n", nLineCount);
    stored = -1;
  } else if (nLineCount > 0) {
    lines = static_cast<char**>(std::calloc(static_cast<size_t>(nLineCount), sizeof(char*)));
    for (int i = 0; lines && i < nLineCount; ++i) {
      if (!ppszText[i]) {
        DL_ErrTrace(kSource, __LINE__, "UIDrawPopup()_[ppszText[%d] == NULL] \n", i);
        continue;
      }
      lines[i] = dlui::copyText(ppszText[i]);
      if (!lines[i]) {
        dlui::freeTexts(lines, nLineCount);
        lines = nullptr;
      }
    }
    if (!lines) stored = -17;
  }
  if (stored > 0) {
    dlui::freeTexts(p->ppszText, p->nLineCount);
    p->ppszText = lines;
    p->nLineCount = nLineCount;
  }
  if (stored < 0) {
    // Nothing is drawn, but the screen is still flushed.
    flushAll(p);
    return stored;
  }
  p->bIsSet = 1;
  p->nPosX = nPosX;
  p->nPosY = nPosY;
  p->EBtnType = EBtnType;
  p->nFocus = nFocus;
  // The focus value 2 selects index 1; any other value selects index 0.
  p->nSelIndex = nFocus == 2 ? 1 : 0;
  return drawAll(p);
}

int UIRedrawPopup(HPOPUP hPopup) {
  PopupInfo* p = info(hPopup);
  if (!p || !p->bIsSet) {
    DL_ErrTrace(kSource, __LINE__, "UIRedrawPopup()_[bIsSet == FALSE] \n");
    return -1;
  }
  return drawAll(p);
}

int UISendEventPopup(HPOPUP hPopup, int EEventType, int nParam1, int nParam2) {
  PopupInfo* p = info(hPopup);
  if (!p) return -1;
  // While a pressed button waits for its timer, every event is accepted and dropped.
  if (p->bProcessing) return 1;
  if (EEventType == DLUI_EVENT_TOUCH) return touch(hPopup, p, nParam1, nParam2);
  return key(hPopup, p, nParam1);
}

void UIDestroyPopup(HPOPUP hPopup, int bNoFlush) {
  PopupInfo* p = info(hPopup);
  if (!p) return;
  // A pending tick would otherwise reach a freed record.
  if (p->hTimer) TTM_CancelTimer(p->hTimer);
  dlui::restoreScreen(p->hWnd, p->hOrgFrame, p->nWidth, p->nHeight);
  // Window and size are copied out because freePopup releases the record they live in.
  TWIN_Handle window = p->hWnd;
  int width = p->nWidth, height = p->nHeight;
  freePopup(p);
  // bNoFlush lets the caller skip the flush, leaving the restored pixels in the frame buffer until
  // a later flush.
  if (!bNoFlush) TWIN_Flush(window, 0, 0, width, height);
}

}  // extern "C"
