// orbxml's parser: NUL-terminated text to a document tree.
//
// The subset is deliberately small and lenient, and widgets' files depend on
// its rules: an XML declaration is required; an element holds text, one CDATA
// section or child elements (comments allowed between children); end-tag
// names are not compared with their start tags. Every step checks the end of
// the text before it reads, sibling lists are walked in a loop and nesting is
// bounded, so no input reads past the text or exhausts the stack.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "orbxml_internal.h"
#include "wp_runtime.h"

namespace orbxml_detail {

const Entity kEntities[5] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

void debugPrint(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  wp_printf("%s", line);
}

OrbxmlNode* newNode(const char* name, size_t nameLength) {
  auto* node = static_cast<OrbxmlNode*>(wp_zalloc(sizeof(OrbxmlNode) + nameLength + 1));
  if (node && name) {
    std::memcpy(inlineName(node), name, nameLength);
    node->name = inlineName(node);
  }
  return node;
}

OrbxmlAttribute* newAttribute(const char* name, size_t nameLength, size_t valueLength) {
  auto* a = static_cast<OrbxmlAttribute*>(wp_zalloc(sizeof(OrbxmlAttribute) + nameLength + 1 + valueLength + 1));
  if (!a) return nullptr;
  if (nameLength) std::memcpy(inlineName(a), name, nameLength);
  a->name = inlineName(a);
  a->value = inlineValue(a);
  return a;
}

char* inlineName(OrbxmlNode* node) { return reinterpret_cast<char*>(node + 1); }
char* inlineName(OrbxmlAttribute* attribute) { return reinterpret_cast<char*>(attribute + 1); }
char* inlineValue(OrbxmlAttribute* attribute) {
  char* name = inlineName(attribute);
  return name + std::strlen(name) + 1;
}

const char* replaceString(char** field, const char* inlinePlace, const char* text) {
  char* copy = text ? copyBytes(text, std::strlen(text)) : nullptr;
  if (!copy) return nullptr;
  if (*field != inlinePlace) wp_free(*field);
  *field = copy;
  return copy;
}

char* copyBytes(const char* text, size_t n) {
  char* copy = static_cast<char*>(wp_zalloc(n + 1));
  if (copy && n) std::memcpy(copy, text, n);
  return copy;
}

void freeAttributeList(OrbxmlAttribute* attribute) {
  while (attribute) {
    OrbxmlAttribute* next = attribute->next;
    if (attribute->name != inlineName(attribute)) wp_free(attribute->name);
    if (attribute->value != inlineValue(attribute)) wp_free(attribute->value);
    wp_free(attribute);
    attribute = next;
  }
}

void freeNodeChain(OrbxmlNode* node) {
  // No recursion: trees built through the tree functions may nest without bound. A node's
  // children are moved in front of its following siblings before it goes, so each child
  // list is walked once.
  while (node) {
    if (OrbxmlNode* child = node->firstChild) {
      OrbxmlNode* last = child;
      while (last->next) last = last->next;
      last->next = node->next;
      node->next = child;
      node->firstChild = nullptr;
    }
    OrbxmlNode* next = node->next;
    freeAttributeList(node->attributes);
    if (node->name != inlineName(node)) wp_free(node->name);
    wp_free(node->text);
    wp_free(node);
    node = next;
  }
}

void appendAttribute(OrbxmlNode* node, OrbxmlAttribute* attribute) {
  OrbxmlAttribute** link = &node->attributes;
  while (*link) link = &(*link)->next;
  *link = attribute;
}

}  // namespace orbxml_detail

using namespace orbxml_detail;

