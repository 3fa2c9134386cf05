// Dumps an XML file's tree in one canonical form, as orbxml reads it or as libxml2 reads it,
// or writes orbxml's own text of it; the peer test compares the dumps.
//
//   orbxml_peer_dump orbxml FILE...            trees as orbxml parses them
//   orbxml_peer_dump libxml2 FILE...           trees as libxml2 parses them
//   orbxml_peer_dump rewrite IN OUT [IN OUT]...  orbxml_to_text of orbxml's tree of IN into OUT
//
// Each file's output ends with the line "== <result>" (0, or 2 when the file is refused).
// Canonical form, one line each: "E name", "A name=value", "T<kind> text", "/E";
// names are written with their prefixes and namespace declarations as attributes.
// Texts lose their leading white space (orbxml skips it); a leaf without text
// prints as an empty text (libxml2 cannot tell "<a/>" from "<a></a>").
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "orbxml.h"
#include "wp_runtime.h"

namespace {

std::string escaped(const char* text) {
  std::string out;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s) {
    if (*s < 0x20 || *s == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", *s);
      out += hex;
    } else {
      out += static_cast<char>(*s);
    }
  }
  return out;
}

const char* skipLeadingSpace(const char* s) {
  while (*s && std::strchr(" \n\r\t\f\v", *s)) ++s;
  return s;
}

void dumpOrbxml(const OrbxmlNode* node) {
  for (; node; node = node->next) {
    std::printf("E %s\n", escaped(node->name).c_str());
    for (const OrbxmlAttribute* a = node->attributes; a; a = a->next)
      std::printf("A %s=%s\n", escaped(a->name).c_str(), escaped(a->value).c_str());
    if (node->firstChild)
      dumpOrbxml(node->firstChild);
    else
      std::printf("T%d %s\n", node->text ? node->textKind : 0,
                  node->text ? escaped(skipLeadingSpace(node->text)).c_str() : "");
    std::printf("/E\n");
  }
}

std::string qualified(xmlNs* ns, const xmlChar* name) {
  std::string q = ns && ns->prefix ? reinterpret_cast<const char*>(ns->prefix) + std::string(":") : "";
  return escaped((q + reinterpret_cast<const char*>(name)).c_str());
}

void dumpLibxml2(xmlNode* node) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    std::printf("E %s\n", qualified(node->ns, node->name).c_str());
    for (xmlNs* ns = node->nsDef; ns; ns = ns->next) {
      std::string name = ns->prefix ? std::string("xmlns:") + reinterpret_cast<const char*>(ns->prefix) : "xmlns";
      std::printf("A %s=%s\n", escaped(name.c_str()).c_str(),
                  escaped(ns->href ? reinterpret_cast<const char*>(ns->href) : "").c_str());
    }
    for (xmlAttr* a = node->properties; a; a = a->next) {
      xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
      std::printf("A %s=%s\n", qualified(a->ns, a->name).c_str(),
                  escaped(value ? reinterpret_cast<const char*>(value) : "").c_str());
      xmlFree(value);
    }
    bool elements = false, cdata = false;
    for (xmlNode* c = node->children; c; c = c->next) {
      elements |= c->type == XML_ELEMENT_NODE;
      cdata |= c->type == XML_CDATA_SECTION_NODE;
    }
    if (elements) {
      dumpLibxml2(node->children);
    } else {
      xmlChar* text = xmlNodeGetContent(node);
      std::printf("T%d %s\n", cdata ? 1 : 0,
                  escaped(skipLeadingSpace(text ? reinterpret_cast<const char*>(text) : "")).c_str());
      xmlFree(text);
    }
    std::printf("/E\n");
  }
}


std::string readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int dumpOne(const std::string& mode, const char* path, const char* out) {
  std::string text = readAll(path);
  if (mode == "libxml2") {
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), path, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOENT);
    if (!doc) return 2;
    dumpLibxml2(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return 0;
  }
  OrbxmlNode* doc = orbxml_parse(text.c_str());
  if (!doc) return 2;
  int rc = 0;
  if (mode == "rewrite") {
    char* written = orbxml_to_text(doc);
    FILE* f = std::fopen(out, "wb");
    if (written && f) std::fputs(written, f);
    rc = written && f ? 0 : 3;
    if (f) std::fclose(f);
    orbxml_free(written);
  } else {
    dumpOrbxml(orbxml_get_root(doc));
  }
  orbxml_free_document(doc);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s orbxml|libxml2 FILE... | rewrite IN OUT...\n", argv[0]);
    return 1;
  }
  std::string mode = argv[1];
  int step = mode == "rewrite" ? 2 : 1;
  for (int i = 2; i + step - 1 < argc; i += step) {
    int rc = dumpOne(mode, argv[i], step == 2 ? argv[i + 1] : nullptr);
    std::printf("== %d\n", rc);
  }
  return 0;
}
