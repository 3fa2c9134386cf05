// orbxml's own helpers shared by its parser, writers and tree functions.
#ifndef WIDGETHOST_ORBXML_INTERNAL_H
#define WIDGETHOST_ORBXML_INTERNAL_H

#include <cstddef>

#include "orbxml.h"

namespace orbxml_detail {

// The module's debug print: one line formatted into a 1,024-byte buffer (longer output is cut).
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Zero-filled records from the platform heap; null when it refuses.
//
// A record carries its first strings in its own block, right behind it (one
// allocation where there would be two or three: a document has many small
// records). A field that still points there is not freed on its own; a setter
// that replaces it leaves those bytes in place, so the places stay computable.
OrbxmlNode* newNode(const char* name = nullptr, size_t nameLength = 0);
// The value's room (valueLength + 1 zero bytes) follows the name.
OrbxmlAttribute* newAttribute(const char* name, size_t nameLength, size_t valueLength);
char* inlineName(OrbxmlNode* node);
char* inlineName(OrbxmlAttribute* attribute);
char* inlineValue(OrbxmlAttribute* attribute);
// Replaces a string field of a record by a copy of text; null (the old value
// staying) when the copy cannot be had.
const char* replaceString(char** field, const char* inlinePlace, const char* text);
// A copy of n bytes and a terminator; null when the heap refuses.
char* copyBytes(const char* text, size_t n);

// Frees the node, its subtree and its following siblings (no unlinking).
void freeNodeChain(OrbxmlNode* node);
void freeAttributeList(OrbxmlAttribute* attribute);
// Appends at the end of a node's attribute list.
void appendAttribute(OrbxmlNode* node, OrbxmlAttribute* attribute);

// The entity table, searched in this order.
struct Entity {
  const char* text;
  size_t length;
  char character;
};
extern const Entity kEntities[5];

}  // namespace orbxml_detail

#endif
