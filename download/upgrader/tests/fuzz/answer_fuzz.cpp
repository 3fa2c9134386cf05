// libFuzzer target: arbitrary bytes as the upgrade server's answer through
// porting_ResponseData, with or without an installed store version (the
// first byte chooses). The body is read no further than its length, the
// kept texts are terminated inside their fields, and the offer is one of
// the three results.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "upgrade_record.h"
#include "varn_fs.h"
#include "varn_memory.h"

namespace {
const char* g_installed = nullptr;
}

// The platform calls the answer's reading and the trace reach, without a platform.
extern "C" {
void* TMEM_Calloc(size_t count, size_t size) { return std::calloc(count, size); }
void TMEM_Free(void* block) { std::free(block); }
TfsFileHandle* TFS_Fopen(const char*, const char*) { return nullptr; }
int TFS_Fclose(TfsFileHandle*) { return -1; }
int TFS_Fflush(TfsFileHandle*) { return -1; }
int TFS_Fwrite(const void*, size_t, size_t, TfsFileHandle*) { return -1; }
int TFS_Remove(const char*) { return -1; }
int64_t TFS_GetFileSize(const char*) { return -3; }

// The installed store version as the registry would give it: a new text, or null.
char* GetVersion(void) {
  if (!g_installed) return nullptr;
  size_t n = std::strlen(g_installed);
  char* copy = static_cast<char*>(std::calloc(n + 1, 1));
  std::memcpy(copy, g_installed, n);
  return copy;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const char* versions[] = {nullptr, "1.17.00", "1.", "99999999999999999999999999999999999.1"};
  g_installed = versions[data[0] % 4];
  // The body in a block of exactly its length, so that a read past it shows.
  size_t length = size - 1;
  char* body = static_cast<char*>(std::malloc(length ? length : 1));
  if (length) std::memcpy(body, data + 1, length);
  UpgradeAnswer answer;
  std::memset(&answer, 0x5A, sizeof answer);
  int offer = porting_ResponseData(&answer, length ? body : nullptr, static_cast<int>(length));
  std::free(body);
  if (offer < -1 || offer > 1) __builtin_trap();
  if (std::strlen(answer.product) > UPG_ANS_PRODUCT_SIZE || std::strlen(answer.version) > UPG_ANS_VERSION_SIZE)
    __builtin_trap();
  if ((answer.complete == 1) != (length >= static_cast<size_t>(UPG_ANS_SIZE))) __builtin_trap();
  if (offer == 1 && answer.version[0] == '\0') __builtin_trap();
  return 0;
}
