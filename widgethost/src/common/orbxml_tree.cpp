// orbxml's tree functions: they allocate, link, unlink and free records, and never copy a tree.
#include <cstring>

#include "orbxml_internal.h"
#include "wp_runtime.h"

using namespace orbxml_detail;

namespace {

// A null text gives null; otherwise a terminated copy, or null when the heap refuses.
char* copyOf(const char* text) { return text ? copyBytes(text, std::strlen(text)) : nullptr; }


// The parser keeps the XML declaration's attributes on the document record itself, so the declared
// values are found there. The fallback is returned when there is no document, no such attribute or
// no value.
const char* declared(OrbxmlNode* document, const char* name, const char* fallback) {
  OrbxmlAttribute* a = document ? orbxml_find_attribute(document, name) : nullptr;
  return a && a->value ? a->value : fallback;
}

// Whether `child` may be linked below `parent`: an element that nothing links
// (created, or removed from its tree) and that is not `parent` or one of its
// ancestors; anything else would put a node in two chains or a tree in a cycle.
bool attachable(OrbxmlNode* parent, OrbxmlNode* child) {
  // A record without a name, such as a document from orbxml_create_document, is refused, as is any
  // record still holding a parent or sibling link.
  if (!child->name || child->parent || child->previous || child->next || child == parent) return false;
  // Only a node with children can be above `parent` (a new element from
  // orbxml_add_element has none, so deep trees are not walked for each one).
  if (child->firstChild)
    for (OrbxmlNode* p = parent; p; p = p->parent)
      if (p == child) return false;
  return true;
}

}  // namespace

// ---- Documents. ----

OrbxmlNode* orbxml_create_document(void) { return newNode(); }

// freeNodeChain also frees following siblings, but a document record has none of its own.
void orbxml_free_document(OrbxmlNode* document) {
  if (document) freeNodeChain(document);
}

// The root is the document's first child, and is null for a new document.
OrbxmlNode* orbxml_get_root(OrbxmlNode* document) { return document ? document->firstChild : nullptr; }

OrbxmlNode* orbxml_set_root(OrbxmlNode* document, OrbxmlNode* element) {
  // Only an empty document takes a root; a second call returns null while the first root stays.
  if (!document || !element || document->firstChild || !attachable(document, element)) return nullptr;
  document->firstChild = element;
  element->parent = document;
  element->previous = nullptr;
  return element;
}

// Only a root whose parent link is the document is unlinked, and its next sibling, if any, becomes
// the first child. Otherwise the root is returned as it is, still linked.
OrbxmlNode* orbxml_remove_root(OrbxmlNode* document) {
  OrbxmlNode* root = document ? document->firstChild : nullptr;
  if (!root) return nullptr;
  if (root->parent == document) {
    document->firstChild = root->next;
    if (root->next) root->next->previous = nullptr;
    root->parent = root->next = root->previous = nullptr;
  }
  return root;
}

const char* orbxml_get_declared_version(OrbxmlNode* document) { return declared(document, "version", "1.0"); }

const char* orbxml_get_declared_encoding(OrbxmlNode* document) {
  return declared(document, "encoding", "iso-8859-1");
}

const char* orbxml_get_version(void) { return "orbxml ver 1.4.52"; }

// ---- Elements. ----

OrbxmlNode* orbxml_create_element(const char* name) {
  // The name is copied into the record's own block; a null name gives null.
  return name ? newNode(name, std::strlen(name)) : nullptr;
}

OrbxmlNode* orbxml_add_element(OrbxmlNode* parent, const char* name) {
  if (!parent) return nullptr;
  OrbxmlNode* node = orbxml_create_element(name);
  return node ? orbxml_append_child(parent, node) : nullptr;
}

OrbxmlNode* orbxml_append_child(OrbxmlNode* parent, OrbxmlNode* child) {
  // A null parent or child links nothing and hands the child back unchanged.
  if (!parent || !child) return child;
  if (!attachable(parent, child)) return nullptr;
  // Appending walks the whole child list, so building n children one by one takes time in the
  // square of n.
  OrbxmlNode* last = parent->firstChild;
  while (last && last->next) last = last->next;
  if (last)
    last->next = child;
  else
    parent->firstChild = child;
  child->previous = last;
  child->parent = parent;
  // An element holds either text or children.
  wp_free(parent->text);
  parent->text = nullptr;
  return child;
}

