// Drawing a picture into a device context: the source area goes through a
// 32-bit DIB section, copied (stretched to the nearest pixel) or, for pictures
// with alpha, blended over the destination.
#include <algorithm>

#include "picture.h"
#include "windows.h"

namespace hs {
namespace ole {
namespace {

// Hundredths of a millimetre at 96 dpi to the nearest whole pixel: the
// rounding gives back the pixel a caller converted from, truncating or not.
LONG pixelOf(LONG hundredths) {
  int64_t v = static_cast<int64_t>(hundredths) * 96;
  return static_cast<LONG>(v >= 0 ? (v + 1270) / 2540 : -((-v + 1270) / 2540));
}

}  // namespace

HRESULT drawPixels(const Pixels& pixels, HDC hdc, const RECT* dstRect, const RECT* srcRect) {
  if (!hdc || !dstRect) return E_INVALIDARG;
  LONG dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  if (dw <= 0 || dh <= 0) return E_INVALIDARG;
  RECT src{0, 0, static_cast<LONG>(pixels.width), static_cast<LONG>(pixels.height)};
  if (srcRect) {
    src.left = std::max<LONG>(0, pixelOf(srcRect->left));
    src.top = std::max<LONG>(0, pixelOf(srcRect->top));
    src.right = std::min<LONG>(static_cast<LONG>(pixels.width), pixelOf(srcRect->right));
    src.bottom = std::min<LONG>(static_cast<LONG>(pixels.height), pixelOf(srcRect->bottom));
    if (src.left >= src.right || src.top >= src.bottom) return E_INVALIDARG;
  }
  UINT sw = static_cast<UINT>(src.right - src.left), sh = static_cast<UINT>(src.bottom - src.top);
  bool blend = hasAlpha(pixels.format);

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = static_cast<LONG>(sw);
  bi.bmiHeader.biHeight = -static_cast<LONG>(sh);  // rows from the top
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) return E_OUTOFMEMORY;
  auto* rows = static_cast<uint8_t*>(bits);
  size_t offset = static_cast<size_t>(src.left) * bytesPerPixel(pixels.format);
  for (UINT y = 0; y < sh; ++y) {
    uint8_t* row = rows + static_cast<size_t>(y) * sw * 4;
    convertRow(pixels.row(static_cast<UINT>(src.top) + y) + offset, pixels.format, row, PixelFormat32bppARGB, sw);
    if (blend)  // blending takes colours premultiplied by their alpha
      for (UINT x = 0; x < sw; ++x)
        for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<uint8_t>(row[4 * x + c] * row[4 * x + 3] / 255);
  }

  HRESULT hr = E_FAIL;
  HDC memory = CreateCompatibleDC(hdc);
  if (memory) {
    HGDIOBJ old = SelectObject(memory, dib);
    BOOL ok;
    if (blend) {
      BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      ok = AlphaBlend(hdc, dstRect->left, dstRect->top, dw, dh, memory, 0, 0, static_cast<int>(sw), static_cast<int>(sh), bf);
    } else {
      ok = StretchBlt(hdc, dstRect->left, dstRect->top, dw, dh, memory, 0, 0, static_cast<int>(sw), static_cast<int>(sh),
                      SRCCOPY);
    }
    hr = ok ? S_OK : E_FAIL;
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  DeleteObject(dib);
  return hr;
}

}  // namespace ole
}  // namespace hs
