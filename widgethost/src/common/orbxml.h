// orbxml: the widget runtime's small XML library (lenient parser of a fixed subset of XML 1.0, two writers, tree API).
//
// One node record serves the document and its elements. A document owns its
// top-level elements (the root and its following siblings), everything below
// them and every attribute and string reachable from them; a detached node
// (created, or removed from a tree) is owned by its caller with its subtree.
// Characters are bytes: Korean code-page and UTF-8 text pass through as they are.
#ifndef WIDGETHOST_ORBXML_H
#define WIDGETHOST_ORBXML_H

#include <cstddef>

struct OrbxmlAttribute {
  OrbxmlAttribute* next;
  char* name;
  char* value;  // entity-decoded
};

enum OrbxmlTextKind { ORBXML_TEXT_PLAIN = 0, ORBXML_TEXT_CDATA = 1 };

struct OrbxmlNode {
  OrbxmlNode* parent;      // null for the document and for parsed top-level elements
  OrbxmlNode* firstChild;  // for the document: the root element
  OrbxmlNode* next;
  OrbxmlNode* previous;
  OrbxmlAttribute* attributes;  // for the document: those of its XML declaration
  char* name;                   // null for the document
  char* text;                   // decoded content, or null
  int textKind;                 // OrbxmlTextKind
};

// Parse errors (reported on the debug output; the parse then answers null).
enum {
  ORBXML_ERR_DOCUMENT_MEMORY = -1,
  ORBXML_ERR_SYNTAX = -2,
  ORBXML_ERR_CONTENT = -4,
  ORBXML_ERR_ENTITY = -5,
  ORBXML_ERR_MEMORY = -7,
};

// Elements nested deeper than this fail as a syntax error, so no input exhausts the stack.
constexpr int kOrbxmlMaxDepth = 256;

typedef int (*OrbxmlChildVisitor)(OrbxmlNode* node, OrbxmlNode* child, void* argument, OrbxmlNode* item);
typedef int (*OrbxmlAttributeVisitor)(OrbxmlNode* node, OrbxmlAttribute* attribute, void* argument,
                                      OrbxmlAttribute* item);

// ---- Documents. ----
OrbxmlNode* orbxml_parse(const char* text);
OrbxmlNode* orbxml_parse_text(const char* text);
// The error number of the last parse of this thread (0 after a success).
int orbxml_last_error(void);
OrbxmlNode* orbxml_create_document(void);
void orbxml_free_document(OrbxmlNode* document);
OrbxmlNode* orbxml_get_root(OrbxmlNode* document);
OrbxmlNode* orbxml_set_root(OrbxmlNode* document, OrbxmlNode* element);
OrbxmlNode* orbxml_remove_root(OrbxmlNode* document);
char* orbxml_to_text(OrbxmlNode* document);  // freed with orbxml_free
void orbxml_print(OrbxmlNode* document);
const char* orbxml_get_declared_version(OrbxmlNode* document);
const char* orbxml_get_declared_encoding(OrbxmlNode* document);
const char* orbxml_get_version(void);

// ---- Elements. ----
OrbxmlNode* orbxml_create_element(const char* name);
OrbxmlNode* orbxml_add_element(OrbxmlNode* parent, const char* name);
// A child that is linked already (in any tree), a document node, or the parent
// itself or one of its ancestors is refused: null, and nothing changes. The same
// holds for the element given to orbxml_set_root.
OrbxmlNode* orbxml_append_child(OrbxmlNode* parent, OrbxmlNode* child);
OrbxmlNode* orbxml_remove_child(OrbxmlNode* parent, OrbxmlNode* child);
void orbxml_free_node(OrbxmlNode* node);
OrbxmlNode* orbxml_get_parent(OrbxmlNode* node);
const char* orbxml_get_name(OrbxmlNode* node);
const char* orbxml_set_name(OrbxmlNode* node, const char* name);
const char* orbxml_get_text(OrbxmlNode* node);
const char* orbxml_set_text(OrbxmlNode* node, const char* text);
void orbxml_set_text_kind(OrbxmlNode* node, int kind);
int orbxml_get_child_count(OrbxmlNode* node);
OrbxmlNode* orbxml_get_child_at(OrbxmlNode* node, int index);
OrbxmlNode* orbxml_get_next_child(OrbxmlNode* node, OrbxmlNode* child);
OrbxmlNode* orbxml_for_each_child(OrbxmlNode* node, OrbxmlChildVisitor callback, void* argument);
OrbxmlNode* orbxml_find_child(OrbxmlNode* node, const char* name);
OrbxmlNode** orbxml_get_children_by_name(OrbxmlNode* node, const char* name, int* count);

// ---- Attributes. ----
OrbxmlAttribute* orbxml_create_attribute(const char* name, const char* value);
OrbxmlAttribute* orbxml_set_attribute(OrbxmlNode* node, const char* name, const char* value);
OrbxmlAttribute* orbxml_add_attribute(OrbxmlNode* node, OrbxmlAttribute* attribute);
OrbxmlAttribute* orbxml_remove_attribute(OrbxmlNode* node, OrbxmlAttribute* attribute);
void orbxml_free_attribute(OrbxmlAttribute* attribute);
int orbxml_get_attribute_count(OrbxmlNode* node);
OrbxmlAttribute* orbxml_get_attribute_at(OrbxmlNode* node, int index);
OrbxmlAttribute* orbxml_get_next_attribute(OrbxmlNode* node, OrbxmlAttribute* attribute);
OrbxmlAttribute* orbxml_for_each_attribute(OrbxmlNode* node, OrbxmlAttributeVisitor callback, void* argument);
OrbxmlAttribute* orbxml_find_attribute(OrbxmlNode* node, const char* name);
const char* orbxml_get_attribute_name(OrbxmlAttribute* attribute);
const char* orbxml_get_attribute_value(OrbxmlAttribute* attribute);
const char* orbxml_set_attribute_name(OrbxmlAttribute* attribute, const char* name);
const char* orbxml_set_attribute_value(OrbxmlAttribute* attribute, const char* value);

// ---- Memory of the module (the platform heap). ----
char* orbxml_strdup(const char* text);
void orbxml_free(void* block);

#endif
