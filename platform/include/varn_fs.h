/* Files and folders named by virtual paths ("/shared/", "/system/", "/contents/", "/extmem/", "/abspath/", relative). */
#ifndef VARN_FS_H
#define VARN_FS_H

#include <stddef.h>

#include "varn_types.h"

VARN_BEGIN_DECLS

/* An open file; released with TFS_Fclose. */
typedef struct TfsFileHandle TfsFileHandle;

TfsFileHandle* TFS_Fopen(const char* path, const char* mode);
int TFS_Fclose(TfsFileHandle* file);
int TFS_Fflush(TfsFileHandle* file);
/* Reads count items of size bytes each into buffer; the result is a size_t, while TFS_Fwrite
   returns int, so the two results need different handling when compared against count. */
size_t TFS_Fread(void* buffer, size_t size, size_t count, TfsFileHandle* file);
int TFS_Fwrite(const void* buffer, size_t size, size_t count, TfsFileHandle* file);
int TFS_Getc(TfsFileHandle* file);
int TFS_Putc(int c, TfsFileHandle* file);
char* TFS_Fgets(char* buffer, int size, TfsFileHandle* file);
int TFS_FEOF(TfsFileHandle* file);
int TFS_Ferror(TfsFileHandle* file);
void TFS_Clearerr(TfsFileHandle* file);
/* Offsets and positions are 64-bit, so positions past 2147483647 fit in the types; origin is a
   plain int. */
int TFS_Fseek(TfsFileHandle* file, int64_t offset, int origin);
int64_t TFS_Ftell(TfsFileHandle* file);

int TFS_Mkdir(const char* path);
int TFS_Rmdir(const char* path);
int TFS_Rename(const char* oldPath, const char* newPath);
int TFS_Remove(const char* path);
/* length is a signed 32-bit value, at most 2147483647, unlike the 64-bit sizes that
   TFS_GetFileSize and TFS_Ftell report. */
int TFS_Truncate(const char* path, int32_t length);
int TFS_GetCount(const char* directory);
int TFS_GetList(const char* directory, char* buffer, int size);
int TFS_IsDir(const char* path);
int64_t TFS_GetFileSize(const char* path);
uint64_t TFS_GetFileTime(const char* path, int selector);
int TFS_Access(const char* path, int mode);
int64_t TFS_GetFreeSpace(void);
int64_t TFS_GetTotalSpace(void);
/* Takes no buffer size, so the caller's buffer must hold the whole home path. */
int TFS_GetAppHomePath(char* buffer);
int TFS_GetSystemAbsPath(const char* path, char* buffer, int size);

/* Fills a buffer of TWCHAR rather than char, unlike the TFS calls above. */
int VARN_GetModuleFileName(void* module, TWCHAR* buffer, int size);

VARN_END_DECLS

#endif