namespace {

thread_local int lastError = 0;

inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The byte a character reference stands for: its low eight bits, a NUL read as a space so
// that a decoded text never ends early.
char referencedByte(uint32_t value) {
  char byte = static_cast<char>(value & 0xFF);
  return byte == 0 ? ' ' : byte;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  Parser(const char* text, size_t length) : p_(text), end_(text + length) {}

  int parseDocument(OrbxmlNode* document) {
    int rc = parseDeclarations(document);
    if (rc < 0) return rc;
    skipSpace();
    // Comments before the root are passed over; anything else but an element
    // there would leave a node without a name.
    while (startsWith("<!--")) {
      bool closed = false;
      rc = skipComment(&closed);
      if (rc < 0) return rc;
      skipSpace();
    }
    if (!atStartTag()) return fail(ORBXML_ERR_SYNTAX);
    return parseElementList(nullptr, document, 0);
  }

  int fail(int error) {
    debugPrint("xml parser has error (no:%d)!!!\n", error);
    debugPrint("error position : %.64s ...\n", p_ < end_ ? p_ : "");
    return error;
  }
  int failMemory(int error, const char* what) {
    debugPrint("xml parser has error (no:%d)!!!\n", error);
    debugPrint("error position : %.64s ...\n", what);
    return error;
  }

 private:
  bool startsWith(const char* s) const {
    size_t n = std::strlen(s);
    return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
  }
  // '<' followed by a name: not an end tag, a comment, CDATA or a processing instruction.
  bool atStartTag() const {
    return end_ - p_ >= 2 && p_[0] == '<' && p_[1] != '/' && p_[1] != '!' && p_[1] != '?';
  }
  void skipSpace() {
    while (p_ < end_ && isSpace(*p_)) ++p_;
  }
  // Reads bytes up to white space, '>', '/', (for attribute names also '=' and '?') or the end;
  // returns the start.
  const char* readName(bool attribute) {
    const char* start = p_;
    while (p_ < end_) {
      char c = *p_;
      if (isSpace(c) || c == '>' || c == '/' || (attribute && (c == '=' || c == '?'))) break;
      ++p_;
    }
    return start;
  }

  // The XML declaration and any other processing instructions before the root.
  int parseDeclarations(OrbxmlNode* document) {
    bool found = false;
    for (;;) {
      const char* attempt = p_;
      skipSpace();
      if (!startsWith("<?")) {
        p_ = attempt;
        break;
      }
      p_ += 2;
      const char* name = readName(false);
      size_t nameLength = static_cast<size_t>(p_ - name);
      OrbxmlNode scratch{};
      int rc = parseAttributes(&scratch, /*quiet=*/true);
      if (rc == ORBXML_ERR_MEMORY) {
        freeAttributeList(scratch.attributes);
        return rc;
      }
      if (rc < 0 || !startsWith("?>")) {
        freeAttributeList(scratch.attributes);
        p_ = attempt;
        break;
      }
      p_ += 2;
      bool isXml = nameLength >= 3 && std::memcmp(name, "xml", 3) == 0;
      if (isXml) found = true;
      if (isXml && !document->attributes && scratch.attributes) {
        document->attributes = scratch.attributes;
      } else {
        freeAttributeList(scratch.attributes);
      }
    }
    if (!found) return fail(ORBXML_ERR_SYNTAX);
    return 0;
  }

  // Attributes of a start tag (or a processing instruction), appended in order.
  // Quiet attempts report nothing: a failed instruction only ends the declarations.
  int parseAttributes(OrbxmlNode* node, bool quiet) {
    for (;;) {
      skipSpace();
      const char* name = readName(true);
      const char* nameEnd = p_;
      skipSpace();
      if (p_ >= end_ || *p_ != '=') {
        p_ = nameEnd;
        return 0;
      }
      ++p_;
      skipSpace();
      if (p_ >= end_) return quiet ? ORBXML_ERR_SYNTAX : fail(ORBXML_ERR_SYNTAX);
      ++p_;  // the opening quote, whichever byte it is
      const char* value = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\'' && *p_ != '>') ++p_;
      if (p_ >= end_) return quiet ? ORBXML_ERR_SYNTAX : fail(ORBXML_ERR_SYNTAX);
      OrbxmlAttribute* attribute =
          newAttribute(name, static_cast<size_t>(nameEnd - name), static_cast<size_t>(p_ - value));
      if (!attribute) return failMemory(ORBXML_ERR_MEMORY, "attr node");
      int rc = decode(value, p_, attribute->value);
      if (rc < 0) {
        freeAttributeList(attribute);
        return quiet ? rc : fail(rc);
      }
      appendAttribute(node, attribute);
      ++p_;  // the terminating byte
    }
  }

