// Basic types of the handset platform, as the system's code uses them.
#pragma once
#include <cstddef>
#include <cstdint>

// An int, so any nonzero value is true; test against FALSE rather than comparing with TRUE.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// A 16-bit UTF-16 unit, so wide literals are written u"..." as elsewhere in these headers.
typedef char16_t WCHAR;
typedef WCHAR TCHAR;
typedef char CHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
// Pointer-sized, so a message parameter can carry a pointer on a 64-bit host.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint16_t ATOM;
typedef int32_t HRESULT;  // 32 bits, so error codes are negative
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;

// A plain void pointer, while the handle types below are distinct struct pointers, so passing one
// kind where another is expected fails to compile.
typedef void* HANDLE;
// Window handles are addresses in the handset's shared region: they fit in
// 32 bits and name the same window in every process of a handset.
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
// The same type as HINSTANCE, so a module handle passes where an instance is asked for, as with
// LoadBitmapW and FindResourceW.
typedef HINSTANCE HMODULE;
typedef struct HKEY__* HKEY;
typedef struct HBRUSH__* HBRUSH;
typedef struct HICON__* HICON;
typedef struct HCURSOR__* HCURSOR;
typedef struct HMENU__* HMENU;
typedef struct HDC__* HDC;
typedef struct HACCEL__* HACCEL;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
// All bits set, unlike a null handle; callers must check for whichever of the two the function
// uses to report failure.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260
#define WINAPI
#define CALLBACK

// Each half is masked to 16 bits first: MAKELONG(0x12345, 2) gives 0x00022345.
#define MAKELONG(lo, hi) ((LONG)(((WORD)((DWORD)(lo) & 0xffff)) | ((DWORD)((WORD)((DWORD)(hi) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xffff))
// Unsigned, so a packed coordinate of -1 comes back as 65535 unless cast to a signed 16-bit type.
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xffff))
// Passes through DWORD, so where LPARAM is wider than 32 bits MAKELPARAM(0, 0x8000) becomes
// 0x80000000 positive, not negative.
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))

typedef struct tagPOINT { LONG x; LONG y; } POINT;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Two 32-bit halves; for arithmetic, copy them into ULARGE_INTEGER's LowPart and HighPart and use
// QuadPart.
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME;

// Last-error values the system looks at.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
// These three resource errors are what FindResourceW and LoadBitmapW in ce_resource.h report.
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_DIR_NOT_EMPTY 145L
// Set by CreateEventW and CreateMutexW when a named object already existed, even though the call
// succeeds.
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_TIMEOUT 1460L

// LowPart comes first, so it names the low half of QuadPart on a little-endian host.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
} LARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
} ULARGE_INTEGER;

extern "C" {
DWORD GetLastError(void);
void SetLastError(DWORD code);
}
