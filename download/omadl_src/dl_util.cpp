// Lists, request streams, response buffers, strings, headers and files.
#include "dl_util.h"

#include <climits>
#include <cstring>

#include "dl_port.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "varn_fs.h"

// ---- list ----

DLList* DLlist_Create() { return static_cast<DLList*>(DLport_Calloc(1, sizeof(DLList))); }

// The node goes behind the old tail, and on an empty list it also becomes the head. On a null list
// or a failed allocation it returns -1 and leaves the list as it was.
int DLlist_Append(DLList* list, void* data) {
  if (!list) return -1;
  DLNode* node = static_cast<DLNode*>(DLport_Calloc(1, sizeof(DLNode)));
  if (!node) return -1;
  node->data = data;
  node->prev = list->tail;
  if (list->tail)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
  ++list->count;
  return 1;
}

void* DLlist_TailData(const DLList* list) { return list && list->tail ? list->tail->data : nullptr; }
DLNode* DLlist_Head(const DLList* list) { return list ? list->head : nullptr; }
int DLlist_Count(const DLList* list) { return list ? list->count : 0; }

// Walks from the head, so the cost grows with index. An index outside 0 to count-1 gives null, the
// same as a stored null.
void* DLlist_DataAt(const DLList* list, int index) {
  if (!list || index < 0 || index >= list->count) return nullptr;
  DLNode* node = list->head;
  while (index-- > 0 && node) node = node->next;
  return node ? node->data : nullptr;
}

namespace {

// Relinks the neighbours, or moves head or tail when the node is at an end, so count, head and
// tail stay in step. With freeData the data goes to DLport_Free and null is returned, so such data
// must come from DLport_Calloc.
void* unlink(DLList* list, DLNode* node, bool freeData) {
  if (node->prev)
    node->prev->next = node->next;
  else
    list->head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    list->tail = node->prev;
  --list->count;
  void* data = node->data;
  DLport_Free(node);
  if (freeData) {
    DLport_Free(data);
    return nullptr;
  }
  return data;
}

}  // namespace

void* DLlist_RemoveHead(DLList* list, bool freeData) {
  return list && list->head ? unlink(list, list->head, freeData) : nullptr;
}

void* DLlist_RemoveTail(DLList* list, bool freeData) {
  return list && list->tail ? unlink(list, list->tail, freeData) : nullptr;
}

// Hands back the current node's data and moves the cursor on. A node holding null data also yields
// null, just as the end of the list does.
void* DLlist_Next(DLNode** node) {
  if (!node || !*node) return nullptr;
  void* data = (*node)->data;
  *node = (*node)->next;
  return data;
}

// Matches by pointer and removes only the first matching node. Any duplicates of the same pointer
// stay in the list.
int DLlist_RemoveData(DLList* list, void* data, bool freeData) {
  if (!list) return -1;
  for (DLNode* node = list->head; node; node = node->next)
    if (node->data == data) {
      unlink(list, node, freeData);
      return 1;
    }
  return -1;
}

void DLlist_Clear(DLList* list, bool freeData) {
  while (list && list->head) unlink(list, list->head, freeData);
}

void DLlist_Free(DLList** list, bool freeData) {
  if (!list || !*list) return;
  DLlist_Clear(*list, freeData);
  DLport_Free(*list);
  *list = nullptr;
}

// ---- request stream ----

int DLstream_AddChunk(DLList* stream, const char* bytes, int length, bool copy, bool owned) {
  if (!stream || !bytes || length < 0) return -1;
  DLChunk* chunk = static_cast<DLChunk*>(DLport_Calloc(1, sizeof(DLChunk)));
  if (!chunk) return -1;
  // A copy gets length+1 zeroed bytes, so it is always terminated, and the chunk owns it.
  if (copy) {
    chunk->data = static_cast<char*>(DLport_Calloc(static_cast<size_t>(length) + 1, 1));
    if (!chunk->data) {
      DLport_Free(chunk);
      return -1;
    }
    std::memcpy(chunk->data, bytes, static_cast<size_t>(length));
    chunk->owned = 1;
  } else {
    chunk->data = const_cast<char*>(bytes);
    chunk->owned = owned ? 1 : 0;
  }
  // position stays 0 from the calloc, so a new chunk counts as untouched.
  chunk->length = chunk->length2 = length;
  // On failure only data the chunk owns is freed. Borrowed bytes stay with the caller.
  if (DLlist_Append(stream, chunk) != 1) {
    if (chunk->owned) DLport_Free(chunk->data);
    DLport_Free(chunk);
    return -1;
  }
  return 1;
}

