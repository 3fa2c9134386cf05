// Copies between device contexts: plain, stretched (nearest pixel), with a
// transparent colour and with alpha blending. Only destination pixels inside
// the destination's clip are visited, and only source pixels the source has
// are read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi.h"
#include "internal.h"

namespace hs {
namespace gdi {
namespace {

enum class Mode { Copy, Key, Blend };

struct Op {
  Mode mode = Mode::Copy;
  uint32_t key = 0;  // Key: the source pixel that is left out
  BLENDFUNCTION blend{};
};

// A negative size runs from x back to x + w + 1: the span turned round so
// that it starts at its lowest pixel; true when it was turned.
bool normalize(int64_t& x, int64_t& w) {
  if (w >= 0) return false;
  x += w + 1;
  w = -w;
  return true;
}

// Which source pixel the destination pixel i of n takes, for m source pixels.
int64_t sample(int64_t i, int64_t n, int64_t m) {
  if (n == m) return i;
  return static_cast<int64_t>((static_cast<__int128>(2 * i + 1) * m) / (2 * static_cast<__int128>(n)));
}

uint32_t mixed(const Surface& src, uint32_t sp, const Surface& dst, uint32_t dp, const BLENDFUNCTION& bf) {
  COLORREF s = src.colorOf(sp), d = dst.colorOf(dp);
  int sca = bf.SourceConstantAlpha;
  DWORD out = 0;
  if (bf.AlphaFormat & AC_SRC_ALPHA) {
    // Premultiplied source: its own alpha, scaled by the constant.
    int sa = static_cast<int>((sp >> 24) & 0xFF) * sca / 255;
    for (int shift = 0; shift <= 16; shift += 8) {
      int c = static_cast<int>((s >> shift) & 0xFF) * sca / 255 + static_cast<int>((d >> shift) & 0xFF) * (255 - sa) / 255;
      out |= static_cast<DWORD>(std::min(c, 255)) << shift;
    }
  } else {
    for (int shift = 0; shift <= 16; shift += 8) {
      int c = (static_cast<int>((s >> shift) & 0xFF) * sca + static_cast<int>((d >> shift) & 0xFF) * (255 - sca)) / 255;
      out |= static_cast<DWORD>(c) << shift;
    }
  }
  return dst.pixelOf(out);
}

// A copy of the source's pixels inside `area`, for a copy within one surface.
struct Snapshot {
  std::vector<uint8_t> bytes;
  Target view;
};

void snapshot(const Target& src, const Box& area, Snapshot& out) {
  int bytesPerPixel = src.surface.format.bpp / 8;
  int64_t w = area.r - area.l, h = area.b - area.t, stride = w * bytesPerPixel;
  out.bytes.resize(static_cast<size_t>(stride * h));
  for (int64_t y = 0; y < h; ++y)
    std::memcpy(out.bytes.data() + y * stride, src.surface.row(area.t + y) + area.l * bytesPerPixel,
                static_cast<size_t>(stride));
  out.view = Target{};
  out.view.surface.bits = out.bytes.data();
  out.view.surface.width = static_cast<int32_t>(w);
  out.view.surface.height = static_cast<int32_t>(h);
  out.view.surface.stride = stride;
  out.view.surface.format = src.surface.format;
  out.view.clip = out.view.surface.bounds();
}

void blit(const Target& dst, int64_t dx, int64_t dy, int64_t dw, int64_t dh, const Target& source, int64_t sx,
          int64_t sy, int64_t sw, int64_t sh, const Op& op) {
  bool flipX = normalize(dx, dw) != normalize(sx, sw);
  bool flipY = normalize(dy, dh) != normalize(sy, sh);
  if (!dw || !dh || !sw || !sh) return;
  Box area = Box{dx, dy, dx + dw, dy + dh}.intersect(dst.clip);
  Box readable = Box{sx, sy, sx + sw, sy + sh}.intersect(source.clip);
  if (area.empty() || readable.empty()) return;
  const Target* src = &source;
  Snapshot copy;
  if (source.surface.bits == dst.surface.bits) {
    snapshot(source, readable, copy);
    sx -= readable.l;
    sy -= readable.t;
    readable = copy.view.clip;
    src = &copy.view;
  }
  const Surface& s = src->surface;
  const Surface& d = dst.surface;
  bool sameFormat = s.format == d.format;
  int bytesPerPixel = d.format.bpp / 8;
  for (int64_t y = area.t; y < area.b; ++y) {
    int64_t i = y - dy;
    int64_t srcY = sy + sample(flipY ? dh - 1 - i : i, dh, sh);
    if (srcY < readable.t || srcY >= readable.b) continue;
    if (op.mode == Mode::Copy && sameFormat && !flipX && dw == sw) {
      int64_t from = std::max(area.l, readable.l - sx + dx), to = std::min(area.r, readable.r - sx + dx);
      if (from < to)
        std::memcpy(d.row(y) + from * bytesPerPixel, s.row(srcY) + (from - dx + sx) * bytesPerPixel,
                    static_cast<size_t>((to - from) * bytesPerPixel));
      continue;
    }
    for (int64_t x = area.l; x < area.r; ++x) {
      int64_t j = x - dx;
      int64_t srcX = sx + sample(flipX ? dw - 1 - j : j, dw, sw);
      if (srcX < readable.l || srcX >= readable.r) continue;
      uint32_t p = s.get(srcX, srcY);
      if (op.mode == Mode::Key && p == op.key) continue;
      if (op.mode == Mode::Blend)
        d.put(x, y, mixed(s, p, d, d.get(x, y), op.blend));
      else
        d.put(x, y, sameFormat ? p : d.pixelOf(s.colorOf(p)));
    }
  }
}

// True when the source has every pixel of the rectangle.
bool inside(const Target& src, int64_t x, int64_t y, int64_t w, int64_t h) {
  return x >= src.clip.l && y >= src.clip.t && x + w <= src.clip.r && y + h <= src.clip.b;
}

// Copies from a resolved source onto a device context (its own coordinates).
BOOL copyTo(HDC dst, int x, int y, int width, int height, const Target& s, int srcX, int srcY, int srcWidth,
            int srcHeight, const Op& op) {
  Target d;
  if (!target(dcOf(dst), d)) return TRUE;
  int64_t fromX = int64_t{srcX} + s.ox, fromY = int64_t{srcY} + s.oy;
  const Target* from = &s;
  Snapshot copy;
  if (!d.pieces.empty() && s.surface.bits == d.surface.bits) {
    // A copy within the screen onto several rectangles reads the pixels as they were before the first.
    int64_t sx = fromX, sw = srcWidth, sy = fromY, sh = srcHeight;
    normalize(sx, sw);
    normalize(sy, sh);
    Box readable = Box{sx, sy, sx + sw, sy + sh}.intersect(s.clip);
    if (readable.empty()) return TRUE;
    snapshot(s, readable, copy);
    fromX -= readable.l;
    fromY -= readable.t;
    from = &copy.view;
  }
  eachPiece(d, [&] { blit(d, x + d.ox, y + d.oy, width, height, *from, fromX, fromY, srcWidth, srcHeight, op); });
  drewOn(d);
  return TRUE;
}

}  // namespace
}  // namespace gdi
}  // namespace hs

