// cebase: the POSIX-style run-time (xce calls) through which the transport, the manager and the platform library reach sockets, files and processes.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "windows.h"

#define XCE_API __attribute__((visibility("default")))

// Socket families and types as the callers pass them.
#define XCE_AF_LOCAL 1
#define XCE_SOCK_STREAM 1
#define XCE_SOCK_DGRAM 2

// Error numbers the callers test.
#define XCE_EINTR 4
#define XCE_EAGAIN 11

// Receive flags.
#define XCE_MSG_DONTWAIT 0x40

// A local socket address: 128 bytes, the path is a handset path.
struct xce_sockaddr_un {
  uint16_t sun_family;
  char sun_path[126];
};
static_assert(sizeof(xce_sockaddr_un) == 128, "local socket address is 128 bytes");

// Descriptor sets in the count-and-array layout.
#define XCE_FD_SETSIZE 64
struct xce_fd_set {
  uint32_t fd_count;
  int32_t fd_array[XCE_FD_SETSIZE];
};

struct xce_timeval {
  int32_t tv_sec;
  int32_t tv_usec;
};

#define XCE_S_IFMT 0170000
#define XCE_S_IFDIR 0040000
#define XCE_S_IFREG 0100000
struct xce_stat {
  uint32_t st_mode;
  int64_t st_size;
  int64_t st_modified;  // seconds since 1970
};

typedef struct xce_dir XCEDIR;
typedef void (*xce_sighandler)(int);
#define XCE_SIG_IGN ((xce_sighandler)1)

// Adds `fd` to a set when it has room and is not there yet.
inline void XCE_FD_SET(int fd, xce_fd_set* set) {
  for (uint32_t i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == fd) return;
  if (set->fd_count < XCE_FD_SETSIZE) set->fd_array[set->fd_count++] = fd;
}
inline void XCE_FD_ZERO(xce_fd_set* set) { set->fd_count = 0; }

// Readiness of a list of descriptors, without the 64-descriptor bound of the sets.
#define XCE_POLLIN 0x001
#define XCE_POLLPRI 0x002
#define XCE_POLLOUT 0x004
#define XCE_POLLERR 0x008
#define XCE_POLLHUP 0x010
#define XCE_POLLNVAL 0x020
struct xce_pollfd {
  int32_t fd;
  int16_t events;
  int16_t revents;
};

extern "C" {
// Local sockets. Paths are handset paths below the handset root.
XCE_API int xcesocket(int family, int type, int protocol);
XCE_API int xcebind(int fd, const xce_sockaddr_un* address, int length);
XCE_API int xceconnect(int fd, const xce_sockaddr_un* address, int length);
XCE_API int xcelisten(int fd, int backlog);
XCE_API int xceaccept(int fd, xce_sockaddr_un* address, int* length);
XCE_API int xceread(int fd, void* buffer, int count);
XCE_API int xcewrite(int fd, const void* buffer, int count);
XCE_API int xcerecv(int fd, void* buffer, int count, int flags);
// A write that never raises a signal; with XCE_MSG_DONTWAIT it returns -1 (XCE_EAGAIN) instead of waiting.
XCE_API int xcesend(int fd, const void* buffer, int count, int flags);
XCE_API int xceclose(int fd);
XCE_API int xceunlink(const char* path);
XCE_API int xceselect(int nfds, xce_fd_set* readSet, xce_fd_set* writeSet, xce_fd_set* errorSet,
                      const xce_timeval* timeout);
XCE_API int __WSAFDIsSet(int fd, xce_fd_set* set);
// Waits until one of `count` descriptors is ready or `timeoutMs` pass (-1: no bound, 0: at once);
// the number of entries with something in revents, or -1.
XCE_API int xcepoll(xce_pollfd* fds, int count, int timeoutMs);
// The process id of the peer of a connected local socket (from the kernel's credentials), -1 when unknown.
XCE_API int xcegetpeerpid(int fd);
// Bounds how long one write may block on the socket (0: no bound).
XCE_API int xcesetsendtimeout(int fd, int milliseconds);

// Errors.
XCE_API int xceerrno(void);
XCE_API const char* xcestrerror(int error);
XCE_API void ShowErrorCode(const char* format, ...);

// Files and folders (handset paths in the Korean code page).
XCE_API FILE* xcefopen(const char* path, const char* mode);
XCE_API size_t xcefread(void* buffer, size_t size, size_t count, FILE* file);
XCE_API int xcefprintf(FILE* file, const char* format, ...);
XCE_API int xcefclose(FILE* file);
XCE_API XCEDIR* xceopendir(const char* path);
XCE_API const char* xcereaddir(XCEDIR* dir);
XCE_API int xceclosedir(XCEDIR* dir);
XCE_API int xcemkdir(const char* path, int mode);
XCE_API int xcechdir(const char* path);
XCE_API int xcestat(const char* path, xce_stat* status);
XCE_API int xcechmod(const char* path, int mode);

// Processes and time.
XCE_API int xcegetpid(void);
// The running program's name without folder and extension; 0, or -1 when it does not fit.
XCE_API int xcegetprocessname(char* buffer, int size);
XCE_API int xcekill(int pid, int signal);
XCE_API xce_sighandler xcesignal(int signal, xce_sighandler handler);
XCE_API void xceexit(int code);
XCE_API int xcegettimeofday(xce_timeval* time, void* zone);
// "VARN" falls back to the installation home from the registry when the environment has no value.
XCE_API const char* xcegetenv(const char* name);
XCE_API BOOL XCECreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                               LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                               LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOW startup,
                               LPPROCESS_INFORMATION info);
XCE_API FARPROC XCEGetProcAddressA(HMODULE module, LPCSTR name);

// Memory and text. A shared block is an address in the handset's shared
// region (below 2^31), reachable at the same value from every process.
//
// A block from allocsharedmemory carries a tag past its bytes that names this
// allocation (xcesharedtag); whoever frees it claims the tag first, so a block
// is freed once however many processes try, and xcefreesharedtagged frees only
// the allocation it was told of, never a later one at the same address.
XCE_API int allocsharedmemory(int size);
XCE_API void freesharedmemory(int block);
XCE_API uint32_t xcesharedtag(int block);  // 0 when the block is not a live tagged allocation
XCE_API int xcefreesharedtagged(int block, uint32_t tag);  // 1 freed, 0 not that allocation (any more)
XCE_API int xcesprintf(char* buffer, const char* format, ...);
XCE_API void xcebzero(void* buffer, size_t size);
XCE_API void XCEZeroMemory(void* buffer, size_t size);

// Windows helpers.
XCE_API HANDLE XCECreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
XCE_API BOOL XCECloseHandle(HANDLE handle);
XCE_API BOOL XCEMoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
}

// An error line: "[ERROR] ", the place, then the message through the run-time's error printer.
#define XCE_ERROR_LINE(...)                                                 \
  do {                                                                      \
    std::printf("[ERROR] [%s:%s:%d] ", __FILE_NAME__, __func__, __LINE__); \
    ShowErrorCode(__VA_ARGS__);                                             \
  } while (0)
