// The platform calls of the download library's fuzz builds that no target
// needs to steer: memory from the C heap, files that never open, no device
// values, and the parse library's "parseString" found in the program itself.
#pragma once
#include <cstdlib>
#include <cstring>

#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"
#include "xmlscn.h"

extern "C" {
void* TMEM_Calloc(size_t count, size_t size) { return std::calloc(count, size); }
void TMEM_Free(void* block) { std::free(block); }
TfsFileHandle* TFS_Fopen(const char*, const char*) { return nullptr; }
int TFS_Fclose(TfsFileHandle*) { return -1; }
int TFS_Fflush(TfsFileHandle*) { return -1; }
size_t TFS_Fread(void*, size_t, size_t, TfsFileHandle*) { return 0; }
int TFS_Fwrite(const void*, size_t, size_t, TfsFileHandle*) { return -1; }
int TFS_Ferror(TfsFileHandle*) { return 1; }
int TFS_Remove(const char*) { return -1; }
int TFS_Mkdir(const char*) { return -1; }
int64_t TFS_GetFileSize(const char*) { return -3; }
int TSS_GetSystemStatus(const char*, const char*, void*, int) { return -16; }
int TKNL_GetVarnHome(char* buffer, int size) {
  if (size < 6) return -1;
  std::memcpy(buffer, "/VARN", 6);
  return 1;
}
void* TKNL_LoadLibrary(const char* name) {
  return std::strcmp(name, "l000xmlscn") == 0 ? reinterpret_cast<void*>(&parseString) : nullptr;
}
void* TKNL_GetProcAddress(void* module, const char* name) {
  return module && std::strcmp(name, "parseString") == 0 ? module : nullptr;
}
int TKNL_FreeLibrary(void*) { return 1; }
}