OrbxmlNode* orbxml_remove_child(OrbxmlNode* parent, OrbxmlNode* child) {
  // A child of another parent, or of none, is returned untouched. The caller owns the unlinked
  // subtree and frees it with orbxml_free_node.
  if (!parent || !child || child->parent != parent) return child;
  if (child->previous)
    child->previous->next = child->next;
  else
    parent->firstChild = child->next;
  if (child->next) child->next->previous = child->previous;
  child->parent = child->next = child->previous = nullptr;
  return child;
}

// Siblings after the node are freed too and nothing is unlinked, so a node still in a tree must
// first go through orbxml_remove_child.
void orbxml_free_node(OrbxmlNode* node) { freeNodeChain(node); }

OrbxmlNode* orbxml_get_parent(OrbxmlNode* node) { return node ? node->parent : nullptr; }

const char* orbxml_get_name(OrbxmlNode* node) { return node ? node->name : nullptr; }

const char* orbxml_set_name(OrbxmlNode* node, const char* name) {
  // The old name stays when name is null or the copy fails; inline bytes are never freed.
  return node ? replaceString(&node->name, inlineName(node), name) : nullptr;
}

const char* orbxml_get_text(OrbxmlNode* node) { return node ? node->text : nullptr; }

const char* orbxml_set_text(OrbxmlNode* node, const char* text) {
  // Existing children are kept, but the writers then write only the text.
  return node ? replaceString(&node->text, nullptr, text) : nullptr;
}

void orbxml_set_text_kind(OrbxmlNode* node, int kind) {
  // Any other kind is ignored and the old kind stays.
  if (node && (kind == ORBXML_TEXT_PLAIN || kind == ORBXML_TEXT_CDATA)) node->textKind = kind;
}

int orbxml_get_child_count(OrbxmlNode* node) {
  int count = 0;
  for (OrbxmlNode* c = node ? node->firstChild : nullptr; c; c = c->next) ++count;
  return count;
}

OrbxmlNode* orbxml_get_child_at(OrbxmlNode* node, int index) {
  if (!node || index < 0) return nullptr;
  OrbxmlNode* c = node->firstChild;
  while (c && index-- > 0) c = c->next;
  return c;
}

OrbxmlNode* orbxml_get_next_child(OrbxmlNode* node, OrbxmlNode* child) {
  // A null child starts the walk at the first child.
  if (!child) return node ? node->firstChild : nullptr;
  return child->next;
}

OrbxmlNode* orbxml_for_each_child(OrbxmlNode* node, OrbxmlChildVisitor callback, void* argument) {
  if (!node || !callback) return nullptr;
  for (OrbxmlNode* c = node->firstChild; c;) {
    // The next link is read before the callback, so the callback may unlink or free the child it
    // is given. The child at which the callback returned a negative value is handed back.
    OrbxmlNode* next = c->next;
    if (callback(node, c, argument, c) < 0) return c;
    c = next;
  }
  return nullptr;
}

OrbxmlNode* orbxml_find_child(OrbxmlNode* node, const char* name) {
  if (!node || !name) return nullptr;
  for (OrbxmlNode* c = node->firstChild; c; c = c->next)
    if (c->name && std::strcmp(c->name, name) == 0) return c;
  return nullptr;
}

OrbxmlNode** orbxml_get_children_by_name(OrbxmlNode* node, const char* name, int* count) {
  if (!node || !name) return nullptr;
  int n = 0;
  for (OrbxmlNode* c = node->firstChild; c; c = c->next)
    if (c->name && std::strcmp(c->name, name) == 0) ++n;
  // One slot is allocated even for no match, so zero matches give a non-null array with a count of
  // 0. Two passes size the array exactly, and the caller frees it with orbxml_free. On failure
  // count is not written.
  auto** array = static_cast<OrbxmlNode**>(wp_zalloc(sizeof(OrbxmlNode*) * static_cast<size_t>(n > 0 ? n : 1)));
  if (!array) return nullptr;
  int i = 0;
  for (OrbxmlNode* c = node->firstChild; c; c = c->next)
    if (c->name && std::strcmp(c->name, name) == 0) array[i++] = c;
  if (count) *count = n;
  return array;
}

// ---- Attributes. ----

