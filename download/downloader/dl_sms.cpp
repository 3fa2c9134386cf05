// The download started by a notification: a downloader started with
// "NOTIFICATION_ACTION" waits for the text that carries a descriptor address
// and then starts as for a normal start, with the address as its next word.
// The text comes from outside and leads to a download and an installation,
// so only an address on one of the store's own hosts is taken, and only the
// first one.
#include <cstring>

#include "dl_endpoint.h"
#include "dl_instance.h"
#include "dl_trace.h"
#include "varn_fs.h"
#include "varn_memory.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\DLMain";
constexpr size_t kHostSize = 256;

// The notification's text, NUL-terminated; null when it has none.
char* readText(TNTF_Noti* noti) {
  int size = TNTF_GetDataSize(noti);
  if (size < 1) {
    DL_ErrTrace(kSource, __LINE__, "ProcSmsNotiCB():TNTF_GetDataSize()_[nDataLen:%d] \n", size);
    return nullptr;
  }
  TfsFileHandle* file = TNTF_GetDataStream(noti);
  if (!file) {
    DL_ErrTrace(kSource, __LINE__, "ProcSmsNotiCB():TNTF_GetDataStream()_[pFile == NULL] \n");
    return nullptr;
  }
  char* data = static_cast<char*>(TMEM_Calloc(static_cast<size_t>(size) + 1, 1));
  if (!data) return nullptr;
  TFS_Fseek(file, 0, 2);
  int64_t fileSize = TFS_Ftell(file);
  TFS_Fseek(file, 0, 0);
  size_t want = fileSize >= 0 && fileSize < size ? static_cast<size_t>(fileSize) : static_cast<size_t>(size);
  size_t got = TFS_Fread(data, 1, want, file);
  data[got] = 0;
  DL_HexDump("sms data", data, static_cast<int>(got));
  return data;
}

// Appends the address to the kept words and starts as a normal start does.
void startWith(char* address) {
  char** words = static_cast<char**>(TMEM_Calloc(static_cast<size_t>(g_nArgc) + 1, sizeof(char*)));
  if (!words) {
    TMEM_Free(address);
    return;
  }
  for (int i = 0; i < g_nArgc; ++i) words[i] = g_ppszArgv[i];
  words[g_nArgc] = address;
  int count = g_nArgc + 1;
  TMEM_Free(g_ppszArgv);
  g_ppszArgv = nullptr;
  g_nArgc = 0;
  DLMain(g_hWin, count, words);
  for (int i = 0; i < count; ++i) TMEM_Free(words[i]);
  TMEM_Free(words);
  TWIN_Show(g_hWin);
}

}  // namespace

extern "C" {

void ProcSmsNotiCB(TNTF_Noti* noti, int, int, int) {
  const char* producer = TNTF_GetProducer(noti);
  const char* channel = TNTF_GetChannel(noti);
  DL_Trace("ProcSmsNotiCB()_[producer:%s, channel:%.30s] \n", producer ? producer : "", channel ? channel : "");
  // Only the first accepted notification starts a download.
  if (!g_ppszArgv || g_ptInstance) {
    DL_Trace("ProcSmsNotiCB()_[a download was started already] \n");
    TNTF_ReleaseNoti(noti);
    return;
  }
  char* data = readText(noti);
  char host[kHostSize];
  const char* url = data ? DL_NotificationAddress(data, host, sizeof host) : nullptr;
  char* address = nullptr;
  if (!data) {
    // traced by readText
  } else if (!url) {
    DL_ErrTrace(kSource, __LINE__, "ProcSmsNotiCB()_[pszUrl == NULL] \n");
  } else if (!DL_IsStoreHost(host)) {
    DL_ErrTrace(kSource, __LINE__, "ProcSmsNotiCB()_[not a store host: %s] \n", host);
  } else {
    address = DL_CopyText(url);
  }
  TMEM_Free(data);
  TNTF_ReleaseNoti(noti);
  if (address) startWith(address);
}

}  // extern "C"
