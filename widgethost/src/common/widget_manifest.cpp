// The widget manifest: an XML document read from the package whose root's children
// give the title, description, icon, version, author, framework and packages.
#include <cstring>
#include <initializer_list>

#include "widget_package.h"
#include "wp_runtime.h"

namespace {

// Counts down only on matching children, so index 2 returns the third child with that name. A
// negative index never reaches zero and gives null, as do a null parent or name.
OrbxmlNode* nthChild(OrbxmlNode* parent, const char* name, int index) {
  if (!parent || !name) return nullptr;
  for (OrbxmlNode* c = parent->firstChild; c; c = c->next)
    if (c->name && std::strcmp(c->name, name) == 0 && index-- == 0) return c;
  return nullptr;
}

const char* textOf(OrbxmlNode* node) { return node && node->text ? node->text : ""; }

// Checks that each lead byte is followed by the number of continuation bytes it announces. A
// terminator met early fails the continuation test, so the scan never runs past the end.
bool validUtf8(const unsigned char* s) {
  while (*s) {
    int more = *s < 0x80 ? 0 : (*s >> 5) == 6 ? 1 : (*s >> 4) == 14 ? 2 : (*s >> 3) == 30 ? 3 : -1;
    if (more < 0) return false;
    ++s;
    while (more--) {
      if ((*s & 0xC0) != 0x80) return false;
      ++s;
    }
  }
  return true;
}

// Copies at most `room` bytes of the text, never splitting a character (UTF-8, or else
// the Korean code page's two-byte characters).
void copyCut(char* out, size_t room, const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t length = std::strlen(text), cut = length;
  // UTF-8 example with room 19: a three-byte character at bytes 18 to 20 makes s[19] a
  // continuation byte. The cut backs up to 18, so the whole character is dropped rather than
  // split.
  if (length > room) {
    if (validUtf8(s)) {
      cut = room;
      while (cut > 0 && (s[cut] & 0xC0) == 0x80) --cut;
    } else {
      cut = 0;
      // Any byte of 0x81 or above is read as the lead of a two-byte pair unless it is the last
      // byte. The loop stops before a pair that would cross room.
      for (size_t i = 0; i < length;) {
        size_t width = s[i] >= 0x81 && i + 1 < length ? 2 : 1;
        if (i + width > room) break;
        i += width;
        cut = i;
      }
    }
  }
  std::memcpy(out, text, cut);
  out[cut] = '\0';
}

void fillInfo(WidgetPackageInfo* info, OrbxmlNode* element) {
  *info = WidgetPackageInfo{};
  copyCut(info->id, sizeof info->id - 1, textOf(nthChild(element, "id", 0)));
  copyCut(info->version, sizeof info->version - 1, textOf(nthChild(element, "version", 0)));
  copyCut(info->url, sizeof info->url - 1, textOf(nthChild(element, "url", 0)));
}

// The text of the root's first child of that name, kept on the first call that finds one.
const char* cachedText(WidgetManifest* manifest, char** cache, const char* name) {
  if (!manifest) return "";
  if (*cache) return *cache;
  const char* text = textOf(nthChild(manifest->root, name, 0));
  // An empty or missing element is not cached, so each later call searches the root again.
  if (!*text) return "";
  *cache = wp_strdup(text);
  return *cache ? *cache : "";
}

bool readDocument(WidgetManifest* manifest, WidgetContext* context, const char* fileName) {
  int length = 0;
  void* file = readWidgetFile(context, fileName, &length);
  if (!file) return false;
  // Table buffers hold no terminator: parse a terminated copy.
  char* text = static_cast<char*>(wp_zalloc(size_t(length) + 1));
  if (text) std::memcpy(text, file, size_t(length));
  widget_release_file(file);
  if (!text) return false;
  OrbxmlNode* document = orbxml_parse(text);
  wp_free(text);
  OrbxmlNode* root = document ? orbxml_get_root(document) : nullptr;
  if (!root) {
    if (document) orbxml_free_document(document);
    return false;
  }
  manifest->document = document;
  manifest->root = root;
  return true;
}

}  // namespace

