/* l000xmlscn: an XML text turned into SAX-style callbacks. Callers load the library by name
   and resolve "parseString" (or "parseFile") at run time. */
#ifndef XMLSCN_H
#define XMLSCN_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SaxAttribute {
    char* name;
    char* value;
} SaxAttribute;

typedef struct SaxAttributeList {
    SaxAttribute** pairs;
    int count;
} SaxAttributeList;

/* Every entry may be null; user is passed through unchanged. Everything handed to a callback
   is valid only during the call. */
typedef struct SaxCallbacks {
    void (*startDocument)(void* user);
    void (*endDocument)(void* user);
    int (*startElement)(void* user, const char* name, const SaxAttributeList* attributes);
    int (*endElement)(void* user, const char* name);
    int (*characters)(void* user, const char* text, int length, const char* element);
    void* reserved[3];
    void (*error)(void* user, int code, const char* name);
} SaxCallbacks;

enum { SAX_ERROR_MISMATCHED_END = 1001, SAX_ERROR_MALFORMED_START = 1002 };

#define XMLSCN_API __attribute__((visibility("default")))

/* 0 when the whole document was read, -1 when the parse stopped or could not start. */
XMLSCN_API int parseString(const char* text, void* user, const SaxCallbacks* callbacks);
/* Parses an open stream from its start to its end; the stream stays open. */
XMLSCN_API int parseFile(FILE* stream, void* user, const SaxCallbacks* callbacks);

#ifdef __cplusplus
}
#endif

#endif
