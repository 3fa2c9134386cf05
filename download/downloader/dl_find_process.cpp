// The search and stop of a running program by its executable name, over the
// handset's process snapshot (processes only, without heaps), first entry
// first; names compare without regard to case.
#include "dl_install.h"
#include "dl_trace.h"
#include "tlhelp32.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\DLPort";

}  // namespace

extern "C" {

DWORD porting_FindProcess(const char16_t* name) {
  if (!name) return 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
  if (snapshot == INVALID_HANDLE_VALUE || !snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseToolhelp32Snapshot(snapshot);
  return found;
}

void porting_KillProcess(const char16_t* name) {
  DWORD id = porting_FindProcess(name);
  if (!id) return;
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
  if (!process) return;
  TerminateProcess(process, 0);
  CloseHandle(process);
  DL_ErrTrace(kSource, __LINE__, "Kill Process wceload.exe \n");
}

}  // extern "C"
