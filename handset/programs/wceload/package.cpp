// Reads the package description with libxml2, strictly: one <package> element whose children are known
// elements with known attributes, no document type (so no entities), and every path checked before anyone
// uses it.
#include "package.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace wceload {
namespace {

// Lowers ASCII letters only; every byte of a multi-byte UTF-8 character is 0x80 or above and
// passes unchanged, so a name such as "시작" keeps its bytes while "Game.LNK" becomes "game.lnk".
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only the end of `s` is lowered, so `tail` must already be lower case: "Chess.LNK" with ".lnk"
// gives true.
bool endsWithNoCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == tail;
}

// One component of a handset path: no character the handset's file names refuse, and not only dots and
// blanks (which the handset would take for "." or "..").
bool goodComponent(const std::string& c) {
  // The 255 is a count of bytes, not characters, so a Korean component of 86 three-byte characters
  // is refused.
  if (c.empty() || c.size() > 255) return false;
  // Refuses "..", ". ." and "..." but keeps "a." and ".x", which hold something besides dots and
  // blanks.
  bool onlyDots = true;
  for (unsigned char ch : c) {
    // No separator reaches this test, because components() splits at both '\' and '/'; a drive
    // such as "C:" fails on the ':'.
    if (ch < 0x20 || ch == 0x7f || std::strchr("<>:\"|?*", ch)) return false;
    if (ch != '.' && ch != ' ') onlyDots = false;
  }
  return !onlyDots;
}

// Splits at either separator; false when a component is bad (an empty one included).
bool components(const std::string& in, std::vector<std::string>& out) {
  // The loop runs to i == in.size() so the last component is checked too. A leading, trailing or
  // doubled separator leaves an empty component, which goodComponent refuses: "a\b/" splits into
  // "a", "b" and "" and fails.
  out.clear();
  std::string cur;
  for (size_t i = 0; i <= in.size(); ++i) {
    if (i == in.size() || in[i] == '\\' || in[i] == '/') {
      if (!goodComponent(cur)) return false;
      out.push_back(cur);
      cur.clear();
    } else {
      cur += in[i];
    }
  }
  return true;
}

// The parts come from components(), so none is empty and `out` is empty only before the first part
// is added.
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "\\") + p;
  return out;
}

// An attribute's text; false when it is missing.
bool attribute(xmlNodePtr node, const char* name, std::string& out) {
  // Looks up only an attribute without a namespace; the returned copy belongs to the caller and is
  // freed at once.
  xmlChar* v = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!v) return false;
  out = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return true;
}

// Every attribute of the element is one of `known`.
bool onlyAttributes(xmlNodePtr node, std::initializer_list<const char*> known) {
  // An attribute in a namespace is refused even when its local name is in `known`.
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    bool ok = a->ns == nullptr;
    bool listed = false;
    for (const char* k : known) listed |= std::strcmp(reinterpret_cast<const char*>(a->name), k) == 0;
    if (!ok || !listed) return false;
  }
  return true;
}

bool isBlank(const xmlChar* text) {
  // A null text counts as blank.
  for (; text && *text; ++text)
    if (!std::strchr(" \t\r\n", *text)) return false;
  return true;
}

// An element with nothing inside but blanks and comments.
bool emptyElement(xmlNodePtr node) {
  // Only comments and blank text are skipped; a child element, CDATA, processing instruction or
  // entity reference makes the entry non-empty.
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type == XML_COMMENT_NODE) continue;
    if (c->type == XML_TEXT_NODE && isBlank(c->content)) continue;
    return false;
  }
  return true;
}

// Fills the caller's Package as it reads and writes each refusal into the caller's error text;
// parsePackage clears whatever was filled once a refusal comes. The two sets hold lowered names,
// so two entries that differ only in ASCII case collide.
class Reader {
 public:
  Reader(Package& p, std::string& error) : p_(p), error_(error) {}

