// The download library's exports resolved by name on every call: a library
// delivered without an export still runs, and the caller gets the table's
// value for the missing one.
#include "dl_binding.h"

#include "dl_trace.h"
#include "varn_process.h"

namespace {

// Casts the export's address, looked up again on every call, to the wrapper's own signature.
// Nothing checks that signature against the export, so each Fn below must match what the library
// really exports. A null lookup result is what picks each wrapper's fallback value.
template <typename Fn>
Fn resolve(void* library, const char* name) {
  return reinterpret_cast<Fn>(TKNL_GetProcAddress(library, name));
}

}  // namespace

// The export takes no arguments; the handle only chooses which library is searched.
int OMAdl_Init(void* hOMADL) {
  auto fn = resolve<int (*)()>(hOMADL, "OMAdl_Init");
  return fn ? fn() : -1;
}

int OMAdl_Create(void* hOMADL, const OMAdl_Callbacks* callbacks, uint32_t window, int connectType) {
  // The trace comes before the lookup, so the connect type is logged even when the export is
  // missing.
  DL_Trace("ConnectType: %d\n", connectType);
  auto fn = resolve<int (*)(const OMAdl_Callbacks*, uint32_t, int)>(hOMADL, "OMAdl_Create");
  return fn ? fn(callbacks, window, connectType) : -1;
}

int OMAdl_SetMethod(void* hOMADL, int session, const char* method) {
  auto fn = resolve<int (*)(int, const char*)>(hOMADL, "OMAdl_SetMethod");
  return fn ? fn(session, method) : -1;
}

int OMAdl_SetURL(void* hOMADL, int session, const char* url, int kind) {
  auto fn = resolve<int (*)(int, const char*, int)>(hOMADL, "OMAdl_SetURL");
  return fn ? fn(session, url, kind) : -1;
}

int OMAdl_AddHeader(void* hOMADL, int session, const char* name, const char* value) {
  auto fn = resolve<int (*)(int, const char*, const char*)>(hOMADL, "OMAdl_AddHeader");
  return fn ? fn(session, name, value) : -1;
}

int OMAdl_SetContent(void* hOMADL, int session, char* data, int length, int owned) {
  auto fn = resolve<int (*)(int, char*, int, unsigned char)>(hOMADL, "OMAdl_SetContent");
  // Any nonzero owned goes through as 1, e.g. 5 becomes 1, because the export takes a single byte.
  return fn ? fn(session, data, length, static_cast<unsigned char>(owned ? 1 : 0)) : -1;
}

namespace {
// The lookup shared by the four exports that take only the session. name must be the export's
// exact name, or the call gets -1.
int sessionCall(void* hOMADL, const char* name, int session) {
  auto fn = resolve<int (*)(int)>(hOMADL, name);
  return fn ? fn(session) : -1;
}
}  // namespace

int OMAdl_Start(void* hOMADL, int session) { return sessionCall(hOMADL, "OMAdl_Start", session); }
int OMAdl_Pause(void* hOMADL, int session) { return sessionCall(hOMADL, "OMAdl_Pause", session); }
int OMAdl_Resume(void* hOMADL, int session) { return sessionCall(hOMADL, "OMAdl_Resume", session); }
int OMAdl_Close(void* hOMADL, int session) { return sessionCall(hOMADL, "OMAdl_Close", session); }

int OMAdl_Reply(void* hOMADL, int session, int kind, int answer) {
  auto fn = resolve<int (*)(int, int, int)>(hOMADL, "OMAdl_Reply");
  return fn ? fn(session, kind, answer) : -1;
}

int OMAdl_EventHandler(void* hOMADL, uint32_t code, intptr_t param1) {
  // The export returns nothing, so the wrapper answers 1 once it has run. code is widened to
  // intptr_t, and the third argument is always 0.
  auto fn = resolve<void (*)(intptr_t, intptr_t, intptr_t)>(hOMADL, "OMAdl_EventHandler");
  if (!fn) return -1;
  fn(static_cast<intptr_t>(code), param1, 0);
  return 1;
}

void* OMAdl_GetMO(void* hOMADL, int session) {
  auto fn = resolve<void* (*)(int)>(hOMADL, "OMAdl_GetMO");
  return fn ? fn(session) : nullptr;
}

int OMAdl_SetMOPath(void* hOMADL, int session, const char* folder) {
  auto fn = resolve<int (*)(int, const char*)>(hOMADL, "OMAdl_SetMOPath");
  // Falls back to 0 rather than -1, so a missing export and an export answering 0 look the same to
  // the caller.
  return fn ? fn(session, folder) : 0;
}

int OMAdl_AfterSigned(void* hOMADL, int session, int verdict) {
  auto fn = resolve<int (*)(int, int)>(hOMADL, "OMAdl_AfterSigned");
  return fn ? fn(session, verdict) : 0;
}
