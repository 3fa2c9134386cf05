// The store's list repainted over the whole screen (480 x 800) from the pictures its rows keep of themselves, as it
// is while the user drags it: the default skin's list delegate of the store's build paints 400 rows of pictures
// and captions into an off-screen RGB565 frame of the screen's size, beside memcpy of the frame's bytes. The
// repaint must reach half of memcpy's bandwidth.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "list_scene.h"
#include "t_application.h"
#include "t_label.h"

namespace {

using bench_list::kScreenHeight;
using bench_list::kScreenWidth;
constexpr int kW = kScreenWidth, kH = kScreenHeight, kRows = 400;

// A row's content: a 24-pixel picture and a caption.
TComponent* rowContent(int row) {
  auto* content = new TContainer();
  content->setBounds(0, 0, 420, 28);
  TObjectRef<TImage> picture(TImage::createImage(24, 24));
  auto* image = new TImageLabel(picture.get());
  image->setBounds(0, 2, 24, 24);
  content->add(image);
  auto* caption = new TLabel(TString(("Catalogue row " + std::to_string(row)).c_str()));
  caption->setBounds(36, 0, 300, 28);
  content->add(caption);
  return content;
}

// The list with its rows, painted once from the rows' pictures (which that paint makes), and memcpy's two frames.
struct Scene {
  bench_list::ListScene* list;
  std::vector<uint16_t> source = std::vector<uint16_t>(kW * kH, 0x1234), target = std::vector<uint16_t>(kW * kH);
};

Scene& scene() {
  static Scene* s = [] {
    // The store runs in touch mode, where the scroll bar shows only while the list is dragged.
    TApplication::setTouchMode(true);
    auto* made = new Scene{bench_list::makeListScene(
        "list_cache_bench", LIST_BENCH_HANDSETCTL, LIST_BENCH_IMAGE, LIST_BENCH_SKIN, kRows, TList::STYLE_PLAIN,
        [](TList* list, int i) { list->addItem(rowContent(i), i, i, true); })};
    bench_list::ListScene& l = *made->list;
    l.list->setItemCacheEnabled(true);
    // The rows render themselves through the screen's context.
    CJepGraphics::setGraphics(l.frame.get(), 0);
    l.frame->setClip(TRectangle(0, 0, kW, kH));
    l.ui->paint(l.list.get(), l.frame.get());
    auto* first = dynamic_cast<TContainer*>(l.list->getComponent(0));
    if (!first || !first->hasCachedRendering()) std::abort();
    return made;
  }();
  return *s;
}

void BM_ListFromPictures(benchmark::State& state) {
  bench_list::ListScene& s = *scene().list;
  for (auto _ : state) {
    s.frame->setClip(TRectangle(0, 0, kW, kH));
    benchmark::DoNotOptimize(s.ui->paint(s.list.get(), s.frame.get()));
  }
}

void BM_Memcpy(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    std::memcpy(s.target.data(), s.source.data(), s.target.size() * 2);
    benchmark::DoNotOptimize(s.target.data());
  }
}

BENCHMARK(BM_ListFromPictures);
BENCHMARK(BM_Memcpy);

VARN_BENCH_PAIR("BM_ListFromPictures", "BM_Memcpy", 2.0);

}  // namespace
