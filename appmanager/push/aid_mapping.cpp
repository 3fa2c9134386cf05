// The aid mapping tables, parsed with libxml2 from the bytes of each file: no network, no document type, no entities.
#include "aid_mapping.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "appmgr_log.h"
#include "cebase.h"

namespace ambroker {

namespace {

constexpr size_t kFieldText = 11;           // a 12-byte field
constexpr size_t kTableFileLimit = 1 << 20;  // a table is a few lines; anything larger is not one

bool hasName(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// An attribute's text, when the element has it and it fits its field.
bool attribute(xmlNode* node, const char* name, std::string& out) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return false;
  out = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return out.size() <= kFieldText;
}

bool readFile(const std::string& path, std::string& out) {
  FILE* f = xcefopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  bool fits = true;
  while ((n = xcefread(buf, 1, sizeof buf, f)) > 0) {
    out.append(buf, n);
    if (out.size() > kTableFileLimit) {
      fits = false;
      break;
    }
  }
  xcefclose(f);
  return fits;
}

}  // namespace

bool parseAidMappingTable(const std::string& document, std::vector<AidEntry>& entries) {
  if (document.size() > kTableFileLimit) return false;
  // Neither entity substitution nor the external subset is asked for, and the
  // network is forbidden; a document that declares a type is refused outright.
  xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  xmlNode* root = xmlDocGetRootElement(doc);
  bool ok = root && !doc->intSubset && !doc->extSubset;
  if (ok) {
    for (xmlNode* service = root->children; service; service = service->next) {
      if (!hasName(service, "service")) continue;
      std::string name;
      bool nameFits = attribute(service, "name", name);
      for (xmlNode* aid = service->children; aid; aid = aid->next) {
        if (!hasName(aid, "aid")) continue;
        AidEntry e{name, {}, {}};
        if (nameFits && attribute(aid, "source", e.source) && attribute(aid, "target", e.target)) entries.push_back(e);
      }
    }
  }
  xmlFreeDoc(doc);
  return ok;
}

std::vector<AidEntry> loadAidMappingTables(const std::string& home) {
  std::vector<AidEntry> entries;
  char folder[512];
  std::snprintf(folder, sizeof folder, "%s/%s", home.c_str(), "aidmappingtable");
  std::vector<std::string> names;
  if (XCEDIR* dir = xceopendir(folder)) {
    while (const char* name = xcereaddir(dir))
      if (std::strstr(name, ".xml")) names.emplace_back(name);
    xceclosedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string document;
    if (!readFile(std::string(folder) + "/" + name, document) || !parseAidMappingTable(document, entries)) {
      AMS_LOG(kLogPush, "aid mapping table %s refused; loading ends\n", name.c_str());
      break;
    }
  }
  return entries;
}

}  // namespace ambroker
