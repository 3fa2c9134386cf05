// Layout and drawing of a 4 KB Korean text in a 240-pixel-wide text model (wrapped lines on the handset's font,
// drawn into an off-screen frame) beside measuring the same text with FreeType directly: iconv to UTF-16 and
// FT_Get_Advance per character on the face the handset's font maps to. The model's whole work must stay within
// three times the bare measuring.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_pairs.h"
#include "jep_graphics.h"
#include "kernel_windows.h"
#include "measuring_window.h"
#include "object_ref.h"
#include "t_font.h"
#include "t_text_model.h"
#include "varn_kernel.h"

namespace {

constexpr int kWidth = 240;
constexpr int kPixels = 16;

std::string convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char* dst = &out[0];
  size_t room = out.size();
  iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

// 4 KB of Korean words and spaces in the toolkit's code page.
std::string koreanText() {
  const char* words[] = {"가나다", "한글", "텍스트", "모델은", "줄을", "나눕니다", "화면에", "그립니다"};
  std::string utf8, cp949;
  for (int i = 0; cp949.size() < 4096; ++i) {
    utf8 += words[i % 8];
    utf8 += ' ';
    cp949 = convert(utf8, "CP949", "UTF-8");
  }
  return cp949.substr(0, 4096 - (static_cast<unsigned char>(cp949[4095]) >= 0x80 ? 1 : 0));
}

struct Scene {
  std::string root;
  TObjectRef<TFont> font;
  TObjectRef<CJepGraphics> frame;
  std::string text;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// A handset root of its own with a window to measure on, the handset's font, an off-screen frame and the FreeType
// face of the same family.
Scene& scene() {
  static Scene* s = [] {
    auto* made = new Scene();
    made->root = std::filesystem::temp_directory_path() / ("text_bench." + std::to_string(getpid()));
    std::string create = std::string("'") + TEXT_BENCH_HANDSETCTL + "' --root '" + made->root + "' create --image '" +
                         TEXT_BENCH_IMAGE + "' >/dev/null";
    if (std::system(create.c_str()) != 0) std::abort();
    setenv("VARN_HANDSET_ROOT", made->root.c_str(), 1);
    if (TKNL_coreInit(GetModuleHandleW(nullptr)) == 0) std::abort();
    if (!port_fixture::openMeasuringWindow("text")) std::abort();
    made->font = new TFont("DEFAULT", kPixels, FONT_STYLE_PLAIN, 0);
    made->frame = CJepGraphics::getGraphics(kWidth, 800);
    made->text = koreanText();
    // The face fontconfig gives the handset's default family.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("NanumGothic"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) std::abort();
    if (FT_Init_FreeType(&made->library) || FT_New_Face(made->library, reinterpret_cast<char*>(file), 0, &made->face))
      std::abort();
    FT_Set_Pixel_Sizes(made->face, 0, kPixels);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    std::atexit([] { std::filesystem::remove_all(scene().root); });
    return made;
  }();
  return *s;
}

void BM_TextModelLayoutAndDraw(benchmark::State& state) {
  Scene& s = scene();
  TObjectRef<TTextModelEx> model(TTextModelEx::create());
  model->setFont(s.font.get());
  model->setMultiline(true);
  model->setAlignment(0x11);
  model->setBounds(TRectangle(0, 0, kWidth, 800));
  TString text(s.text.c_str());
  for (auto _ : state) {
    model->setText(text, true);
    model->layout();
    if (!s.frame.isNull()) model->draw(s.frame.get());
    benchmark::DoNotOptimize(model->getLineCount());
  }
  state.counters["lines"] = model->getLineCount();
  state.counters["drawn"] = s.frame.isNull() ? 0 : 1;
}

void BM_FreeTypeMeasure(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    std::string wide = convert(s.text, "UTF-16LE", "CP949");
    FT_Fixed total = 0;
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
      FT_UInt glyph = FT_Get_Char_Index(s.face, static_cast<unsigned char>(wide[i]) |
                                                    static_cast<unsigned char>(wide[i + 1]) << 8);
      FT_Fixed advance = 0;
      FT_Get_Advance(s.face, glyph, FT_LOAD_DEFAULT, &advance);
      total += advance;
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_TextModelLayoutAndDraw);
BENCHMARK(BM_FreeTypeMeasure);

VARN_BENCH_PAIR("BM_TextModelLayoutAndDraw", "BM_FreeTypeMeasure", 3.0);

}  // namespace
