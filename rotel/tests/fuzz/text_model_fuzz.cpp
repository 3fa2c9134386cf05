// Arbitrary bytes as the text of a text model over the handset's real font, laid out in bounds, alignment and mode
// the first bytes choose, then edited, hit-tested and drawn. Findings: a line out of order or outside the text, a
// line or drawn string that starts or ends inside a double-byte character, a position answer that splits one, a
// maximum length passed, a read outside the text, a hang (the run's timeout).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jep_graphics.h"
#include "kernel_windows.h"
#include "measuring_window.h"
#include "object_ref.h"
#include "t_font.h"
#include "t_text_model.h"
#include "varn_kernel.h"

namespace {

TObjectRef<TFont> g_font;

int take(const uint8_t*& p, size_t& n) {
  if (!n) return 0;
  --n;
  return *p++;
}

// The character starts of the bytes: a byte of 0x80 or above with a byte after it starts a two-byte character.
std::vector<bool> boundaries(const TString& text) {
  int len = text.length();
  std::vector<bool> at(static_cast<size_t>(len) + 1, false);
  for (int p = 0; p <= len;) {
    at[static_cast<size_t>(p)] = true;
    if (p == len) break;
    p += static_cast<unsigned char>(text.c_str()[p]) >= 0x80 && p + 1 < len ? 2 : 1;
  }
  return at;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "text model: %s\n", what);
  std::abort();
}

// Checks that every drawn string is a whole-character stretch of the model's text.
class CheckingGraphics : public CJepGraphics {
 public:
  explicit CheckingGraphics(TTextModel* model) : m_model(model) {}
  void setColor(TColor c) override { m_colour = c; }
  TColor getColor() override { return m_colour; }
  void setFont(TFont*) override {}
  TRectangle getClip() override { return TRectangle(0, 0, 400, 400); }
  void drawString(const CJepPoint&, const char* text, int length) override {
    const TString& t = m_model->text();
    int from = static_cast<int>(text - t.c_str());
    check(from >= 0 && length >= 0 && from + length <= t.length(), "drawn outside the text");
    std::vector<bool> at = boundaries(t);
    check(at[static_cast<size_t>(from)] && at[static_cast<size_t>(from + length)], "drawn string splits a character");
  }

 private:
  TTextModel* m_model;
  TColor m_colour;
};

void checkLines(TTextModel* model) {
  const TString& text = model->text();
  std::vector<bool> at = boundaries(text);
  int len = text.length(), previous = -1;
  int count = model->getLineCount();
  for (int i = 0; i < count; ++i) {
    const TTextLine* l = model->getLine(i);
    check(l != nullptr, "missing line");
    check(l->start >= previous + 1 && l->start <= len, "line out of order");
    check(l->end >= l->start - 1 && l->end < len, "line outside the text");
    check(at[static_cast<size_t>(l->start)] && at[static_cast<size_t>(l->end + 1)], "line splits a character");
    previous = l->end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The handset root comes from the run script, made by handsetctl.
  if (!std::getenv("VARN_HANDSET_ROOT") || !TKNL_coreInit(GetModuleHandleW(nullptr))) {
    std::fprintf(stderr, "no handset root\n");
    std::abort();
  }
  if (!port_fixture::openMeasuringWindow("text")) std::abort();
  g_font = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  int mode = take(p, n), width = take(p, n), alignment = take(p, n) & 0x3F, edits = take(p, n) % 8;
  int maximum = take(p, n) * 4;
  size_t textBytes = n / 2;
  TString text;
  text.setBytes(reinterpret_cast<const char*>(p), static_cast<int>(textBytes));
  p += textBytes;
  n -= textBytes;

  TObjectRef<TTextModelEx> model(TTextModelEx::create());
  model->setFont(mode & 4 ? nullptr : g_font.get());
  model->setText(text, true);
  model->setMultiline(mode & 1);
  model->setAlignment(static_cast<uint32_t>(alignment));
  model->setBounds(TRectangle(0, 0, mode & 2 ? width / 16 : width, mode & 8 ? 0 : 100));
  if (mode & 16) model->setLineHeight(take(p, n) % 40);
  if (mode & 32) model->setScrollX(-take(p, n), true);
  checkLines(model.get());
  CheckingGraphics g(model.get());
  model->draw(&g);

  if (mode & 64) model->setMaxLength(maximum);
  for (int i = 0; i < edits; ++i) {
    int op = take(p, n), a = take(p, n) - 8, b = take(p, n) - 8;
    int before = model->text().length();
    switch (op % 6) {
      case 0: {
        char insert[5] = {static_cast<char>(take(p, n)), static_cast<char>(take(p, n)), 0, 0, 0};
        bool ok = model->insertText(insert, a, b);
        check(!ok || model->text().length() <= model->getMaxLength(), "maximum length passed");
        check(!ok || model->text().length() == before + static_cast<int>(std::strlen(insert)), "insert length");
        break;
      }
      case 1: model->removeText(a, b); break;
      case 2: check(model->removeCharBefore(a) <= 2, "removed more than a character"); break;
      case 3: {
        std::vector<bool> at = boundaries(model->text());
        int prev = model->getPrevCharPos(a), next = model->getNextCharPos(a);
        if (a >= 0 && a <= model->text().length())
          check(at[static_cast<size_t>(prev)] && at[static_cast<size_t>(next)], "position inside a character");
        break;
      }
      case 4: {
        int pos = model->getPositionAt(a, b * 4);
        check(pos >= 0 && pos <= model->text().length(), "hit outside the text");
        break;
      }
      default:
        model->getCharRect(a);
        model->getLineAt(a);
        model->getLineAtY(b);
        model->getTextHeight();
    }
    check(model->getRun(0)->length == model->text().length(), "first run does not span the text");
    checkLines(model.get());
    model->draw(&g);
  }
  return 0;
}
