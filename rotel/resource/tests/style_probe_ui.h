// A UI delegate for tests and fuzzing whose style record holds one field of every kind the file reader offers, in
// the order readStyle reads them (make_skin_fixtures.py writes such a record).
#pragma once
#include "component_ui.h"
#include "object_ref.h"
#include "resource_file_reader.h"
#include "t_background.h"
#include "t_font.h"
#include "t_image.h"

// Reads one value of every kind TResourceFileReader offers, one after another, into public fields
// that a test can inspect afterwards. Each read takes the next bytes of the record, so the order
// of the calls in readStyle is the record's layout and must match it field for field. The class
// record functions below let the class table create a probe by name, and copyFrom copies only
// localRef, into copied.
class TStyleProbeUi : public TComponentUi {
  JEP_DECLARE_CLASS()

 public:
  // Returns true whatever the reads produced, so the result says nothing about the record's
  // contents; a test checks the fields instead.
  bool readStyle(TResourceFileReader* r) override {
    byte = r->readInt8();
    word = r->readInt16();
    number = r->readInt32();
    flag = r->readBool();
    colour = r->readColor();
    r->readString(empty);
    r->readString(korean);
    r->readText(inlineText);
    r->readText(localRef);
    r->readText(otherRef);
    local = r->readImageRef();
    other = r->readImageRef();
    unknown = r->readImageRef();
    font = r->readFontRef();
    noBackground = r->readBackground();
    background = r->readBackground();
    rect = r->readRectangle();
    point = r->readPoint();
    size = r->readDimension();
    margin = r->readMargin();
    tail = r->readInt32();
    return true;
  }
  void copyFrom(TComponentUi* source) override { copied = static_cast<TStyleProbeUi*>(source)->localRef; }

  int byte = 0, word = 0, number = 0, colour = 0, tail = 0;
  bool flag = false;
  TString empty = "x", korean, inlineText, localRef, otherRef, copied;
  TObjectRef<TImage> local, other, unknown;
  TObjectRef<TFont> font;
  TObjectRef<TBackground> noBackground, background;
  TRectangle rect;
  CJepPoint point;
  TDimension size;
  TMargin margin;
};

inline TObject* TStyleProbeUi::createInstance() { return new TStyleProbeUi(); }
inline const TClass* TStyleProbeUi::staticClass() {
  static const TClass record = {"TStyleProbeUi", &TStyleProbeUi::createInstance};
  return &record;
}
inline bool TStyleProbeUi::isClass(const TClass* c) { return c == staticClass(); }
// Answers only from TComponentUi's record, so a probe counts as a kind of component delegate.
inline bool TStyleProbeUi::isKindOf(const TClass* c) {
  return TComponentUi::isClass(c) || TComponentUi::isKindOf(c);
}
inline const TClass* TStyleProbeUi::getClass() const { return staticClass(); }
