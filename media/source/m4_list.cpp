/*
 * Keeps untyped pointers in insertion order in one array, grown by a fixed step through M4Realloc.
 * Destroy frees only the array, never the items. Insert makes room by appending a null and
 * shifting later entries up, and Remove shifts entries down and clears the freed tail slot.
 * Lookups compare pointers rather than contents, and a null list reads as empty.
 */
#include "m4_list.h"

#include <cstdlib>
#include <new>

#include "m4_stream.h"

ReaderList* ReaderList_Create() { return new (std::nothrow) ReaderList{nullptr, 0, 0}; }

void ReaderList_Destroy(ReaderList* list) {
  if (!list) return;
  std::free(list->items);
  delete list;
}

int ReaderList_Append(ReaderList* list, void* item) {
  if (!list) return M4BadParam;
  if (list->count == list->capacity) {
    // Capacity rises by 1024 entries each time, and an array larger than 32-bit byte sizes allow
    // is refused.
    uint64_t grown = uint64_t{list->capacity} + kReaderListStep;
    if (grown * sizeof(void*) > UINT32_MAX) return M4BadParam;
    void* fresh = M4Realloc(list->items, list->capacity * static_cast<uint32_t>(sizeof(void*)),
                            static_cast<uint32_t>(grown * sizeof(void*)));
    if (!fresh) return M4BadParam;  // the old array and its capacity stay as they were
    list->items = static_cast<void**>(fresh);
    list->capacity = static_cast<uint32_t>(grown);
  }
  list->items[list->count++] = item;
  return M4OK;
}

int ReaderList_Insert(ReaderList* list, void* item, uint32_t position) {
  if (!list) return M4BadParam;
  // A position at or past the end becomes an append.
  if (position >= list->count) return ReaderList_Append(list, item);
  int e = ReaderList_Append(list, nullptr);
  if (e != M4OK) return e;
  for (uint32_t i = list->count - 1; i > position; --i) list->items[i] = list->items[i - 1];
  list->items[position] = item;
  return M4OK;
}

int ReaderList_Remove(ReaderList* list, uint32_t position) {
  if (!list || position >= list->count) return M4BadParam;
  for (uint32_t i = position; i + 1 < list->count; ++i) list->items[i] = list->items[i + 1];
  // Clears the vacated slot so no stale pointer stays beyond count.
  list->items[--list->count] = nullptr;
  return M4OK;
}

uint32_t ReaderList_Count(const ReaderList* list) { return list ? list->count : 0; }

void* ReaderList_Get(const ReaderList* list, uint32_t index) {
  return list && index < list->count ? list->items[index] : nullptr;
}

int32_t ReaderList_Find(const ReaderList* list, const void* item) {
  if (!list) return -1;
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->items[i] == item) return static_cast<int32_t>(i);
  return -1;
}

int32_t ReaderList_RemoveItem(ReaderList* list, const void* item) {
  int32_t at = ReaderList_Find(list, item);
  if (at >= 0) ReaderList_Remove(list, static_cast<uint32_t>(at));
  return at;
}
