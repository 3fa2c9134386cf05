// Test helper: a DIB section selected into a memory device context, with
// its raw pixels read by the tests' own arithmetic.
#pragma once
#include <cstdint>
#include <cstring>

#include "windows.h"

struct Dib {
  // Top-down unless `bottomUp`; 16-bit RGB565 or 32-bit with bit-field masks.
  Dib(int w, int h, int bpp, bool bottomUp = false) : width(w), height(h), depth(bpp), bottomUp(bottomUp) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = bottomUp ? h : -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bi.bmiHeader.biCompression = BI_BITFIELDS;
    DWORD masks[3] = {bpp == 16 ? 0xF800u : 0xFF0000u, bpp == 16 ? 0x07E0u : 0xFF00u, bpp == 16 ? 0x001Fu : 0xFFu};
    std::memcpy(bi.bmiColors, masks, sizeof masks);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  // Rows are padded to four bytes.
  int stride() const { return (width * depth + 31) / 32 * 4; }
  uint32_t raw(int x, int y) const {
    const uint8_t* row = static_cast<const uint8_t*>(bits) + (bottomUp ? height - 1 - y : y) * stride();
    if (depth == 16) {
      uint16_t v;
      std::memcpy(&v, row + x * 2, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
  }
  // The raw pixel of a colour in this bitmap's format.
  uint32_t pixel(COLORREF c) const {
    if (depth == 16) return (GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3;
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  void fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }

  int width, height, depth;
  bool bottomUp;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
};