  bool package(xmlNodePtr root) {
    if (std::strcmp(reinterpret_cast<const char*>(root->name), "package") != 0 || root->ns)
      return fail("the root element is not <package>");
    if (!onlyAttributes(root, {"name", "folder"})) return fail("<package> has an unknown attribute");
    // The folder is read before any child because fits() measures each target against p_.folder.
    if (!attribute(root, "name", p_.name)) return fail("<package> has no name");
    std::vector<std::string> parts;
    // The name must be exactly one component: "Games\Chess" splits into two parts and is refused.
    // The limit counts characters, not bytes.
    if (charCount(p_.name) > kMaxNameChars || !components(p_.name, parts) || parts.size() != 1)
      return fail("the package name is not one plain name");
    std::string folder;
    if (!attribute(root, "folder", folder)) return fail("<package> has no folder");
    if (!absoluteFolder(folder, p_.folder)) return fail("the install folder is not an absolute handset folder");
    for (xmlNodePtr c = root->children; c; c = c->next) {
      // Comments and blank text between entries are skipped; any other text or a namespaced
      // element fails the whole description.
      if (c->type == XML_COMMENT_NODE || (c->type == XML_TEXT_NODE && isBlank(c->content))) continue;
      if (c->type != XML_ELEMENT_NODE || c->ns) return fail("<package> holds text or foreign content");
      if (!emptyElement(c)) return fail("a package entry holds content");
      std::string name = reinterpret_cast<const char*>(c->name);
      // Entries are handled in document order, and the first refusal stops the loop with its own
      // reason kept.
      bool ok = name == "file"       ? file(c)
                : name == "shortcut" ? shortcut(c)
                : name == "setup"    ? setup(c)
                : name == "pause"    ? pause(c)
                                     : fail("unknown element <" + name + ">");
      if (!ok) return false;
    }
    return true;
  }

 private:
  // Returns false so a check can end with `return fail(...)`.
  bool fail(const std::string& why) {
    error_ = why;
    return false;
  }

  // The whole handset path a target reaches must fit the handset's file names.
  bool fits(const std::string& folder, const std::string& relative) {
    // The 1 counts the separator between the two parts; for the root folder "" it counts the
    // leading '\', so target "x" makes "\x", two characters.
    return charCount(folder) + 1 + charCount(relative) <= kMaxPathChars;
  }

  bool file(xmlNodePtr e) {
    if (!onlyAttributes(e, {"source", "target"})) return fail("<file> has an unknown attribute");
    // Checked before the push, so at most kMaxFiles entries are ever kept.
    if (p_.files.size() >= kMaxFiles) return fail("too many files");
    std::string source, target;
    if (!attribute(e, "source", source)) return fail("<file> has no source");
    PackageFile f;
    if (!relativePath(source, f.source) || charCount(f.source) > kMaxPathChars)
      return fail("bad file source " + source);
    // The source is looked up in the CAB, so it is kept as cabKey() gives it.
    f.source = cabKey(f.source);
    // A missing target defaults to the raw source text rather than the lowered key, so the placed
    // file keeps the case the description gives.
    if (!attribute(e, "target", target)) target = source;
    if (!relativePath(target, f.target) || !fits(p_.folder, f.target)) return fail("bad file target " + target);
    // Two targets equal but for ASCII case are refused, so one file cannot overwrite another.
    if (!targets_.insert(lower(f.target)).second) return fail("two files go to " + f.target);
    p_.files.push_back(f);
    return true;
  }

  bool shortcut(xmlNodePtr e) {
    if (!onlyAttributes(e, {"name", "target"})) return fail("<shortcut> has an unknown attribute");
    if (p_.shortcuts.size() >= kMaxShortcuts) return fail("too many shortcuts");
    std::string name, target;
    if (!attribute(e, "name", name) || !attribute(e, "target", target)) return fail("<shortcut> lacks an attribute");
    PackageShortcut s;
    if (!relativePath(name, s.name)) return fail("bad shortcut name " + name);
    // The suffix is added before fits() runs, so it counts toward the path length: "Chess" becomes
    // "Chess.lnk".
    if (!endsWithNoCase(s.name, ".lnk")) s.name += ".lnk";
    if (!fits(kStartMenuFolder, s.name)) return fail("bad shortcut name " + name);
    if (!relativePath(target, s.target) || !fits(p_.folder, s.target)) return fail("bad shortcut target " + target);
    if (!shortcutNames_.insert(lower(s.name)).second) return fail("two shortcuts are named " + s.name);
    p_.shortcuts.push_back(s);
    return true;
  }

