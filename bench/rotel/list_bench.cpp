// One kinetic frame of a 500-row list at the screen's size (480 x 800): the scroll step, the skin's layout of the
// rows when the list needs it, and their paint into an off-screen frame of that size, beside a full-screen BitBlt of the same size between
// two 16-bit bitmaps through the handset's GDI. A frame must stay within ten times the bare copy.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_pairs.h"
#include "jep_graphics.h"
#include "mrxs_ui_list.h"
#include "object_ref.h"
#include "resource_file_reader.h"
#include "resource_format.h"
#include "resource_reader.h"
#include "skinned_handset.h"
#include "t_application.h"
#include "t_list.h"
#include "windows.h"

namespace {

constexpr int kW = 480, kH = 800, kRows = 500;

struct Scene {
  std::string root;
  std::vector<unsigned char> skinBytes;
  SkinInMemory skin;
  TObjectRef<MrxsUiList> ui;
  TObjectRef<TList> list;
  TObjectRef<CJepGraphics> frame;
};

// A handset root of its own, the default skin's list delegate, the list laid out once and the frame.
Scene& scene() {
  static Scene* s = [] {
    auto* made = new Scene();
    made->root = bench_skin::startHandset("list_bench", LIST_BENCH_HANDSETCTL, LIST_BENCH_IMAGE, LIST_BENCH_SKIN,
                                          made->skinBytes, made->skin);
    made->ui = new MrxsUiList();
    if (!made->skin.reader->getComponentUi(0x40000D, false, made->ui.get())) std::abort();
    made->list = new TList();
    made->list->setBounds(0, 0, kW, kH);
    made->list->setFocusable(true);
    for (int i = 0; i < kRows; ++i) made->list->addItem(TString(("row " + std::to_string(i)).c_str()), i, i, true);
    made->list->setComponentUi(made->ui.get(), true);
    made->ui->layout(made->list.get());
    made->list->setLayoutNeeded(false);
    made->frame = CJepGraphics::getGraphics(kW, kH);
    if (made->frame.isNull()) std::abort();
    return made;
  }();
  return *s;
}

// A kinetic step: the offset moves on (and back at the end), the list is laid out when it needs it (as the window's
// validation does each frame) and the visible rows are painted.
void BM_ListKineticFrame(benchmark::State& state) {
  Scene& s = scene();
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