  // Entity decoding of [from, to) into a new zero-filled buffer.
  static int decodeNew(const char* from, const char* to, char** out) {
    char* text = static_cast<char*>(wp_zalloc(static_cast<size_t>(to - from) + 1));
    if (!text) return ORBXML_ERR_MEMORY;
    int rc = decode(from, to, text);
    if (rc < 0) {
      wp_free(text);
      return rc;
    }
    *out = text;
    return 0;
  }

  // Entity decoding of [from, to) into `text`, which has room for its length and
  // a terminator and is zero-filled (decoded text is never longer).
  static int decode(const char* from, const char* to, char* text) {
    size_t length = static_cast<size_t>(to - from);
    if (!std::memchr(from, '&', length)) {
      std::memcpy(text, from, length);
      return 0;
    }
    char* w = text;
    const char* s = from;
    while (s < to) {
      if (*s != '&') {
        *w++ = *s++;
        continue;
      }
      if (to - s >= 3 && s[1] == '#' && s[2] == 'x') {
        int high = to - s >= 5 ? hexValue(s[3]) : -1;
        int low = to - s >= 5 ? hexValue(s[4]) : -1;
        if (high < 0 || low < 0) return ORBXML_ERR_ENTITY;
        *w++ = referencedByte(static_cast<uint32_t>(high * 16 + low));
        s += 5;
        if (s < to) ++s;  // the ';'
      } else if (to - s >= 2 && s[1] == '#') {
        const char* semi = static_cast<const char*>(std::memchr(s + 2, ';', static_cast<size_t>(to - s - 2)));
        if (!semi) return ORBXML_ERR_ENTITY;
        // As atoi would read it, without its overflow: only the low eight bits count.
        const char* d = s + 2;
        while (d < semi && isSpace(*d)) ++d;
        bool negative = d < semi && *d == '-';
        if (d < semi && (*d == '-' || *d == '+')) ++d;
        uint32_t value = 0;
        while (d < semi && *d >= '0' && *d <= '9') value = value * 10u + static_cast<uint32_t>(*d++ - '0');
        if (negative) value = 0u - value;
        *w++ = referencedByte(value);
        s = semi + 1;
      } else {
        const char* semi = static_cast<const char*>(std::memchr(s, ';', static_cast<size_t>(to - s)));
        const Entity* found = nullptr;
        if (semi) {
          size_t n = static_cast<size_t>(semi - s) + 1;
          for (const Entity& e : kEntities)
            if (e.length == n && std::memcmp(s, e.text, n) == 0) {
              found = &e;
              break;
            }
        }
        if (!found) return ORBXML_ERR_ENTITY;
        *w++ = found->character;
        s = semi + 1;
      }
    }
    return 0;
  }

  // A comment at "<!--": up to the first "--", and a '>' right after it.
  int skipComment(bool* closed) {
    const char* start = p_ + 4;
    const char* q = start;
    while (end_ - q >= 2 && !(q[0] == '-' && q[1] == '-')) ++q;
    if (end_ - q < 2) return fail(ORBXML_ERR_SYNTAX);
    p_ = q + 2;
    *closed = p_ < end_ && *p_ == '>';
    if (*closed) ++p_;
    return 0;
  }

  // The element at p_ (a start tag) and its following siblings.
  int parseElementList(OrbxmlNode* parent, OrbxmlNode* owner, int depth) {
    if (depth >= kOrbxmlMaxDepth) return fail(ORBXML_ERR_SYNTAX);
    OrbxmlNode* previous = nullptr;
    for (;;) {
      ++p_;  // '<'
      const char* name = readName(false);
      if (p_ == name) return fail(ORBXML_ERR_SYNTAX);
      OrbxmlNode* node = newNode(name, static_cast<size_t>(p_ - name));
      if (!node) return failMemory(ORBXML_ERR_MEMORY, "xml node");
      node->parent = parent;
      node->previous = previous;
      if (previous)
        previous->next = node;
      else
        owner->firstChild = node;
      int rc = parseElement(node, depth);
      if (rc < 0) return rc;
      previous = node;
      // Siblings: comments are passed over; anything else ends the list.
      for (;;) {
        skipSpace();
        if (!startsWith("<!--")) break;
        bool closed = false;
        rc = skipComment(&closed);
        if (rc < 0) return rc;
      }
      if (!atStartTag()) return 0;
    }
  }