using namespace hs::gdi;

extern "C" {

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  Guard g(lock());
  Dc* dc = dcOf(dst);
  if (!dc) return FALSE;
  if (rop == BLACKNESS || rop == WHITENESS) {
    Target t;
    if (!target(dc, t)) return TRUE;
    int64_t x0 = x, w = width, y0 = y, h = height;
    normalize(x0, w);
    normalize(y0, h);
    eachPiece(t, [&] {
      t.surface.fill(t.clip, t.toSurface(Box{x0, y0, x0 + w, y0 + h}),
                     t.surface.pixelOf(rop == WHITENESS ? RGB(255, 255, 255) : 0));
    });
    drewOn(t);
    return TRUE;
  }
  Target s;
  if (rop != SRCCOPY || !sourceOf(src, s)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return copyTo(dst, x, y, width, height, s, srcX, srcY, srcWidth, srcHeight, Op{});
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
  Guard g(lock());
  Target s;
  if (!dcOf(dst) || !sourceOf(src, s) || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 ||
      srcWidth < 0 || srcHeight < 0 || ((blend.AlphaFormat & AC_SRC_ALPHA) && s.surface.format.bpp != 32) ||
      !inside(s, srcX + s.ox, srcY + s.oy, srcWidth, srcHeight)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Op op;
  op.mode = Mode::Blend;
  op.blend = blend;
  return copyTo(dst, x, y, width, height, s, srcX, srcY, srcWidth, srcHeight, op);
}

BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int srcX, int srcY, int srcWidth,
                      int srcHeight, COLORREF transparent) {
  Guard g(lock());
  Target s;
  if (!dcOf(dst) || !sourceOf(src, s) || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Op op;
  op.mode = Mode::Key;
  op.key = s.surface.pixelOf(transparent);
  return copyTo(dst, x, y, width, height, s, srcX, srcY, srcWidth, srcHeight, op);
}

}  // extern "C"
