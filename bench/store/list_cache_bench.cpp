// The store's list repainted over the whole screen (480 x 800) from the pictures its rows keep of themselves, as it
// is while the user drags it: the default skin's list delegate of the store's build paints 400 rows of pictures
// and captions into an off-screen RGB565 frame of the screen's size, beside memcpy of the frame's bytes. The
// repaint must reach half of memcpy's bandwidth.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "jep_graphics.h"
#include "mrxs_ui_list.h"
#include "object_ref.h"
#include "resource_file_reader.h"
#include "resource_reader.h"
#include "skinned_handset.h"
#include "t_application.h"
#include "t_label.h"
#include "t_list.h"
#include "windows.h"

namespace {

constexpr int kW = 480, kH = 800, kRows = 400;

struct Scene {
  std::string root;
  std::vector<unsigned char> skinBytes;
  SkinInMemory skin;
  TObjectRef<MrxsUiList> ui;
  TObjectRef<TList> list;
  TObjectRef<CJepGraphics> frame;
  std::vector<uint16_t> source = std::vector<uint16_t>(kW * kH, 0x1234), target = std::vector<uint16_t>(kW * kH);
};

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

// A handset root of its own, the default skin's list delegate, the list laid out and painted once from the rows'
// pictures (which that paint makes), and the frame that stands for the screen.
Scene& scene() {
  static Scene* s = [] {
    auto* made = new Scene();
    made->root = bench_skin::startHandset("list_cache_bench", LIST_BENCH_HANDSETCTL, LIST_BENCH_IMAGE, LIST_BENCH_SKIN,
                                          made->skinBytes, made->skin);
    // The store runs in touch mode, where the scroll bar shows only while the list is dragged.
    TApplication::setTouchMode(true);
    made->ui = new MrxsUiList();
    if (!made->skin.reader->getComponentUi(0x40000D, false, made->ui.get())) std::abort();
    made->list = new TList();
    made->list->setBounds(0, 0, kW, kH);
    made->list->setFocusable(true);
    made->list->setItemStyle(TList::STYLE_PLAIN);
    for (int i = 0; i < kRows; ++i) made->list->addItem(rowContent(i), i, i, true);
    made->list->setComponentUi(made->ui.get(), true);
    made->ui->layout(made->list.get());
    made->list->setLayoutNeeded(false);
    made->list->setItemCacheEnabled(true);
    made->frame = CJepGraphics::getGraphics(kW, kH);
    if (made->frame.isNull()) std::abort();
    // The rows render themselves through the screen's context.
    CJepGraphics::setGraphics(made->frame.get(), 0);
    made->frame->setClip(TRectangle(0, 0, kW, kH));
    made->ui->paint(made->list.get(), made->frame.get());
    auto* first = dynamic_cast<TContainer*>(made->list->getComponent(0));
    if (!first || !first->hasCachedRendering()) std::abort();
    return made;
  }();
  return *s;
}

void BM_ListFromPictures(benchmark::State& state) {
  Scene& s = scene();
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
