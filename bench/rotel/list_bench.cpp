// One kinetic frame of a 500-row list at the screen's size (480 x 800): the scroll step, the skin's layout of the
// rows when the list needs it, and their paint into an off-screen frame of that size, beside a full-screen BitBlt of the same size between
// two 16-bit bitmaps through the handset's GDI. A frame must stay within ten times the bare copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench_pairs.h"
#include "list_scene.h"
#include "windows.h"

namespace {

using bench_list::kScreenHeight;
using bench_list::kScreenWidth;
constexpr int kW = kScreenWidth, kH = kScreenHeight, kRows = 500;

// A handset root of its own, the default skin's list delegate, the list of text rows laid out once and the frame.
bench_list::ListScene& scene() {
  static bench_list::ListScene* s =
      bench_list::makeListScene("list_bench", LIST_BENCH_HANDSETCTL, LIST_BENCH_IMAGE, LIST_BENCH_SKIN, kRows, -1,
                                [](TList* list, int i) {
                                  list->addItem(TString(("row " + std::to_string(i)).c_str()), i, i, true);
                                });
  return *s;
}

// A kinetic step: the offset moves on (and back at the end), the list is laid out when it needs it (as the window's
// validation does each frame) and the visible rows are painted.
void BM_ListKineticFrame(benchmark::State& state) {
  bench_list::ListScene& s = scene();
  int total = kRows * s.list->getComponent(0)->getBounds().getHeight() - kH;
  int step = 37;
  for (auto _ : state) {
    int y = s.list->getScrollPosition().y;
    if (y + step > total || y + step < 0) step = -step;
    s.list->scrollBy(step);
    if (s.list->isLayoutNeeded()) {
      s.ui->layout(s.list.get());
      s.list->setLayoutNeeded(false);
    }
    s.frame->setClip(TRectangle(0, 0, kW, kH));
    benchmark::DoNotOptimize(s.ui->paint(s.list.get(), s.frame.get()));
  }
}

// A 16-bit bitmap of the screen's size selected into a memory context.
struct Dib {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  Dib() {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, -kH, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(bi.bmiColors, masks, sizeof masks);
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
  }
  ~Dib() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

void BM_FullScreenBitBlt(benchmark::State& state) {
  scene();
  Dib from, to;
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(to.dc, 0, 0, kW, kH, from.dc, 0, 0, SRCCOPY));
}

BENCHMARK(BM_ListKineticFrame);
BENCHMARK(BM_FullScreenBitBlt);

VARN_BENCH_PAIR("BM_ListKineticFrame", "BM_FullScreenBitBlt", 10.0);

}  // namespace