// Summed in long long, so many int-sized chunks cannot overflow the total.
long long DLstream_Total(const DLList* stream) {
  long long total = 0;
  for (DLNode* n = DLlist_Head(stream); n; n = n->next) total += static_cast<DLChunk*>(n->data)->length;
  return total;
}

// Stops at the first chunk with position 0, which relies on Take filling chunks in order.
// Positions 10, 4, 0 give 14.
long long DLstream_Taken(const DLList* stream) {
  long long taken = 0;
  for (DLNode* n = DLlist_Head(stream); n; n = n->next) {
    DLChunk* c = static_cast<DLChunk*>(n->data);
    if (c->position == 0) break;
    taken += c->position;
  }
  return taken;
}

// Copies up to n bytes across chunks in order and skips spent ones. Chunks of 5 and 10 bytes, both
// fresh, with n=8: 5 come from the first and 3 from the second, giving positions 5 and 3 and a
// return of 8. Less than n comes back only when the stream runs dry.
int DLstream_Take(DLList* stream, char* buffer, int n) {
  if (!buffer || n <= 0) return 0;
  int copied = 0;
  for (DLNode* node = DLlist_Head(stream); node && copied < n; node = node->next) {
    DLChunk* c = static_cast<DLChunk*>(node->data);
    int left = c->length - c->position;
    if (left <= 0) continue;
    int take = left < n - copied ? left : n - copied;
    std::memcpy(buffer + copied, c->data + c->position, static_cast<size_t>(take));
    c->position += take;
    copied += take;
  }
  return copied;
}

// Undoes a Take by lowering positions from the last touched chunk backwards. After the example
// above, giving back 6 takes the second chunk from 3 to 0 and the first from 5 to 2. Giving back
// more than was taken stops at the head.
void DLstream_GiveBack(DLList* stream, int n) {
  if (!stream || n <= 0) return;
  // From the last chunk touched backwards.
  DLNode* node = stream->tail;
  while (node && static_cast<DLChunk*>(node->data)->position == 0) node = node->prev;
  for (; node && n > 0; node = node->prev) {
    DLChunk* c = static_cast<DLChunk*>(node->data);
    int back = c->position < n ? c->position : n;
    c->position -= back;
    n -= back;
  }
}

// Each chunk's bytes are freed only when the chunk owns them. The chunk records themselves are
// always freed.
void DLstream_Free(DLList** stream) {
  if (!stream || !*stream) return;
  while ((*stream)->head) {
    DLChunk* c = static_cast<DLChunk*>(DLlist_RemoveHead(*stream, false));
    if (c && c->owned) DLport_Free(c->data);
    DLport_Free(c);
  }
  DLlist_Free(stream, false);
}

// ---- response buffer ----

DLBuffer* DLbuf_Create(int capacity) {
  if (capacity <= 0) return nullptr;
  DLBuffer* b = static_cast<DLBuffer*>(DLport_Calloc(1, sizeof(DLBuffer)));
  if (!b) return nullptr;
  b->data = static_cast<char*>(DLport_Calloc(static_cast<size_t>(capacity), 1));
  if (!b->data) {
    DLport_Free(b);
    return nullptr;
  }
  b->capacity = capacity;
  return b;
}

int DLbuf_Append(DLBuffer* b, const char* bytes, int n) {
  if (!b || !bytes || n < 0) return -1;
  // The >= test keeps length strictly below capacity after any append. Capacity 100, length 90, n
  // 20: 110 >= 100, so the block grows to 20 + 200 = 220 bytes.
  if (static_cast<long long>(b->length) + n >= b->capacity) {
    long long grown = static_cast<long long>(n) + 2LL * b->capacity;
    // A size above INT_MAX flags the allocation failure and returns -1 with the buffer untouched.
    if (grown > INT_MAX) {
      DLport_SetAllocFailed(true);
      return -1;
    }
    char* data = static_cast<char*>(DLport_Calloc(static_cast<size_t>(grown), 1));
    if (!data) return -1;
    if (b->length > 0) std::memcpy(data, b->data, static_cast<size_t>(b->length));
    DLport_Free(b->data);
    b->data = data;
    b->capacity = static_cast<int>(grown);
  }
  if (n > 0) std::memcpy(b->data + b->length, bytes, static_cast<size_t>(n));
  b->length += n;
  return n;
}