  bool setup(xmlNodePtr e) {
    if (!onlyAttributes(e, {"library"})) return fail("<setup> has an unknown attribute");
    // relativePath() never yields an empty path, so a non-empty setupLibrary means an earlier
    // <setup> was accepted.
    if (!p_.setupLibrary.empty()) return fail("more than one <setup>");
    std::string library;
    if (!attribute(e, "library", library) || !relativePath(library, p_.setupLibrary) ||
        charCount(p_.setupLibrary) > kMaxPathChars)
      return fail("bad setup library");
    p_.setupLibrary = cabKey(p_.setupLibrary);
    return true;
  }

  bool pause(xmlNodePtr e) {
    if (!onlyAttributes(e, {"milliseconds"})) return fail("<pause> has an unknown attribute");
    std::string text;
    // At most nine digits, so the value is below 1,000,000,000 and strtol cannot overflow even a
    // 32-bit long before the limit check.
    if (!attribute(e, "milliseconds", text) || text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      return fail("bad pause");
    long ms = std::strtol(text.c_str(), nullptr, 10);
    if (ms > kMaxPauseMs) return fail("the pause is too long");
    // Each <pause> overwrites the last, so the last one in the document wins.
    p_.pauseMs = static_cast<int>(ms);
    return true;
  }

  Package& p_;
  std::string& error_;
  std::set<std::string> targets_, shortcutNames_;
};

}  // namespace

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "시작" is six bytes and two
// characters.
size_t charCount(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

bool relativePath(const std::string& in, std::string& out) {
  std::vector<std::string> parts;
  if (in.empty() || !components(in, parts)) return false;
  out = join(parts);
  return true;
}

bool absoluteFolder(const std::string& in, std::string& out) {
  // Exactly one leading and at most one trailing separator are removed: "/A/B/" gives "\A\B",
  // while "\\A" leaves an empty first component and is refused.
  if (in.empty() || (in[0] != '\\' && in[0] != '/')) return false;
  std::string rest = in.substr(1);
  if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/')) rest.pop_back();
  // "\" or "/" alone means the root, given back as "".
  if (rest.empty()) {
    out.clear();
    return true;
  }
  std::vector<std::string> parts;
  // The 1 counts the leading '\' put back in front of the joined parts.
  if (!components(rest, parts) || charCount(rest) + 1 > kMaxPathChars) return false;
  out = "\\" + join(parts);
  return true;
}

std::string cabKey(const std::string& name) {
  // ASCII letters are lowered and '/' becomes '\', so "Bin/App.EXE" and "bin\app.exe" give the
  // same key.
  std::string k = lower(name);
  for (char& c : k)
    if (c == '/') c = '\\';
  return k;
}

bool parsePackage(const char* data, size_t size, Package& out, std::string& error) {
  // Reset first, so every failure leaves a default Package with no name or files, which the fuzz
  // target checks.
  out = Package{};
  if (!data || size == 0) {
    error = "the description is empty";
    return false;
  }
  // The size is capped before the cast to int that xmlReadMemory needs.
  if (size > kMaxDescriptionBytes) {
    error = "the description is too long";
    return false;
  }
  xmlDocPtr doc = xmlReadMemory(data, static_cast<int>(size), kDescriptionName, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    error = "the description is not well-formed XML";
    return false;
  }
  bool ok;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  // Any DOCTYPE sets one of these subsets, so the description cannot declare entities.
  if (doc->intSubset || doc->extSubset) {
    error = "the description has a document type";
    ok = false;
  } else if (!root) {
    error = "the description has no element";
    ok = false;
  } else {
    ok = Reader(out, error).package(root);
  }
  xmlFreeDoc(doc);
  // Clears any fields the Reader filled before it refused.
  if (!ok) out = Package{};
  return ok;
}

}  // namespace wceload
