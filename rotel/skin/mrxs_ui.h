// What every delegate of the default skin "mrxs" shares: its skin record read whole or not at all, and the rules
// by which the label family picks its text font and colour from the component state.
#pragma once
#include "component_ui.h"
#include "object_ref.h"
#include "t_font.h"

class TComponent;
class TResourceFileReader;

// The base of the skin's delegates. The skin reader calls readStyle, which reads the record into a scratch
// delegate of the same class through the readSkin chain and takes the values only when the record was read whole
// inside its section: a short or lying record leaves the delegate with the values it had.
class MrxsUi : public TComponentUi {
 public:
  bool readStyle(TResourceFileReader* reader) final;
  // The class's own record fields after its parent's; also reads a nested delegate's record in place. False stops
  // the loading.
  virtual bool readSkin(TResourceFileReader* reader);
};

// The rectangle inside the margin.
inline TRectangle shrunk(TRectangle r, const TMargin& m) {
  r.shrink(m);
  return r;
}

// The three font-colour pairs of the label family and the state rules over them.
namespace mrxs_text {

enum Pair { FOCUSED = 0, FOCUSABLE = 1, DISABLED = 2 };

// Painting: focused when enabled, focusable and focused with key mode on or the component pressed; focusable when
// enabled and focusable; otherwise disabled.
Pair paintPair(TComponent* c);
// Layout ignores touch mode and the pressed state: focused, focusable or disabled by the flags alone.
Pair layoutPair(TComponent* c);
// The component's "fontInfo.*Font" object for the pair, or null.
TFont* fontOverride(TComponent* c, Pair pair);
// The component's "fontInfo.*FontColor" decimal text for the pair; false without one.
bool colourOverride(TComponent* c, Pair pair, TColor* out);
// Replaces the skin font by one of the application's font face, the same style and size class (or pixel size);
// false with no font, the same face, or when the new font cannot be made.
bool refreshFont(TObjectRef<TFont>& font);

}  // namespace mrxs_text
