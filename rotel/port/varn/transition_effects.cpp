// The thirty transition pictures and the bounce motion. Every kind writes only inside the destination: scaled
// lengths are at least 1 and at most the screen's, and a face or strip of length 0 draws nothing.
#include "transition_effects.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// g++ vectorises the cross-fade's run only when asked for this function; clang vectorises it at its usual levels.
#if defined(__GNUC__) && !defined(__clang__)
#define VARN_VECTORIZE __attribute__((optimize("tree-vectorize")))
#else
#define VARN_VECTORIZE
#endif

namespace {

typedef void (*KindFn)(uint16_t* d, const uint16_t* n, const uint16_t* o, int w, int h, int f, int F);

void copyAll(uint16_t* d, const uint16_t* s, int w, int h) {
  std::memcpy(d, s, static_cast<size_t>(w) * h * 2);
}

// Rows [from, from + count) of s into rows [to, to + count) of d.
void rows(uint16_t* d, int to, const uint16_t* s, int from, int count, int w) {
  if (count > 0) std::memcpy(d + static_cast<size_t>(to) * w, s + static_cast<size_t>(from) * w, static_cast<size_t>(count) * w * 2);
}

// Columns [from, from + count) of s into columns [to, to + count) of d, every row.
void cols(uint16_t* d, int to, const uint16_t* s, int from, int count, int w, int h) {
  if (count <= 0) return;
  for (int y = 0; y < h; ++y) std::memcpy(d + static_cast<size_t>(y) * w + to, s + static_cast<size_t>(y) * w + from, static_cast<size_t>(count) * 2);
}

// s scaled into k rows (full width) placed from row `to`.
void scaledRows(uint16_t* d, int to, int k, const uint16_t* s, int w, int h) {
  for (int i = 0; i < k; ++i) rows(d, to + i, s, i * h / k, 1, w);
}

// s scaled into k columns (full height) placed from column `to`.
void scaledCols(uint16_t* d, int to, int k, const uint16_t* s, int w, int h) {
  for (int y = 0; y < h; ++y) {
    uint16_t* row = d + static_cast<size_t>(y) * w + to;
    const uint16_t* src = s + static_cast<size_t>(y) * w;
    for (int i = 0; i < k; ++i) row[i] = src[i * w / k];
  }
}

// s scaled into k columns by n rows placed centred.
void scaledBox(uint16_t* d, int n, const uint16_t* s, int w, int h) {
  int k = w * n / h;
  if (n <= 0 || k <= 0) return;
  int x0 = (w - k) / 2, y0 = (h - n) / 2;
  for (int i = 0; i < n; ++i) {
    uint16_t* row = d + static_cast<size_t>(y0 + i) * w + x0;
    const uint16_t* src = s + static_cast<size_t>(i * h / n) * w;
    for (int j = 0; j < k; ++j) row[j] = src[j * w / k];
  }
}

// One face row: source row `src` scaled to length len, centred in destination row y.
void faceRow(uint16_t* d, int y, const uint16_t* s, int src, int len, int w) {
  if (len <= 0) return;
  len = std::min(len, w);
  uint16_t* row = d + static_cast<size_t>(y) * w + (w - len) / 2;
  const uint16_t* from = s + static_cast<size_t>(src) * w;
  for (int x = 0; x < len; ++x) row[x] = from[x * w / len];
}

// One face column: source column `src` scaled to height len, centred in destination column x.
void faceCol(uint16_t* d, int x, const uint16_t* s, int src, int len, int w, int h) {
  if (len <= 0) return;
  len = std::min(len, h);
  int y0 = (h - len) / 2;
  for (int y = 0; y < len; ++y) d[static_cast<size_t>(y0 + y) * w + x] = s[static_cast<size_t>(y * h / len) * w + src];
}

void black(uint16_t* d, int w, int h) { std::memset(d, 0, static_cast<size_t>(w) * h * 2); }

#define N_ (h * f / F)
#define M_ (w * f / F)
#define NP_ (h * (F - f) / F)

void k0(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, N, 0, n, w);
  rows(d, n, O, n, h - n, w);
}
void k1(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, O, 0, h - n, w);
  rows(d, h - n, N, h - n, n, w);
}
void k2(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  copyAll(d, O, w, h);
  cols(d, w - m, N, w - m, m, w, h);
}
void k3(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  copyAll(d, O, w, h);
  cols(d, 0, N, 0, m, w, h);
}
void k4(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, N, h - n, n, w);
  rows(d, n, O, n, h - n, w);
}
void k5(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, O, n, h - n, w);
  rows(d, h - n, N, h - n, n, w);
}
void k6(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, O, 0, h - n, w);
  rows(d, h - n, N, 0, n, w);
}
void k7(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, N, 0, n, w);
  rows(d, n, O, 0, h - n, w);
}
void k8(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  copyAll(d, O, w, h);
  cols(d, w - m, N, 0, m, w, h);
}
void k9(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  copyAll(d, N, w, h);
  cols(d, m, O, 0, w - m, w, h);
}
void k10(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  copyAll(d, O, w, h);
  cols(d, 0, N, w - m, m, w, h);
}
void k11(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  copyAll(d, N, w, h);
  cols(d, 0, O, m, w - m, w, h);
}
void k12(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, N, h - n, n, w);
  rows(d, n, O, 0, h - n, w);
}
void k13(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  rows(d, 0, O, n, h - n, w);
  rows(d, h - n, N, 0, n, w);
}
void k14(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  cols(d, 0, O, m, w - m, w, h);
  cols(d, w - m, N, 0, m, w, h);
}
void k15(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  cols(d, 0, N, w - m, m, w, h);
  cols(d, m, O, 0, w - m, w, h);
}
void k16(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  copyAll(d, O, w, h);
  if (n > 0) scaledRows(d, (h - n) / 2, n, N, w, h);
}
void k17(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = NP_;
  copyAll(d, N, w, h);
  if (n > 0) scaledRows(d, (h - n) / 2, n, O, w, h);
}
void k18(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  copyAll(d, O, w, h);
  scaledBox(d, N_, N, w, h);
}
void k19(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  copyAll(d, N, w, h);
  scaledBox(d, NP_, O, w, h);
}
void k20(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = N_;
  if (n > 0) scaledRows(d, 0, n, N, w, h);
  if (h - n > 0) scaledRows(d, n, h - n, O, w, h);
}
void k21(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int n = NP_;
  if (n > 0) scaledRows(d, 0, n, O, w, h);
  if (h - n > 0) scaledRows(d, n, h - n, N, w, h);
}
void k22(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  if (w - m > 0) scaledCols(d, 0, w - m, O, w, h);
  if (m > 0) scaledCols(d, w - m, m, N, w, h);
}
void k23(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  int m = M_;
  if (m > 0) scaledCols(d, 0, m, N, w, h);
  if (w - m > 0) scaledCols(d, m, w - m, O, w, h);
}
// Cube turns: the face growing from the side the new screen enters from, each face row (column) centred.
void k24(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  black(d, w, h);
  int n = N_, q = w / 4, a = q * (F - f) / F, b = q * f / F;
  for (int i = 0; i < n; ++i) faceRow(d, i, N, i * h / n, (w - a) + a * i / n, w);
  for (int i = 0; i < h - n; ++i) faceRow(d, n + i, O, i * h / (h - n), w - b * i / (h - n), w);
}
void k25(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  black(d, w, h);
  int n = NP_, q = w / 4, a = q * (F - f) / F, b = q * f / F;
  for (int i = 0; i < n; ++i) faceRow(d, i, O, i * h / n, (w - b) + b * i / n, w);
  for (int i = 0; i < h - n; ++i) faceRow(d, n + i, N, i * h / (h - n), w - a * i / (h - n), w);
}
void k26(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  black(d, w, h);
  int m = M_, q = h / 4, a = q * (F - f) / F, r = q * f / F;
  for (int i = 0; i < w - m; ++i) faceCol(d, i, O, i * w / (w - m), (h - r) + r * i / (w - m), w, h);
  for (int i = 0; i < m; ++i) faceCol(d, w - m + i, N, i * w / m, h - a * i / m, w, h);
}
void k27(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  black(d, w, h);
  int m = M_, q = h / 4, r = q * (F - f) / F, b = q * f / F;
  for (int i = 0; i < m; ++i) faceCol(d, i, N, i * w / m, (h - r) + r * i / m, w, h);
  for (int i = 0; i < w - m; ++i) faceCol(d, m + i, O, i * w / (w - m), h - b * i / (w - m), w, h);
}
// The blend of blendSigned written out in a loop the compiler can run on several pixels at once; the signed
// division by 32 is the arithmetic shift of the value raised by 31 when it is negative.
inline uint16_t blendInline(uint32_t s, uint32_t d, uint32_t level) {
  uint32_t S = (s | s << 16) & 0x07E0F81Fu, D = (d | d << 16) & 0x07E0F81Fu;
  int32_t p = static_cast<int32_t>((S - D) * level);
  int32_t q = (p + ((p >> 31) & 31)) >> 5;
  uint32_t r = (static_cast<uint32_t>(q) + D) & 0x07E0F81Fu;
  return static_cast<uint16_t>(r | r >> 16);
}