int manifest_open(WidgetManifest* manifest, WidgetContext* context, const char* fileName) {
  if (!manifest) return -1;
  *manifest = WidgetManifest{};
  manifest->context = context;
  if (fileName) manifest->fileName = wp_strdup(fileName);
  if (!context) return -1;
  // Acquiring the package layer around the reads initialises it when this is its first user.
  // Releasing it afterwards tears it down again when no other user holds it.
  widget_package_acquire();
  bool read = (fileName && readDocument(manifest, context, fileName)) ||
              readDocument(manifest, context, "widget.manifest");
  widget_package_release();
  if (!read) return -1;
  // The package count is fixed here. manifest_get_package relies on it both to bound its index and
  // to size its array.
  for (OrbxmlNode* c = manifest->root->firstChild; c; c = c->next)
    if (c->name && std::strcmp(c->name, "package") == 0) ++manifest->packageCount;
  return 0;
}

void manifest_destroy(WidgetManifest* manifest) {
  if (!manifest) return;
  for (char* text : {manifest->fileName, manifest->title, manifest->description, manifest->icon, manifest->version,
                     manifest->author})
    wp_free(text);
  wp_free(manifest->framework);
  wp_free(manifest->packages);
  if (manifest->document) orbxml_free_document(manifest->document);
  *manifest = WidgetManifest{};
}

const char* manifest_get_title(WidgetManifest* m) { return m ? cachedText(m, &m->title, "title") : ""; }
const char* manifest_get_description(WidgetManifest* m) {
  return m ? cachedText(m, &m->description, "description") : "";
}
const char* manifest_get_icon(WidgetManifest* m) { return m ? cachedText(m, &m->icon, "icon") : ""; }
const char* manifest_get_version(WidgetManifest* m) { return m ? cachedText(m, &m->version, "version") : ""; }
const char* manifest_get_author(WidgetManifest* m) { return m ? cachedText(m, &m->author, "author") : ""; }

const WidgetPackageInfo* manifest_get_framework(WidgetManifest* manifest) {
  if (!manifest) return nullptr;
  if (!manifest->framework) {
    manifest->framework = static_cast<WidgetPackageInfo*>(wp_zalloc(sizeof(WidgetPackageInfo)));
    if (manifest->framework) fillInfo(manifest->framework, nthChild(manifest->root, "framework", 0));
  }
  return manifest->framework;
}

const WidgetPackageInfo* manifest_get_package(WidgetManifest* manifest, int index) {
  // On the first valid call, every package entry is filled at once. nthChild rescans from the
  // first child for each i.
  if (!manifest || index < 0 || index >= manifest->packageCount) return nullptr;
  if (!manifest->packages) {
    manifest->packages =
        static_cast<WidgetPackageInfo*>(wp_zalloc(sizeof(WidgetPackageInfo) * size_t(manifest->packageCount)));
    if (!manifest->packages) return nullptr;
    for (int i = 0; i < manifest->packageCount; ++i)
      fillInfo(&manifest->packages[i], nthChild(manifest->root, "package", i));
  }
  return &manifest->packages[index];
}

int manifest_get_package_count(WidgetManifest* manifest) { return manifest ? manifest->packageCount : 0; }

// Example: element "package", child "url", index 1 gives the text of the url inside the second
// package element. With attribute set, the value of that attribute on the same node is returned
// instead. Anything not found gives "".
const char* manifest_get_value(WidgetManifest* manifest, const char* element, const char* child, int index,
                               const char* attribute) {
  if (!manifest || index < 0) return "";
  OrbxmlNode* node = nthChild(manifest->root, element, index);
  if (node && child) node = nthChild(node, child, 0);
  if (!node) return "";
  if (!attribute) return textOf(node);
  OrbxmlAttribute* a = orbxml_find_attribute(node, attribute);
  return a && a->value ? a->value : "";
}
