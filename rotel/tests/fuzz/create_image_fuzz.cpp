// Arbitrary bytes through TImage::createImage end to end, over the real platform library and the handset's imaging
// component: made from the bytes, from an in-memory file, or now and then from a file of the handset, at the
// picture's own size or at a small asked one; then drawn into a small 16-bit frame and into the 32-bit frame of a
// picture, plain, as a region, stretched and as a background in each image mode, and stepped through its frames
// when it animates. The first bytes choose the sizes and positions. Any read or write outside a frame, a picture or
// the data is a finding; so is a leak.
//
// Built against the store's build of the toolkit, the same target draws raw images through that build's row copy,
// and a seed-writer mode lays out "RAW0" records that the store's graphics made of components: whole, with their
// headers cut short and with their headers stretched past the pixels they hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bitmap_image.h"
#include "cebase.h"
#include "jep_graphics.h"
#include "kernel_windows.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "port_bootstrap.h"
#include "t_background.h"
#include "t_file.h"
#include "varn_kernel.h"
#ifdef ROTEL_STORE_BUILD
#include <fstream>
#include <vector>

#include "t_container.h"
#include "t_scroll_pane.h"
#endif

namespace {

// A 6 x 5 picture with an alpha channel: its frame is the 32-bit target.
const unsigned char kDeepPicture[] = {
#include "deep_picture.inc"
};

TObjectRef<TImage> g_deep;
std::string g_file;

int take(const uint8_t*& p, size_t& n) {
  if (!n) return 0;
  --n;
  return *p++;
}

// -1 (the picture's own) or 1-40.
int askedSize(int b) { return b < 128 ? -1 : 1 + (b % 40); }

void drawInto(CJepGraphics* g, TImage* image, const uint8_t*& p, size_t& n) {
  int x = static_cast<int8_t>(take(p, n)) / 8, y = static_cast<int8_t>(take(p, n)) / 8;
  int sx = static_cast<int8_t>(take(p, n)) / 4, sy = static_cast<int8_t>(take(p, n)) / 4;
  int sw = take(p, n) % 48, sh = take(p, n) % 48;
  int alpha = take(p, n), margin = take(p, n);
  g->reset();
  g->setAlpha(static_cast<uint8_t>(alpha));
  g->setClip(TRectangle(x / 2, y / 2, sw + 4, sh + 4));
  g->drawImage(CJepPoint(x, y), image, static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  g->drawImage(CJepPoint(x, y), image, TRectangle(sx, sy, sw, sh), 0, false);
  g->drawImage(CJepPoint(y, x), image, TRectangle(sx, sy, sw, sh), 0, true);
  TObjectRef<TBackground> bg(new TBackground());
  bg->setType(margin & 3);
  bg->setColor(TColor(0x336699u), alpha);
  bg->setImage(image, TMargin(margin & 7, margin >> 3 & 7, margin >> 6 & 3, margin % 5));
  for (int mode = 0; mode < 3; ++mode) {
    bg->setImageMode(mode);
    bg->setCenterFilled(mode == 1);
    g->drawBackground(bg.get(), TRectangle(x, y, sw + 1, sh + 1));
  }
  bg->setImage(nullptr, TMargin());
}

#ifdef ROTEL_STORE_BUILD
// A container painted by the base delegate: a plain background, then its children.
TObjectRef<TContainer> box(const TRectangle& r, uint32_t rgb) {
  TObjectRef<TContainer> c(new TContainer());
  c->setComponentUi(new TComponentUi(), true);
  TObjectRef<TBackground> b(new TBackground());
  b->setType(1);
  b->setColor(TColor(rgb), 255);
  c->setBackground(b.get(), TComponent::BG_NORMAL);
  c->setBounds(r);
  return c;
}

void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The records of a row with a child, an odd-sized row and a scrolled pane, each whole, cut and stretched, behind
// the three choice bytes (made from bytes, own size) and before sixteen geometry bytes.
void writeSeeds(const char* dir) {
  CJepGraphics* screen = CJepGraphics::getGraphics(0, false);
  if (!screen) std::abort();
  TObjectRef<TContainer> row = box(TRectangle(3, 9, 20, 12), 0x336699);
  row->add(box(TRectangle(4, 2, 9, 7), 0xFFCC00).get());
  TObjectRef<TContainer> odd = box(TRectangle(0, 0, 7, 5), 0x00FF80);
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setComponentUi(new TComponentUi(), true);
  pane->setBounds(TRectangle(0, 0, 16, 10));
  for (int i = 0; i < 3; ++i) pane->add(box(TRectangle(0, 10 * i, 16, 10), 0x402010u * (i + 1)).get());
  pane->setScrollPosition(CJepPoint(0, 10));
  int n = 0;
  for (TComponent* c : {static_cast<TComponent*>(row.get()), static_cast<TComponent*>(odd.get()),
                        static_cast<TComponent*>(pane.get())}) {
    TObjectRef<TImage> image(screen->createComponentImage(c, TColor(0x808080)));
    TRawView view;
    if (image.isNull() || !static_cast<TBitmapImage*>(image.get())->rawView(&view)) std::abort();
    const uint8_t* start = view.pixels - 16;
    const size_t total = 16 + static_cast<size_t>(view.width) * view.height * 2;
    const std::vector<uint8_t> whole(start, start + total);
    std::vector<std::vector<uint8_t>> records = {whole};
    records.emplace_back(whole.begin(), whole.begin() + 12);       // the header cut short
    records.emplace_back(whole.begin(), whole.begin() + total / 2);  // pixels cut off, the header unchanged
    std::vector<uint8_t> taller = whole;
    putLe32(taller, 8, static_cast<uint32_t>(view.height) + 1);  // a row more than it holds
    records.push_back(taller);
    std::vector<uint8_t> larger = whole;
    putLe32(larger, 12, static_cast<uint32_t>(total) + 64);  // a total past the bytes given
    records.push_back(larger);
    std::vector<uint8_t> wider = whole;
    putLe32(wider, 4, 0x7FFFFFFFu);
    putLe32(wider, 12, 0xFFFFFFFFu);
    records.push_back(wider);
    for (const std::vector<uint8_t>& r : records) {
      std::ofstream out(std::string(dir) + "/component" + std::to_string(n++), std::ios::binary);
      out.write("\002\000\000", 3);
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
      out.write("\002\001\000\000\006\004\040\040\377\002\004\010\020\001\002\003", 16);
    }
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The handset root comes from the run script, made by handsetctl.
  const char* root = std::getenv("VARN_HANDSET_ROOT");
  if (!root || !TKNL_coreInit(GetModuleHandleW(nullptr))) {
    std::fprintf(stderr, "no handset root\n");
    std::abort();
  }
  char name[256] = {};
  if (xcegetprocessname(name, sizeof name) != 0) std::abort();
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
  char a0[] = "fuzz";
  char* argv[] = {a0};
  if (createMainWindow(1, argv, 0, "CreateImageFuzz") != 1) std::abort();
  port_fixture::pump(50);
  g_deep = TImage::createImage(kDeepPicture, static_cast<int>(sizeof kDeepPicture), -1, -1);
  static_cast<TBitmapImage*>(g_deep.get())->decodePng();
  TObjectRef<CJepGraphics> deep(g_deep->getGraphics());
  if (deep.isNull() || deep->getBitsPerPixel() != 32) {
    std::fprintf(stderr, "no 32-bit picture frame\n");
    std::abort();
  }
  g_file = TFile::fullPath("fuzz.bin", 2);
#ifdef ROTEL_STORE_BUILD
  if (const char* seeds = std::getenv("CREATE_IMAGE_SEED_DIR")) {
    writeSeeds(seeds);
    g_deep = nullptr;
    std::exit(0);
  }
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  int how = take(p, n), width = askedSize(take(p, n)), height = askedSize(take(p, n));
  // The geometry bytes come from the end, so the picture's own bytes stay at the front.
  size_t geometry = n < 16 ? n : 16;
  const uint8_t* g = p + n - geometry;
  size_t gn = geometry;
  n -= geometry;
  // A copy of exactly the picture's bytes, so that reading past them is seen.
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(n ? n : 1));
  if (n) std::memcpy(bytes, p, n);
  int length = static_cast<int>(n);

  TObjectRef<TImage> image;
  switch (how % 8) {
    case 0: {  // an in-memory file, asked for more bytes than it has
      TObjectRef<TMemFile> file(new TMemFile(bytes, length));
      file->open(TFile::READ, 0);
      image = TImage::createImage(file.get(), length + 7, width, height);
      break;
    }
    case 1: {  // a file of the handset
      TObjectRef<TFile> out(new TFile("fuzz.bin", 2));
      if (out->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2) == 0) {
        out->write(bytes, length);
        out->close();
      }
      image = TImage::createImage(TString(g_file.c_str()), width, height);
      break;
    }
    default:
      image = TImage::createImage(bytes, length, width, height);
  }
  if (!image.isNull()) {
    TObjectRef<CJepGraphics> shallow(CJepGraphics::getGraphics(24, 18));
    if (!shallow.isNull()) {
      const uint8_t* q = g;
      size_t qn = gn;
      drawInto(shallow.get(), image.get(), q, qn);
    }
    TObjectRef<CJepGraphics> deep(g_deep->getGraphics());
    if (!deep.isNull()) drawInto(deep.get(), image.get(), g, gn);
    if (image->isAnimated())
      for (int i = 0; i < 3; ++i) image->nextFrame(i == 0);
  }
  image = nullptr;
  std::free(bytes);
  return 0;
}