OrbxmlAttribute* orbxml_create_attribute(const char* name, const char* value) {
  if (!name || !value) return nullptr;
  size_t valueLength = std::strlen(value);
  OrbxmlAttribute* a = newAttribute(name, std::strlen(name), valueLength);
  // The value's room is already zero-filled by newAttribute, so copying only the bytes still
  // leaves a terminator.
  if (a) std::memcpy(a->value, value, valueLength);
  return a;
}

OrbxmlAttribute* orbxml_set_attribute(OrbxmlNode* node, const char* name, const char* value) {
  if (!node) return nullptr;
  OrbxmlAttribute* a = orbxml_create_attribute(name, value);
  // An existing attribute of the same name is not replaced. The duplicate goes at the end, and
  // orbxml_find_attribute still returns the first one.
  if (a) appendAttribute(node, a);
  return a;
}

OrbxmlAttribute* orbxml_add_attribute(OrbxmlNode* node, OrbxmlAttribute* attribute) {
  if (node && attribute) {
    // Clearing the link appends this attribute alone, never a list trailing it; it must not still
    // sit in another node's list.
    attribute->next = nullptr;
    appendAttribute(node, attribute);
  }
  return attribute;
}

OrbxmlAttribute* orbxml_remove_attribute(OrbxmlNode* node, OrbxmlAttribute* attribute) {
  if (!node || !attribute) return attribute;
  for (OrbxmlAttribute** link = &node->attributes; *link; link = &(*link)->next) {
    // An attribute not in the list is returned with its link untouched.
    if (*link == attribute) {
      *link = attribute->next;
      attribute->next = nullptr;
      break;
    }
  }
  return attribute;
}

void orbxml_free_attribute(OrbxmlAttribute* attribute) {
  if (!attribute) return;
  // Clearing the link limits freeAttributeList to this one record.
  attribute->next = nullptr;
  freeAttributeList(attribute);
}

int orbxml_get_attribute_count(OrbxmlNode* node) {
  int count = 0;
  for (OrbxmlAttribute* a = node ? node->attributes : nullptr; a; a = a->next) ++count;
  return count;
}

OrbxmlAttribute* orbxml_get_attribute_at(OrbxmlNode* node, int index) {
  if (!node || index < 0) return nullptr;
  OrbxmlAttribute* a = node->attributes;
  while (a && index-- > 0) a = a->next;
  return a;
}

OrbxmlAttribute* orbxml_get_next_attribute(OrbxmlNode* node, OrbxmlAttribute* attribute) {
  if (!attribute) return node ? node->attributes : nullptr;
  return attribute->next;
}

OrbxmlAttribute* orbxml_for_each_attribute(OrbxmlNode* node, OrbxmlAttributeVisitor callback, void* argument) {
  if (!node || !callback) return nullptr;
  for (OrbxmlAttribute* a = node->attributes; a;) {
    OrbxmlAttribute* next = a->next;
    if (callback(node, a, argument, a) < 0) return a;
    a = next;
  }
  return nullptr;
}

OrbxmlAttribute* orbxml_find_attribute(OrbxmlNode* node, const char* name) {
  if (!node || !name) return nullptr;
  // As with children, the first attribute of a matching name is returned.
  for (OrbxmlAttribute* a = node->attributes; a; a = a->next)
    if (a->name && std::strcmp(a->name, name) == 0) return a;
  return nullptr;
}

const char* orbxml_get_attribute_name(OrbxmlAttribute* attribute) { return attribute ? attribute->name : nullptr; }

const char* orbxml_get_attribute_value(OrbxmlAttribute* attribute) {
  return attribute ? attribute->value : nullptr;
}

const char* orbxml_set_attribute_name(OrbxmlAttribute* attribute, const char* name) {
  return attribute ? replaceString(&attribute->name, inlineName(attribute), name) : nullptr;
}

const char* orbxml_set_attribute_value(OrbxmlAttribute* attribute, const char* value) {
  // The inline value place is passed so that the first value is never freed on its own.
  return attribute ? replaceString(&attribute->value, inlineValue(attribute), value) : nullptr;
}

// ---- Memory. ----

char* orbxml_strdup(const char* text) { return copyOf(text); }

// Releases blocks this module hands out, such as the texts from orbxml_to_text and orbxml_strdup
// and the arrays from orbxml_get_children_by_name.
void orbxml_free(void* block) { wp_free(block); }
