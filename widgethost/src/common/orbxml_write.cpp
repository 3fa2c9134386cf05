// orbxml's writers: a document to a new text, or onto the debug output, in one layout
// (declaration line, one element per line indented by TABs). No control byte goes out raw
// (XML forbids all but tab, line feed and carriage return, which are kept), and a tree nested
// deeper than the parser reads is refused.
#include <cstring>

#include "orbxml_internal.h"
#include "wp_runtime.h"

using namespace orbxml_detail;

namespace {

// Where the writer's pieces go.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool append(const char* bytes, size_t n) = 0;
  bool append(const char* text) { return append(text, std::strlen(text)); }
};

// A growing text buffer: capacity doubles the need below 8 KiB, then grows by 4 KiB more.
class TextSink : public Sink {
 public:
  ~TextSink() override { wp_free(data_); }
  bool start() {
    data_ = static_cast<char*>(wp_zalloc(kInitial + 1));
    capacity_ = kInitial;
    return data_ != nullptr;
  }
  bool append(const char* bytes, size_t n) override {
    if (!data_) return false;
    size_t need = length_ + n;
    if (need > capacity_) {
      // Grows by half again: steps of a fixed size made writing a large tree take time in the square of its text.
      size_t capacity = need < 8192 ? need * 2 : need + need / 2;
      char* grown = static_cast<char*>(wp_realloc(data_, capacity + 1));
      if (!grown) {
        wp_free(data_);
        data_ = nullptr;
        return false;
      }
      data_ = grown;
      capacity_ = capacity;
    }
    std::memcpy(data_ + length_, bytes, n);
    length_ = need;
    data_[length_] = 0;
    return true;
  }
  char* take() {
    char* text = data_;
    data_ = nullptr;
    return text;
  }

 private:
  static constexpr size_t kInitial = 2048;
  char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
};

// The debug output, piece by piece.
class PrintSink : public Sink {
 public:
  bool append(const char* bytes, size_t n) override {
    // Pieces longer than the debug buffer go out in slices.
    while (n > 0) {
      int slice = n > 1000 ? 1000 : static_cast<int>(n);
      debugPrint("%.*s", slice, bytes);
      bytes += slice;
      n -= static_cast<size_t>(slice);
    }
    return true;
  }
};

const Entity* entityFor(char c) {
  for (const Entity& e : kEntities)
    if (e.character == c) return &e;
  return nullptr;
}

// Control bytes never go out raw: readers refuse them. Tab, line feed and carriage return
// stay as they are in texts; in attribute values readers would turn them into blanks.
bool isControl(char c, bool inAttribute) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20) return false;
  return inAttribute || (byte != '\t' && byte != '\n' && byte != '\r');
}

// XML holds no other control character, not even as a reference: those bytes are left out.
bool isForbidden(char c) { return isControl(c, false); }

// Writes text with each character of the entity table replaced by its entity, tab, line feed
// and carriage return of attribute values by their character references, and every other
// control byte left out.
bool appendEscaped(Sink& sink, const char* text, bool inAttribute = false) {
  static const char kHex[] = "0123456789ABCDEF";
  const char* run = text;
  for (const char* s = text; *s; ++s) {
    const Entity* e = entityFor(*s);
    if (!e && !isControl(*s, inAttribute)) continue;
    if (!sink.append(run, static_cast<size_t>(s - run))) return false;
    auto byte = static_cast<unsigned char>(*s);
    const char reference[] = {'&', '#', 'x', kHex[byte >> 4], kHex[byte & 0xF], ';'};
    bool ok = e ? sink.append(e->text, e->length) : isForbidden(*s) || sink.append(reference, sizeof reference);
    if (!ok) return false;
    run = s + 1;
  }
  return sink.append(run);
}

// A CDATA section holds its text raw: one holding a control byte or its own end marker
// is written as escaped text instead.
bool fitsCdata(const char* text) {
  for (const char* s = text; *s; ++s)
    if (isControl(*s, false)) return false;
  return !std::strstr(text, "]]>");
}

// Attribute values are escaped like texts, so that a value can never end its quotes
// (the parser ends a value at either quote or '>') or open markup.
bool appendAttributes(Sink& sink, const OrbxmlAttribute* a) {
  for (; a; a = a->next) {
    if (!sink.append(" ") || !sink.append(a->name ? a->name : "") || !sink.append("=\"") ||
        !appendEscaped(sink, a->value ? a->value : "", true) || !sink.append("\""))
      return false;
  }
  return true;
}

bool appendIndent(Sink& sink, int depth) {
  for (int i = 0; i < depth; ++i)
    if (!sink.append("\t", 1)) return false;
  return true;
}

// Nesting is bounded as the parser bounds it: a deeper tree is not written at all.
bool writeNodes(Sink& sink, const OrbxmlNode* node, int depth) {
  if (node && depth >= kOrbxmlMaxDepth) return false;
  for (; node; node = node->next) {
    const char* name = node->name ? node->name : "";
    if (!appendIndent(sink, depth) || !sink.append("<") || !sink.append(name) ||
        !appendAttributes(sink, node->attributes))
      return false;
    if (node->text) {
      if (!sink.append(">")) return false;
      bool ok = node->textKind == ORBXML_TEXT_CDATA && fitsCdata(node->text)
                    ? sink.append("<![CDATA[") && sink.append(node->text) && sink.append("]]>")
                    : appendEscaped(sink, node->text);
      if (!ok || !sink.append("</") || !sink.append(name) || !sink.append(">\n")) return false;
    } else if (!node->firstChild) {
      if (!sink.append(" />\n")) return false;
    } else {
      if (!sink.append(">\n") || !writeNodes(sink, node->firstChild, depth + 1) || !appendIndent(sink, depth) ||
          !sink.append("</") || !sink.append(name) || !sink.append(">\n"))
        return false;
    }
  }
  return true;
}

bool writeDocument(Sink& sink, const OrbxmlNode* document) {
  if (document->attributes) {
    if (!sink.append("<?xml") || !appendAttributes(sink, document->attributes) || !sink.append("?>\n"))
      return false;
  } else if (!sink.append("<?xml version=\"1.0\"?>\n")) {
    return false;
  }
  return writeNodes(sink, document->firstChild, 0);
}

}  // namespace

char* orbxml_to_text(OrbxmlNode* document) {
  if (!document) return nullptr;
  TextSink sink;
  if (!sink.start() || !writeDocument(sink, document)) return nullptr;
  return sink.take();
}

void orbxml_print(OrbxmlNode* document) {
  if (!document) return;
  PrintSink sink;
  writeDocument(sink, document);
}