VARN_VECTORIZE void crossFadeRun(uint16_t* __restrict d, const uint16_t* __restrict N,
                                                               const uint16_t* __restrict O, size_t count,
                                                               uint32_t a) {
  for (size_t i = 0; i < count; ++i) d[i] = blendInline(N[i], O[i], a);
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels a step in 256-bit registers (thirty-two in 512-bit ones), the same arithmetic on 32-bit split
// pixels. The split pixel is the red and blue bits in its low half and the green bits in its high half, so the two
// unpacks of the masked halves make it. The product wraps in 32 bits as the scalar one does, and its division by 32
// is the magnitude shifted and given the product's sign back (the magnitude of the lowest value stays itself, which
// the shift and the sign still take to the same quotient). The two halves of the masked sum hold disjoint bits, so
// one signed multiply-add of them by 1 puts the pixel in the low half as a value a signed pack keeps unchanged.
__attribute__((target("avx2"))) inline __m256i blend8(__m256i S, __m256i D, __m256i level) {
  __m256i p = _mm256_mullo_epi32(_mm256_sub_epi32(S, D), level);
  __m256i q = _mm256_sign_epi32(_mm256_srli_epi32(_mm256_abs_epi32(p), 5), p);
  __m256i r = _mm256_and_si256(_mm256_add_epi32(q, D), _mm256_set1_epi32(0x07E0F81F));
  return _mm256_madd_epi16(r, _mm256_set1_epi16(1));
}

__attribute__((target("avx2"))) void crossFadeAvx2(uint16_t* d, const uint16_t* N, const uint16_t* O, size_t count,
                                                   uint32_t a) {
  const __m256i level = _mm256_set1_epi32(static_cast<int>(a));
  const __m256i redBlue = _mm256_set1_epi16(static_cast<short>(0xF81F)), green = _mm256_set1_epi16(0x07E0);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(N + i));
    __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(O + i));
    __m256i nrb = _mm256_and_si256(n, redBlue), ng = _mm256_and_si256(n, green);
    __m256i orb = _mm256_and_si256(o, redBlue), og = _mm256_and_si256(o, green);
    __m256i lo = blend8(_mm256_unpacklo_epi16(nrb, ng), _mm256_unpacklo_epi16(orb, og), level);
    __m256i hi = blend8(_mm256_unpackhi_epi16(nrb, ng), _mm256_unpackhi_epi16(orb, og), level);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packs_epi32(lo, hi));
  }
  crossFadeRun(d + i, N + i, O + i, count - i, a);
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i blend16(__m512i S, __m512i D, __m512i level) {
  __m512i p = _mm512_mullo_epi32(_mm512_sub_epi32(S, D), level);
  // The zero-masked forms with every lane selected: the plain ones start from an undefined register, which the
  // compiler warns about.
  __m512i m = _mm512_maskz_srli_epi32(0xFFFF, _mm512_maskz_abs_epi32(0xFFFF, p), 5);
  __m512i q = _mm512_mask_sub_epi32(m, _mm512_cmplt_epi32_mask(p, _mm512_setzero_si512()), _mm512_setzero_si512(), m);
  __m512i r = _mm512_and_si512(_mm512_add_epi32(q, D), _mm512_set1_epi32(0x07E0F81F));
  return _mm512_madd_epi16(r, _mm512_set1_epi16(1));
}

