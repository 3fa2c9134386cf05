// The library's small containers and helpers: a doubly linked list of
// pointers, the chunk list of a request stream, the growable response buffer,
// string and header helpers, and the file load and save of the storage manager.
// All memory comes from DLport_Calloc and goes back with DLport_Free.
#pragma once
#include <cstddef>

// List: count, head and tail always agree (count 0 <=> head and tail null).
struct DLNode {
  DLNode* prev;
  DLNode* next;
  void* data;
};
struct DLList {
  int count;
  DLNode* head;
  DLNode* tail;
};

DLList* DLlist_Create();
int DLlist_Append(DLList* list, void* data);  // 1, or -1 without a list or memory
void* DLlist_TailData(const DLList* list);
DLNode* DLlist_Head(const DLList* list);
int DLlist_Count(const DLList* list);
void* DLlist_DataAt(const DLList* list, int index);
// Unlink the node and free it (and its data when freeData); returns the data when it was kept.
void* DLlist_RemoveHead(DLList* list, bool freeData);
void* DLlist_RemoveTail(DLList* list, bool freeData);
void* DLlist_Next(DLNode** node);  // the node's data; moves on to the next node
int DLlist_RemoveData(DLList* list, void* data, bool freeData);  // 1, or -1 when not in the list
void DLlist_Clear(DLList* list, bool freeData);
void DLlist_Free(DLList** list, bool freeData);

// Request stream: chunks sent in order; position counts the bytes already taken.
struct DLChunk {
  char* data;
  int length;
  int length2;
  int position;
  unsigned char owned;
};
// copy: the chunk keeps its own copy (owned); otherwise it refers to the bytes, owned as asked.
int DLstream_AddChunk(DLList* stream, const char* bytes, int length, bool copy, bool owned);
long long DLstream_Total(const DLList* stream);
long long DLstream_Taken(const DLList* stream);
int DLstream_Take(DLList* stream, char* buffer, int n);
void DLstream_GiveBack(DLList* stream, int n);
void DLstream_Free(DLList** stream);

// Response buffer.
struct DLBuffer {
  char* data;
  int length;
  int capacity;
  int position;
};
DLBuffer* DLbuf_Create(int capacity);
int DLbuf_Append(DLBuffer* buffer, const char* bytes, int n);  // n, or -1 (no memory, or too large)
int DLbuf_Read(DLBuffer* buffer, char* out, int n);
int DLbuf_Remaining(const DLBuffer* buffer);
int DLbuf_Skip(DLBuffer* buffer, int n);
int DLbuf_Find(const DLBuffer* buffer, int offset, const char* bytes, int n);
void DLbuf_Free(DLBuffer** buffer);

// Strings.
char* DLstr_Copy(const char* text);
char* DLstr_LastPart(const char* text, const char* separator);
bool DLstr_SameIgnoreCase(const char* a, const char* b);
int DLstr_Find(const char* in, int from, const char* what, bool after);
// Copies in[from .. delimiter) into out (outSize bytes with the terminator); returns the
// delimiter's index (or the index behind it with after), -1 when the delimiter is missing,
// lies at or beyond end, or the text does not fit.
int DLstr_CopyUpTo(const char* in, int from, int end, char* out, size_t outSize, const char* delimiter, bool after);
int DLstr_SkipBlanks(const char* in, int from);

// Header entries: both texts at most 127 characters.
struct DLHeader {
  char name[128];
  char value[128];
};
// Appends a new entry; 1, -9 for a text too long or null, -1 without memory.
int DLhdr_Add(DLList* headers, const char* name, const char* value);
const char* DLhdr_Value(const DLList* headers, const char* name);
int DLhdr_SetValue(DLList* headers, const char* name, const char* value);  // 1, or -1 when none matches

// Files of the storage manager (virtual paths).
int DLsm_LoadFile(const char* name, const char* mode, char* buffer, int size);
int DLsm_SaveFile(const char* name, const char* mode, const char* bytes, int size);
int DLsm_RemoveFile(const char* name);
