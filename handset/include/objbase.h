// Component objects on the handset: interfaces, class creation, the task allocator and streams over memory.
#pragma once
#include "ce_types.h"
#include "guiddef.h"
#include "hresult.h"

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#endif
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#endif
#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#endif
#ifndef STG_E_INVALIDFUNCTION
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#endif
#ifndef STG_E_MEDIUMFULL
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
#endif

// Threading model of CoInitializeEx: the handset runs every object free-threaded.
#define COINIT_MULTITHREADED 0x0
// Where CoCreateInstance may run the object: the handset's classes are in-process.
#define CLSCTX_INPROC_SERVER 0x1

inline constexpr IID IID_IUnknown = {0x62C0E22C, 0x748D, 0x44E3, {0xB1, 0xAC, 0xF1, 0x8E, 0xAD, 0xC9, 0x34, 0x43}};
inline constexpr IID IID_IStream = {0x5C8C98B2, 0xA7C4, 0x4309, {0xAF, 0x63, 0x60, 0x73, 0xC9, 0xEF, 0xA8, 0xAF}};

// Every object's first interface: asking for others and counting references.
// An object is deleted by the Release that brings its count to 0.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IClassFactory = {0x9B40E9EA, 0x996B, 0x4CB7, {0x89, 0xCB, 0x54, 0xCB, 0x83, 0x70, 0xCC, 0x9F}};

// What an in-process server's DllGetClassObject hands out for one class.
class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;

 protected:
  ~IClassFactory() = default;
};


#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STGTY_STREAM 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1

// What IStream::Stat reports; memory streams have no name.
typedef struct tagSTATSTG {
  LPWSTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
} STATSTG;

// A seekable byte stream. Read gives S_OK with fewer bytes (possibly none)
// at the end; Write past the end grows the stream, filling any gap with zeros.
class IStream : public IUnknown {
 public:
  virtual HRESULT Read(void* buffer, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) = 0;
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

 protected:
  ~IStream() = default;
};

extern "C" {
// Counted per thread: S_OK for a thread's first call, S_FALSE after;
// E_INVALIDARG for any model but COINIT_MULTITHREADED. The handset's classes
// do not depend on it: CoCreateInstance works on any thread.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize(void);

// Creates an object of one of the handset's classes (CLSID_ImagingFactory
// here; the media classes from the handset's in-process server "dshow.dll",
// through its DllGetClassObject) and asks it for `iid`. REGDB_E_CLASSNOTREG for an unknown class or a
// context without CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION with an outer
// object, E_NOINTERFACE when the object lacks the interface.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

// The task allocator: blocks that cross component boundaries (the encoder
// list of the imaging factory, converted texts). CoTaskMemFree takes null.
LPVOID CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(LPVOID block);

// A new, empty, growable stream over memory that the stream frees when its
// last reference goes. Only a null `memory` is taken (E_INVALIDARG otherwise);
// put data in with Write and Seek back to the start before reading.
HRESULT CreateStreamOnHGlobal(HANDLE memory, BOOL deleteOnRelease, IStream** stream);
}