__attribute__((target("avx512f,avx512bw"))) void crossFadeAvx512(uint16_t* d, const uint16_t* N, const uint16_t* O,
                                                                 size_t count, uint32_t a) {
  const __m512i level = _mm512_set1_epi32(static_cast<int>(a));
  const __m512i redBlue = _mm512_set1_epi16(static_cast<short>(0xF81F)), green = _mm512_set1_epi16(0x07E0);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m512i n = _mm512_loadu_si512(N + i);
    __m512i o = _mm512_loadu_si512(O + i);
    __m512i nrb = _mm512_and_si512(n, redBlue), ng = _mm512_and_si512(n, green);
    __m512i orb = _mm512_and_si512(o, redBlue), og = _mm512_and_si512(o, green);
    __m512i lo = blend16(_mm512_unpacklo_epi16(nrb, ng), _mm512_unpacklo_epi16(orb, og), level);
    __m512i hi = blend16(_mm512_unpackhi_epi16(nrb, ng), _mm512_unpackhi_epi16(orb, og), level);
    _mm512_storeu_si512(d + i, _mm512_packs_epi32(lo, hi));
  }
  crossFadeAvx2(d + i, N + i, O + i, count - i, a);
}
#endif

void k28(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  uint32_t a = static_cast<uint32_t>(f * 32 / F);
  size_t count = static_cast<size_t>(w) * h;
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx512) {
    crossFadeAvx512(d, N, O, count, a);
    return;
  }
  if (avx2) {
    crossFadeAvx2(d, N, O, count, a);
    return;
  }
