// The reader's growable pointer list: the top-level boxes of a movie, the entries of a sample
// description and the descriptor lists. It owns its array, never its items.
#pragma once
#include <cstdint>

struct ReaderList {
  void** items;
  uint32_t count;
  uint32_t capacity;
};

constexpr uint32_t kReaderListStep = 1024;

ReaderList* ReaderList_Create();
void ReaderList_Destroy(ReaderList* list);
// Grows by kReaderListStep entries when full; when the larger array cannot be had the list keeps
// its array and capacity and the result is M4BadParam.
int ReaderList_Append(ReaderList* list, void* item);
int ReaderList_Insert(ReaderList* list, void* item, uint32_t position);
int ReaderList_Remove(ReaderList* list, uint32_t position);
uint32_t ReaderList_Count(const ReaderList* list);
void* ReaderList_Get(const ReaderList* list, uint32_t index);
int32_t ReaderList_Find(const ReaderList* list, const void* item);
int32_t ReaderList_RemoveItem(ReaderList* list, const void* item);