// Reads from position and advances it. An empty or spent buffer returns 0.
int DLbuf_Read(DLBuffer* b, char* out, int n) {
  if (!b || !out || n <= 0) return 0;
  int left = b->length - b->position;
  int count = left < n ? left : n;
  if (count <= 0) return 0;
  std::memcpy(out, b->data + b->position, static_cast<size_t>(count));
  b->position += count;
  return count;
}

int DLbuf_Remaining(const DLBuffer* b) { return b ? b->length - b->position : 0; }

// All or nothing: if fewer than n bytes remain, position stays put and -1 is returned.
int DLbuf_Skip(DLBuffer* b, int n) {
  if (!b || n < 0 || b->length - b->position < n) return -1;
  b->position += n;
  return 1;
}

// Searches the whole stored data from offset, not from the read position. The index it returns
// counts from the start of the data.
int DLbuf_Find(const DLBuffer* b, int offset, const char* bytes, int n) {
  if (!b || !bytes || n <= 0 || offset < 0) return -1;
  for (int i = offset; i + n <= b->length; ++i)
    if (std::memcmp(b->data + i, bytes, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

void DLbuf_Free(DLBuffer** b) {
  if (!b || !*b) return;
  DLport_Free((*b)->data);
  DLport_Free(*b);
  *b = nullptr;
}

// ---- strings ----

char* DLstr_Copy(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(DLport_Calloc(n + 1, 1));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Returns a copy of what follows the last separator. The search steps one byte at a time, so
// "a//b" with "/" gives "b". With no separator the whole text is copied, and a trailing separator
// gives an empty copy. The caller frees the result with DLport_Free.
char* DLstr_LastPart(const char* text, const char* separator) {
  if (!text || !*text || !separator || !*separator) return nullptr;
  const char* last = nullptr;
  for (const char* p = std::strstr(text, separator); p; p = std::strstr(p + 1, separator)) last = p;
  return DLstr_Copy(last ? last + std::strlen(separator) : text);
}

namespace {
// Folds ASCII letters only; other bytes compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// The texts are equal only when both end together, so "Host" and "Hostx" differ.
bool DLstr_SameIgnoreCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// from may equal the length of in. The result is an index into the whole of in, and with after it
// points just behind the match.
int DLstr_Find(const char* in, int from, const char* what, bool after) {
  if (!in || !what || from < 0 || static_cast<size_t>(from) > std::strlen(in)) return -1;
  const char* p = std::strstr(in + from, what);
  if (!p) return -1;
  int index = static_cast<int>(p - in);
  return after ? index + static_cast<int>(std::strlen(what)) : index;
}

int DLstr_CopyUpTo(const char* in, int from, int end, char* out, size_t outSize, const char* delimiter, bool after) {
  if (!out || outSize == 0) return -1;
  // out is emptied first, so any failure leaves an empty string in it.
  out[0] = 0;
  int at = DLstr_Find(in, from, delimiter, false);
  // The delimiter must begin before end. In "Host: x\r\n" with from 6 and "\r\n", at is 7, so out
  // becomes "x" and the call returns 7, or 9 with after.
  if (at < 0 || at >= end) return -1;
  size_t n = static_cast<size_t>(at - from);
  if (n + 1 > outSize) return -1;
  std::memcpy(out, in + from, n);
  out[n] = 0;
  return after ? at + static_cast<int>(std::strlen(delimiter)) : at;
}

// A null text or a negative from comes back unchanged. Otherwise blanks are skipped only up to the
// terminator.
int DLstr_SkipBlanks(const char* in, int from) {
  if (!in || from < 0) return from;
  while (in[from] == ' ' || in[from] == '\t' || in[from] == '\r' || in[from] == '\n') ++from;
  return from;
}

// ---- headers ----

int DLhdr_Add(DLList* headers, const char* name, const char* value) {
  if (!headers || !name || !value) return -9;
  size_t n = std::strlen(name), v = std::strlen(value);
  // Both lengths must leave room for the terminator that the zeroed entry provides. Names already
  // present are not checked, so duplicates can be added.
  if (n >= sizeof(DLHeader::name) || v >= sizeof(DLHeader::value)) return -9;
  DLHeader* h = static_cast<DLHeader*>(DLport_Calloc(1, sizeof(DLHeader)));
  if (!h) return -1;
  std::memcpy(h->name, name, n);
  std::memcpy(h->value, value, v);
  if (DLlist_Append(headers, h) != 1) {
    DLport_Free(h);
    return -1;
  }
  return 1;
}

// Returns the first entry whose name matches without regard to case. A null list gives null.
const char* DLhdr_Value(const DLList* headers, const char* name) {
  for (DLNode* n = DLlist_Head(headers); n; n = n->next) {
    DLHeader* h = static_cast<DLHeader*>(n->data);
    if (DLstr_SameIgnoreCase(h->name, name)) return h->value;
  }
  return nullptr;
}

int DLhdr_SetValue(DLList* headers, const char* name, const char* value) {
  if (!value || std::strlen(value) >= sizeof(DLHeader::value)) return -1;
  for (DLNode* n = DLlist_Head(headers); n; n = n->next) {
    DLHeader* h = static_cast<DLHeader*>(n->data);
    if (DLstr_SameIgnoreCase(h->name, name)) {
      // Only the first matching entry changes. Clearing the field first means a longer old value
      // leaves no tail behind the new one.
      std::memset(h->value, 0, sizeof h->value);
      std::memcpy(h->value, value, std::strlen(value));
      return 1;
    }
  }
  return -1;
}

// ---- files ----

#define DL_SOURCE ".\\Src\\dl_storage"

// Reads at most size bytes and returns the count read; the buffer gets no terminator. Zero bytes
// count as a failure only when size > 0 and the stream reports an error.
int DLsm_LoadFile(const char* name, const char* mode, char* buffer, int size) {
  if (!name || !mode || !buffer || size < 0) return -1;
  TfsFileHandle* f = TFS_Fopen(name, mode);
  if (!f) {
    DL_ErrTrace(DL_SOURCE, __LINE__, "DLsm_LoadFile():TFS_Fopen(%s) failed\n", name);
    return -1;
  }
  size_t count = TFS_Fread(buffer, 1, static_cast<size_t>(size), f);
  if (count == 0 && size > 0 && TFS_Ferror(f)) {
    DL_ErrTrace(DL_SOURCE, __LINE__, "DLsm_LoadFile():TFS_Fread(%s) failed\n", name);
    TFS_Fclose(f);
    return -1;
  }
  // Even after a good read, a failed close turns the result into -1.
  if (TFS_Fclose(f) < 0) {
    DL_ErrTrace(DL_SOURCE, __LINE__, "DLsm_LoadFile():TFS_Fclose(%s) failed\n", name);
    return -1;
  }
  return static_cast<int>(count);
}

int DLsm_SaveFile(const char* name, const char* mode, const char* bytes, int size) {
  if (!name || !mode || (!bytes && size > 0) || size < 0) return -1;
  TfsFileHandle* f = TFS_Fopen(name, mode);
  if (!f) {
    DL_FamilyTrace(DLT_STORAGE, "DLsm_SaveFile():TFS_Fopen(%s, %s) failed\n", name, mode);
    return -1;
  }
  // A short write becomes -1. Flush and close always run, and the first failure among write, flush
  // and close, in that order, is what gets returned.
  int rc = size > 0 ? TFS_Fwrite(bytes, 1, static_cast<size_t>(size), f) : 0;
  if (rc >= 0 && rc != size) rc = -1;
  int flushed = TFS_Fflush(f);
  int closed = TFS_Fclose(f);
  if (rc < 0) return rc;
  if (flushed < 0) return flushed;
  if (closed < 0) return closed;
  return 1;
}

// 1 when the platform removed the file, otherwise -1, including for a null name.
int DLsm_RemoveFile(const char* name) { return name && TFS_Remove(name) >= 0 ? 1 : -1; }