#endif
  crossFadeRun(d, N, O, count, a);
}
// The card flip: the old screen narrows to an edge-on line, then the new one widens from it, the receding edge
// shorter than the near one; composed on a black scratch frame.
void k29(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h, int f, int F) {
  black(d, w, h);
  int h2 = F / 2;
  if (h2 <= 0 || f == h2) return;
  int r = f % h2, q = h / 3, k;
  const uint16_t* face;
  bool second = f > h2;
  if (second) {
    k = w * r / h2;
    face = N;
  } else {
    k = w * (h2 - r) / h2;
    face = O;
  }
  if (k <= 0) return;
  k = std::min(k, w);
  uint16_t* scratch = new (std::nothrow) uint16_t[static_cast<size_t>(w) * h]();
  if (!scratch) return;
  int c = q * (h2 - r) / h2, t = q * r / h2;
  for (int i = 0; i < k; ++i) {
    int len = second ? h - c * i / k : (h - t) + t * i / k;
    faceCol(scratch, i, face, i * w / k, len, w, h);
  }
  int x0 = (w - k) / 2;
  for (int y = 0; y < h; ++y)
    std::memcpy(d + static_cast<size_t>(y) * w + x0, scratch + static_cast<size_t>(y) * w, static_cast<size_t>(k) * 2);
  delete[] scratch;
}

