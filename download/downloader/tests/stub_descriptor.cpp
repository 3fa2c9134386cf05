// A download library holding one descriptor's media object, set by the test
// (stub_SetMO), that records the replies and the media object's folder and
// counts pauses and resumes.
#include <cstdint>
#include <cstring>

#include "dl_records.h"
#include "omadl.h"

#define STUB extern "C" __attribute__((visibility("default")))

namespace {
OMAdl_MediaObject g_mo;
int g_replies = 0, g_lastKind = -1, g_lastAnswer = -1;
char g_folder[256];
}  // namespace

STUB void stub_SetMO(const char* id, const char* version, const char* size) {
  std::memset(&g_mo, 0, sizeof g_mo);
  std::strncpy(g_mo.objectID, id, sizeof g_mo.objectID - 1);
  std::strncpy(g_mo.objectVersion, version, sizeof g_mo.objectVersion - 1);
  std::strncpy(g_mo.size, size, sizeof g_mo.size - 1);
  g_replies = 0;
}
STUB int stub_Replies(int* kind, int* answer) {
  *kind = g_lastKind;
  *answer = g_lastAnswer;
  return g_replies;
}
STUB const char* stub_Folder(void) { return g_folder; }

STUB void* OMAdl_GetMO(int) { return &g_mo; }
STUB int OMAdl_Reply(int, int kind, int answer) {
  ++g_replies;
  g_lastKind = kind;
  g_lastAnswer = answer;
  return 1;
}
STUB int OMAdl_SetMOPath(int, const char* folder) {
  std::strncpy(g_folder, folder ? folder : "", sizeof g_folder - 1);
  return 1;
}

// Pause and resume, counted; the pause answers what the test sets.
namespace {
int g_pauses = 0, g_resumes = 0;
}  // namespace
STUB void stub_Counts(int* pauses, int* resumes) {
  *pauses = g_pauses;
  *resumes = g_resumes;
  g_pauses = g_resumes = 0;
}
STUB int OMAdl_Pause(int) {
  ++g_pauses;
  return 1;
}
STUB int OMAdl_Resume(int) {
  ++g_resumes;
  return 1;
}
