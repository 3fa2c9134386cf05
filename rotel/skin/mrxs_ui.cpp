// The skin delegates' shared frame.
#include "mrxs_ui.h"

#include "boxed_values.h"
#include "resource_file_reader.h"
#include "t_application.h"
#include "t_component.h"

// The scratch copy must be an MrxsUi for readSkin to run on it; a copy of any other class refuses
// the record.
bool MrxsUi::readStyle(TResourceFileReader* reader) {
  if (!reader) return false;
  // The scratch starts from this delegate's values, so that a record that ends early changes nothing.
  TObjectRef<TComponentUi> scratch(getUnshared(true));
  auto* skin = dynamic_cast<MrxsUi*>(scratch.get());
  if (!skin) return false;
  // Both checks are needed: readSkin answers only for the fields it read, while isDamaged reports
  // a record that ran short or out of its section.
  bool ok = skin->readSkin(reader);
  if (!ok || reader->isDamaged()) return false;
  // clone with a target copies the scratch's values onto this delegate, so the values change only
  // here, after a whole read.
  skin->clone(this);
  return true;
}

// The end of the readSkin chain reads nothing; each override calls its parent first, so parent
// fields come first in the record.
bool MrxsUi::readSkin(TResourceFileReader*) { return true; }

namespace mrxs_text {

namespace {

// Both tables are indexed by Pair, so their order must stay FOCUSED, FOCUSABLE, DISABLED.
const char* const kFontKeys[] = {"fontInfo.focusedFont", "fontInfo.focusableFont", "fontInfo.disabledFont"};
const char* const kColourKeys[] = {"fontInfo.focusedFontColor", "fontInfo.focusableFontColor",
                                   "fontInfo.disabledFontColor"};

}  // namespace

Pair paintPair(TComponent* c) {
  if (!c->isEnabled() || !c->isFocusable()) return DISABLED;
  // In touch mode focus alone is not enough: a focused but unpressed component paints with the
  // focusable pair.
  if (c->isFocused() && (!TApplication::isTouchMode() || c->isPressed())) return FOCUSED;
  return FOCUSABLE;
}

Pair layoutPair(TComponent* c) {
  if (!c->isEnabled() || !c->isFocusable()) return DISABLED;
  return c->isFocused() ? FOCUSED : FOCUSABLE;
}

TFont* fontOverride(TComponent* c, Pair pair) { return dynamic_cast<TFont*>(c->get(TString(kFontKeys[pair]))); }

bool colourOverride(TComponent* c, Pair pair, TColor* out) {
  TString text;
  if (!c->getTextProperty(kColourKeys[pair], text)) return false;
  *out = TColor(static_cast<uint32_t>(text.toInt()));
  return true;
}

bool refreshFont(TObjectRef<TFont>& font) {
  if (font.isNull()) return false;
  TString face = TApplication::getFontName();
  if (font->getFontName() == face) return false;
  int size = font->getFontSize();
  auto style = static_cast<FontStyle>(font->getFontStyle());
  // A size class of -1 means the font has none, so the new font takes the pixel size from
  // getFontSizeEx instead.
  TObjectRef<TFont> made(size == -1 ? new TFont(face.c_str(), font->getFontSizeEx(), style, 0)
                                    : new TFont(face.c_str(), static_cast<FontSize>(size), style));
  if (made.isNull()) return false;
  // The caller's reference now holds the new font; the old one is released through it.
  font = made.get();
  return true;
}

}  // namespace mrxs_text