#undef N_
#undef M_
#undef NP_

const KindFn kKinds[kTransitionKindCount] = {k0,  k1,  k2,  k3,  k4,  k5,  k6,  k7,  k8,  k9,
                                             k10, k11, k12, k13, k14, k15, k16, k17, k18, k19,
                                             k20, k21, k22, k23, k24, k25, k26, k27, k28, k29};

// A built-in kind: a subclass per kind without fields, calling the kind's picture.
template <int K>
class TBuiltinTransition : public TTransitionEffect {
 public:
  void draw(uint16_t* dst, const uint16_t* next, const uint16_t* old, int width, int height, int f,
            int frames) override {
    if (!dst || !next || !old || width <= 0 || height <= 0 || frames <= 0) return;
    kKinds[K](dst, next, old, width, height, std::max(0, std::min(f, frames)), frames);
  }
};

template <int... K>
struct TBuiltinTable {
  static TTransitionEffect* get(int kind) {
    static TTransitionEffect* const table[] = {new TBuiltinTransition<K>()...};
    return table[kind];
  }
};

}  // namespace

void TTransitionEffect::draw(uint16_t*, const uint16_t*, const uint16_t*, int, int, int, int) {}

TTransitionEffect* builtinTransitionEffect(int kind) {
  if (kind < 0 || kind >= kTransitionKindCount) return nullptr;
  return TBuiltinTable<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                       26, 27, 28, 29>::get(kind);
}

uint16_t blendSigned(uint16_t s, uint16_t d, int level) { return blendInline(s, d, static_cast<uint32_t>(level)); }

// The bounce motion.

void TBounceMotion::init(int kind, float divisor, int returnStep, float growth) {
  m_kind = kind;
  m_extent = 0;
  m_position = 0;
  m_divisor = divisor;
  m_overshoot = 0;
  m_advance = 10;
  m_returnStep = returnStep;
  m_growth = growth < 1.0f ? 1.0f : growth;
  m_returning = false;
}

bool TBounceMotion::step(uint16_t* d, const uint16_t* N, const uint16_t* O, int w, int h) {
  if (!d || !N || !O || w <= 0 || h <= 0) return false;
  bool vertical = m_kind == 12 || m_kind == 13;
  bool moving = true;
  if (!m_returning) {
    if (m_position < 1) {
      m_extent = vertical ? h : w;
      m_overshoot = static_cast<int>(m_extent / m_divisor);
    } else {
      m_advance = static_cast<int>(m_advance * m_growth);
    }
    m_position += m_advance;
    if (m_position - m_extent > m_overshoot) m_returning = true;
  } else {
    m_position -= m_returnStep;
    if (m_position < m_extent) m_position = m_extent;
    moving = m_position != m_extent;
  }
  int E = vertical ? h : w;  // the frames are the screen's; a size change since the first step draws within it
  int P = m_position;
  int a = std::max(0, E - P), o = std::max(0, P - E), p = P <= E ? P : E - o;
  a = std::min(a, E);
  p = std::max(0, std::min(p, E - a));
  o = std::min(o, E - p);
  int rest = E - a - p;
  // Each part is [destination, source, length) of the new (true) or old frame.
  struct Part { int to; bool fromNew; int from; int count; } parts[3];
  if (m_kind == 13 || m_kind == 14) {
    parts[0] = {0, false, p, a};
    parts[1] = {a, true, o, p};
    parts[2] = {a + p, false, 0, rest};
  } else {
    parts[0] = {o, true, a, p};
    parts[1] = {p, false, 0, a};
    parts[2] = {0, false, a + p, rest};
  }
  for (const Part& part : parts) {
    if (part.count <= 0) continue;
    const uint16_t* s = part.fromNew ? N : O;
    if (vertical)
      rows(d, part.to, s, part.from, part.count, w);
    else
      cols(d, part.to, s, part.from, part.count, w, h);
  }
  return moving;
}
