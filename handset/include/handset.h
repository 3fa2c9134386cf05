// The handset's own services: its root folder, its path mapping, its profile
// and its shared region. The platform calls are in windows.h.
#pragma once
#include <cstddef>
#include <cstdio>

// The root's debug log: what the handset's programs write to their debug output
// (OutputDebugStringW), in the order it was written; `handsetctl log` shows it.
#define HS_DEBUG_LOG "debug.log"

extern "C" {
// The handset root (VARN_HANDSET_ROOT); null when the process belongs to no handset.
const char* HsRoot(void);

// Maps a handset path ("\Windows\x", "/VARN/app", either separator) to the
// host path below the root's file system. Existing components are matched
// without regard to case. Returns 0, or -1 when the result does not fit or no
// handset is set.
int HsHostPath(const char* handsetPath, char* out, size_t size);
// The reverse: a host path inside the root's file system to a handset path
// with '\' separators. Returns -1 for a host path outside the handset.
int HsHandsetPath(const char* hostPath, char* out, size_t size);

// Profile values ("model", "screen.width", "phone.number", ...). Get returns
// the length, or -1 when the key is not set; the out text is always ended.
int HsProfileGet(const char* key, char* out, size_t size);
int HsProfileSet(const char* key, const char* value);

// Replaces a host file at once with `size` bytes: written to a temporary file
// of its own beside it (mode 0600), checked, then renamed over the file, so a
// reader never sees half of it and two writers never share a temporary.
// 0, or -1 with nothing changed.
int HsReplaceFile(const char* hostPath, const void* data, size_t size);

// Blocks in the shared region: same address in every process of the handset,
// addresses below 2^31. Null when the region is full.
void* HsSharedAlloc(size_t bytes);
void HsSharedFree(void* block);
// A block belongs to the process that allocated it and goes when that process
// ends; a block that shared structures link (and free themselves) is kept.
void HsSharedKeep(void* block);
// True when the address lies inside the shared region.
int HsIsShared(const void* address);
// The bytes a block of the shared region can hold; 0 for anything else.
size_t HsSharedSize(const void* block);

// The C run-time's file calls as the handset has them: the paths are handset paths.
FILE* HsFopen(const char* handsetPath, const char* mode);
}
