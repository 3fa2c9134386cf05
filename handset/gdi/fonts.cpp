// Face names to installed faces (fontconfig), faces to metrics and glyphs
// (FreeType). Called under the drawing services' lock.
#include "fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

#include "gdi.h"
#include "internal.h"

namespace hs {
namespace gdi {

// One way of drawing with a face: the FreeType face itself plus which styles loadGlyph has to make
// up because the face file lacks them.
struct FaceUse {
  FT_Face face = nullptr;
  bool embolden = false;  // bold asked of a face that has no bold
  bool oblique = false;   // italic asked of a face that has no italic
};

namespace {

constexpr const char* kDefaultFamily = "NanumGothic";
constexpr const char* kLatinFallback = "DejaVu Sans";
constexpr int kDefaultPpem = 16;

// Face names the handset's programs use, and the installed face each gets.
const std::map<std::string, const char*>& aliases() {
  // Keys are lowercase, since realize looks names up only after passing them through lower; an
  // empty face name and several generic or common names go to the default family.
  static const std::map<std::string, const char*> table = {
      {"", kDefaultFamily},
      {"system", kDefaultFamily},
      {"\xea\xb3\xa0\xeb\x94\x95", kDefaultFamily},                          // 고딕
      {"\xea\xb5\xb4\xeb\xa6\xbc", kDefaultFamily},                          // 굴림
      {"\xea\xb5\xb4\xeb\xa6\xbc\xec\xb2\xb4", "NanumGothicCoding"},         // 굴림체
      {"\xeb\x8f\x8b\xec\x9b\x80", kDefaultFamily},                          // 돋움
      {"\xeb\x8f\x8b\xec\x9b\x80\xec\xb2\xb4", "NanumGothicCoding"},         // 돋움체
      {"\xeb\xa7\x91\xec\x9d\x80 \xea\xb3\xa0\xeb\x94\x95", kDefaultFamily},  // 맑은 고딕
      {"\xeb\xb0\x94\xed\x83\x95", "NanumMyeongjo"},                         // 바탕
      {"\xeb\xb0\x94\xed\x83\x95\xec\xb2\xb4", "NanumMyeongjo"},             // 바탕체
      {"\xea\xb6\x81\xec\x84\x9c", "NanumMyeongjo"},                         // 궁서
      {"gothic", kDefaultFamily},
      {"gulim", kDefaultFamily},
      {"gulimche", "NanumGothicCoding"},
      {"dotum", kDefaultFamily},
      {"dotumche", "NanumGothicCoding"},
      {"malgun gothic", kDefaultFamily},
      {"batang", "NanumMyeongjo"},
      {"batangche", "NanumMyeongjo"},
      {"gungsuh", "NanumMyeongjo"},
      {"sans-serif", kDefaultFamily},
      {"tahoma", kLatinFallback},
      {"arial", kLatinFallback},
      {"helvetica", kLatinFallback},
      {"verdana", kLatinFallback},
      {"segoe ui", kLatinFallback},
      {"times new roman", "DejaVu Serif"},
      {"serif", "DejaVu Serif"},
      {"courier new", "DejaVu Sans Mono"},
      {"courier", "DejaVu Sans Mono"},
      {"monospace", "DejaVu Sans Mono"},
  };
  return table;
}

// Folds only ASCII A to Z, so bytes of multi-byte UTF-8 characters (all at least 0x80) pass
// through unchanged and non-ASCII keys must match byte for byte.
std::string lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Initialised once on first use; a failed FT_Init_FreeType leaves it null for the life of the
// process, and openFace then stores a null face for every file.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// fontconfig's state goes at exit, unless a drawing call is still running.
void finishFontconfig() {
  // The drawing lock is recursive, so try_lock fails only while another thread holds it; in that
  // case fontconfig is left set up rather than torn down under a running call.
  if (lock().try_lock()) {
    FcFini();
    lock().unlock();
  }
}

// FcInit runs once; the exit handler is registered only after it succeeds, so FcFini never runs
// without a matching FcInit.
bool fontconfig() {
  static bool ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(finishFontconfig);
    return true;
  }();
  return ready;
}

// A font file and the face index inside it, which is non-zero for faces within font collections.
struct Match {
  std::string file;
  int index = 0;
};

// The installed face of exactly this family closest to the weight and
// slant; `any` takes whatever fontconfig offers instead.
bool match(const std::string& family, bool bold, bool italic, Match& out, bool any = false) {
  if (!fontconfig()) return false;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  // Configuration and default substitution fill in the fields FcFontMatch compares, such as
  // language and size, before matching.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  if (!m) return false;
  // FcFontMatch returns its best candidate even when that face belongs to another family, so
  // unless `any` is set, one of the match's family names must equal the requested one, ignoring
  // ASCII case.
  bool found = any;
  FcChar8* name = nullptr;
  for (int i = 0; !found && FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    found = lower(reinterpret_cast<const char*>(name)) == lower(family);
  FcChar8* file = nullptr;
  if (found && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    out.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
  } else {
    found = false;
  }
  FcPatternDestroy(m);
  return found;
}

// One FreeType face per font file, kept for the life of the process.
FT_Face openFace(const Match& m) {
  // Allocated and never freed, so faces stay valid for calls made during exit, after static
  // destructors have run.
  static auto& faces = *new std::map<std::pair<std::string, int>, FT_Face>;
  auto key = std::make_pair(m.file, m.index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  // Files that fail to open or hold only bitmap strikes are recorded as null too, so they are not
  // tried again.
  if (!library() || FT_New_Face(library(), m.file.c_str(), m.index, &face) != 0 || !FT_IS_SCALABLE(face)) {
    if (face) FT_Done_Face(face);
    face = nullptr;
  }
  faces[key] = face;
  return face;
}

// Returns a pointer into a map whose entries are never erased; std::map nodes do not move, so
// RealFont chains can hold it. Returns null when the face cannot be opened.
FaceUse* use(const Match& m, bool bold, bool italic) {
  // Kept for the life of the process: realized fonts point at them.
  static auto& uses = *new std::map<std::tuple<std::string, int, bool, bool>, FaceUse>;
  FT_Face face = openFace(m);
  if (!face) return nullptr;
  // The face file's own style says what has to be made up.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // A face counts as bold by its style flag or by an OS/2 weight class of 600 or more; synthetic
  // bold is applied only when neither holds.
  bool boldFace = (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
  bool embolden = bold && !boldFace, oblique = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  // The key holds what must be synthesised, not what was asked, so a bold request on a real bold
  // face shares the entry of a plain request on that face.
  FaceUse& u = uses[std::make_tuple(m.file, m.index, embolden, oblique)];
  u = FaceUse{face, embolden, oblique};
  return &u;
}

// Scales font units to pixels with integer arithmetic, rounding up or to nearest; for example, 250
// units at 13 ppem with 1000 upem gives 3250, so 4 rounded up or 3 to nearest.
int64_t scaled(int64_t units, int ppem, FT_UShort upem, bool up) {
  int64_t v = units * ppem;
  return up ? (v + upem - 1) / upem : (v + upem / 2) / upem;
}

// The face of the chain that has the character, and its glyph.
FaceUse* faceFor(RealFont& f, char32_t ch, FT_UInt& glyph) {
  // The first face in the chain with a glyph for the character wins.
  for (FaceUse* u : f.chain) {
    glyph = FT_Get_Char_Index(u->face, ch);
    if (glyph) return u;
  }
  glyph = 0;
  // No face has the character: the primary face's glyph 0, its missing-glyph shape, is drawn
  // instead.
  return f.chain.empty() ? nullptr : f.chain.front();
}

// Loads the glyph as an outline in the font's size, with synthetic bold or
// italic applied; the slot holds it. Returns the whole-pixel advance.
bool loadGlyph(RealFont& f, char32_t ch, FT_GlyphSlot& slot, int& advance) {
  FT_UInt glyph;
  FaceUse* u = faceFor(f, ch, glyph);
  if (!u) return false;
  // Faces are shared by RealFonts of every size, so the pixel size is set again before each load;
  // unhinted loading without bitmaps keeps the metrics the same on every machine.
  if (FT_Set_Pixel_Sizes(u->face, 0, static_cast<FT_UInt>(f.ppem)) != 0 ||
      FT_Load_Glyph(u->face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      u->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return false;
  // The slot belongs to the shared face and the next load on that face overwrites it, so callers
  // use it before any other glyph call.
  slot = u->face->glyph;
  // linearHoriAdvance is 16.16 fixed point; adding half before shifting rounds to the nearest
  // pixel, for example 9.5 px becomes 10.
  advance = static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16);
  if (u->embolden) {
    // The stroke grows by about one pixel per 24 ppem, never less than one: 16 ppem gives 1, 36
    // gives 2, 60 gives 3. The outline is widened in 26.6 units, and the advance grows to match.
    int px = std::max(1, (f.ppem + 12) / 24);
    FT_Outline_EmboldenXY(&slot->outline, px * 64, 0);
    advance += px;
  }
  if (u->oblique) {
    // A 16.16 shear matrix that moves each point right in proportion to its height, slanting the
    // glyph.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  return true;
}

}  // namespace

// Returns a RealFont shared by every logical font with the same key, or null when neither the
// requested families, the fallbacks nor any sans-serif match can be opened.
std::shared_ptr<RealFont> realize(const LOGFONTW& lf) {
  // Never freed; entries can be dropped by the size check below, but Font objects keep their own
  // shared_ptr to the RealFont.
  static auto& cache = *new std::map<std::tuple<std::string, int, bool, bool, bool>, std::shared_ptr<RealFont>>;
  // Copying into an array one element longer, filled with zeros, keeps the name terminated even
  // when every LF_FACESIZE character is used.
  char16_t face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
  std::string requested = utf16ToUtf8(face);
  // Bold starts at FW_SEMIBOLD, so weights from FW_SEMIBOLD up all share the bold key and face.
  bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0, underline = lf.lfUnderline != 0;
  // The size: a negative height is the em, a positive one the whole cell.
  int64_t height = lf.lfHeight;
  // The height is clamped only for the key; the metrics below use the full value.
  auto key = std::make_tuple(lower(requested), static_cast<int>(std::clamp<int64_t>(height, -100000, 100000)), bold,
                             italic, underline);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  auto alias = aliases().find(lower(requested));
  std::vector<std::string> families;
  // The requested family or its alias comes first, then the default and Latin fallbacks, which
  // supply glyphs the first face lacks.
  families.push_back(alias != aliases().end() ? alias->second : requested);
  families.push_back(kDefaultFamily);
  families.push_back(kLatinFallback);
  auto f = std::make_shared<RealFont>();
  for (const auto& family : families) {
    Match m;
    if (!match(family, bold, italic, m)) continue;
    FaceUse* u = use(m, bold, italic);
    // A family that resolves to an entry already in the chain, such as a request for the default
    // family itself, is not added twice.
    if (!u || std::find(f->chain.begin(), f->chain.end(), u) != f->chain.end()) continue;
    // The reported family is the first one that matched, not the name that was asked for.
    if (f->chain.empty()) f->family = utf8ToUtf16(family);
    f->chain.push_back(u);
  }
  Match any;
  // Last resort: whatever fontconfig offers for sans-serif, of any family, named after the face's
  // own family name.
  if (f->chain.empty() && match("sans-serif", bold, italic, any, true)) {
    if (FaceUse* u = use(any, bold, italic)) {
      f->chain.push_back(u);
      f->family = utf8ToUtf16(u->face->family_name ? u->face->family_name : "");
    }
  }
  if (f->chain.empty()) return nullptr;

  FT_Face primary = f->chain.front()->face;
  // A upem of 0 is replaced by 1000 so that scaled never divides by zero.
  FT_UShort upem = primary->units_per_EM ? primary->units_per_EM : 1000;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
  // The OS/2 Windows ascent and descent are preferred, with FreeType's ascender and descender as
  // the fallback; if their sum is not positive, the em is used as the cell.
  int64_t winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : primary->ascender;
  int64_t winDescent = os2 && os2->usWinDescent ? os2->usWinDescent : -primary->descender;
  if (winAscent + winDescent <= 0) winAscent = upem, winDescent = 0;
  // Example with a positive height: 20 px cell, ascent 1100, descent 300, total 1400 units; then
  // (20 × upem + 700) / 1400 with upem 1000 gives 14 ppem. A height of zero takes the default of
  // 16.
  int64_t ppem = height < 0 ? -height : height > 0 ? (height * upem + (winAscent + winDescent) / 2) / (winAscent + winDescent)
                                                   : kDefaultPpem;
  f->ppem = static_cast<int>(std::clamp<int64_t>(ppem, 1, 1024));
  f->ascent = static_cast<int>(scaled(winAscent, f->ppem, upem, true));
  f->descent = static_cast<int>(scaled(winDescent, f->ppem, upem, true));
  // Internal leading is the part of the cell above the em, never negative.
  f->internalLeading = std::max(0, f->ascent + f->descent - f->ppem);
  f->maxWidth = static_cast<int>(scaled(primary->max_advance_width, f->ppem, upem, true));
  f->weight = bold ? FW_BOLD : FW_NORMAL;
  f->italic = italic;
  f->underline = underline;
  // FreeType's underline position is negative below the baseline, so it is negated; the position
  // and thickness are each at least one pixel.
  f->underlineTop = std::max<int>(1, static_cast<int>(scaled(-primary->underline_position, f->ppem, upem, false)));
  f->underlineSize = std::max<int>(1, static_cast<int>(scaled(primary->underline_thickness, f->ppem, upem, false)));
  if (os2 && os2->xAvgCharWidth > 0)
    f->avgWidth = static_cast<int>(scaled(os2->xAvgCharWidth, f->ppem, upem, false));
  else
    f->avgWidth = glyphMetrics(*f, U'x').advance();
  // Past 256 entries the whole cache is dropped at once instead of evicting single entries.
  if (cache.size() > 256) cache.clear();
  cache[key] = f;
  return f;
}

// Results are cached per font; a glyph that fails to load gives all zeros.
GlyphMetrics glyphMetrics(RealFont& f, char32_t ch) {
  auto it = f.measured.find(ch);
  if (it != f.measured.end()) return it->second;
  GlyphMetrics g;
  FT_GlyphSlot slot;
  int advance = 0;
  if (loadGlyph(f, ch, slot, advance)) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if (slot->outline.n_points > 0 && box.xMax > box.xMin) {
      // The box is in 26.6 units: the left edge is floored and the right edge ceiled. For example,
      // xMin 70 and xMax 520 give left 1 and right 9, so b is 8, and with an advance of 10, c is
      // 1.
      int left = static_cast<int>(box.xMin >> 6), right = static_cast<int>((box.xMax + 63) >> 6);
      g.a = left;
      g.b = right - left;
      g.c = advance - right;
    } else {
      // An empty outline, such as a space, puts its whole advance in c.
      g.c = advance;
    }
  }
  // Past 4096 entries, new characters are measured again on every call instead of cached.
  if (f.measured.size() < 4096) f.measured[ch] = g;
  return g;
}

// Nothing is drawn for characters with empty outlines, unloadable glyphs or failed rendering.
void renderGlyph(RealFont& f, char32_t ch, const std::function<void(int x, int y, int coverage)>& pixel) {
  FT_GlyphSlot slot;
  int advance;
  if (!loadGlyph(f, ch, slot, advance) || slot->outline.n_points == 0) return;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  // bitmap_top is the distance from the baseline up to the first row, so y is negative above the
  // baseline.
  for (unsigned row = 0; row < bm.rows; ++row) {
    const unsigned char* line = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col)
      if (line[col]) pixel(slot->bitmap_left + static_cast<int>(col), static_cast<int>(row) - slot->bitmap_top, line[col]);
  }
}

std::vector<std::u16string> fontFamilies() {
  // A std::set both sorts the names and keeps each only once.
  std::set<std::string> names;
  if (fontconfig()) {
    FcPattern* p = FcPatternCreate();
    // The family names come paired with their languages, so the name at index k has its language
    // at index k too.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* set = FcFontList(nullptr, p, os);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      FcChar8* lang = nullptr;
      std::string chosen;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        if (chosen.empty()) chosen = reinterpret_cast<const char*>(name);
        // The English name is preferred when a face lists several; otherwise the first name is
        // kept.
        if (FcPatternGetString(set->fonts[i], FC_FAMILYLANG, k, &lang) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0) {
          chosen = reinterpret_cast<const char*>(name);
          break;
        }
      }
      if (!chosen.empty()) names.insert(chosen);
    }
    // A Korean handset lists its own faces by their Korean names; each stands for an installed family here.
    // (The installed families it checks are Latin names, so adding Korean ones cannot change the check.)
    for (const auto& entry : aliases())
      if (!entry.first.empty() && static_cast<unsigned char>(entry.first[0]) >= 0x80 && names.count(entry.second))
        names.insert(entry.first);
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
  }
  std::vector<std::u16string> out;
  for (const auto& n : names) out.push_back(utf8ToUtf16(n));
  return out;
}

}  // namespace gdi
}  // namespace hs