  // The rest of an element after its name.
  int parseElement(OrbxmlNode* node, int depth) {
    int rc = parseAttributes(node, false);
    if (rc < 0) return rc;
    if (startsWith("/>")) {
      // stays: the content step sees the empty element
    } else if (p_ < end_ && *p_ == '>') {
      ++p_;
    } else {
      return fail(ORBXML_ERR_SYNTAX);
    }
    rc = parseContent(node, depth);
    if (rc < 0) return rc;
    skipSpace();
    if (startsWith("</")) {
      p_ += 2;
      readName(false);
      OrbxmlNode scratch{};
      rc = parseAttributes(&scratch, false);
      freeAttributeList(scratch.attributes);
      if (rc < 0) return rc;
      if (p_ >= end_ || *p_ != '>') return fail(ORBXML_ERR_SYNTAX);
      ++p_;
      return 0;
    }
    if (startsWith("/>")) {
      p_ += 2;
      return 0;
    }
    return fail(ORBXML_ERR_CONTENT);
  }

  int parseContent(OrbxmlNode* node, int depth) {
    skipSpace();
    if (startsWith("<!--")) {
      bool closed = false;
      int rc = skipComment(&closed);
      if (rc < 0) return rc;
      const char* afterComment = p_;
      skipSpace();
      if (atStartTag()) return parseElementList(node, node, depth + 1);
      p_ = afterComment;
      return closed ? 0 : fail(ORBXML_ERR_SYNTAX);
    }
    if (startsWith("<![CDATA[")) {
      const char* start = p_ + 9;
      const char* q = start;
      while (end_ - q >= 3 && std::memcmp(q, "]]>", 3) != 0) ++q;
      if (end_ - q < 3 || q + 3 == end_) return fail(ORBXML_ERR_SYNTAX);
      node->text = copyBytes(start, static_cast<size_t>(q - start));
      if (!node->text) return failMemory(ORBXML_ERR_MEMORY, "xml node");
      node->textKind = ORBXML_TEXT_CDATA;
      p_ = q + 3;
      return 0;
    }
    if (startsWith("/>")) return 0;
    if (startsWith("<?")) return fail(ORBXML_ERR_SYNTAX);
    if (atStartTag()) return parseElementList(node, node, depth + 1);
    // Text up to the next '<', trailing white space kept.
    const char* start = p_;
    const char* q = static_cast<const char*>(std::memchr(p_, '<', static_cast<size_t>(end_ - p_)));
    if (!q) return fail(ORBXML_ERR_SYNTAX);
    int rc = decodeNew(start, q, &node->text);
    if (rc == ORBXML_ERR_ENTITY) return fail(rc);
    if (rc < 0) return failMemory(ORBXML_ERR_MEMORY, "xml node");
    node->textKind = ORBXML_TEXT_PLAIN;
    p_ = q;
    return 0;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

OrbxmlNode* orbxml_parse(const char* text) {
  lastError = 0;
  if (!text) {
    lastError = ORBXML_ERR_SYNTAX;
    return nullptr;
  }
  Parser parser(text, std::strlen(text));
  OrbxmlNode* document = newNode();
  if (!document) {
    lastError = parser.failMemory(ORBXML_ERR_DOCUMENT_MEMORY, "doc node");
    return nullptr;
  }
  int rc = parser.parseDocument(document);
  if (rc < 0) {
    lastError = rc;
    orbxml_free_document(document);
    return nullptr;
  }
  return document;
}

OrbxmlNode* orbxml_parse_text(const char* text) { return orbxml_parse(text); }

int orbxml_last_error(void) { return lastError; }
