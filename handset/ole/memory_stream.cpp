// Streams over memory that grow as they are written.
#include "memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hs {
namespace ole {

HRESULT MemoryStream::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IStream)) return give(static_cast<IStream*>(this), object);
  return refuse(object);
}

// Reads from at_; a position at or past the end reads nothing and still returns S_OK.
HRESULT MemoryStream::Read(void* buffer, ULONG bytes, ULONG* read) {
  if (read) *read = 0;
  if (!buffer && bytes) return E_INVALIDARG;
  // Takes the smaller of the request and the bytes left: with size 10, at_ 8 and a request of 5,
  // it copies 2.
  size_t n = at_ < bytes_.size() ? static_cast<size_t>(std::min<uint64_t>(bytes, bytes_.size() - at_)) : 0;
  if (n) std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  if (read) *read = static_cast<ULONG>(n);
  return S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG bytes, ULONG* written) {
  if (written) *written = 0;
  if (!buffer && bytes) return E_INVALIDARG;
  // at_ may lie past the end after a Seek; resizing then zero-fills the gap before the copy.
  uint64_t end = at_ + bytes;
  // Refused before anything grows, so the stream never holds more than kMaxStreamBytes.
  if (end > kMaxStreamBytes) return STG_E_MEDIUMFULL;
  try {
    if (end > bytes_.size()) bytes_.resize(static_cast<size_t>(end));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (bytes) std::memcpy(bytes_.data() + at_, buffer, bytes);
  at_ = end;
  if (written) *written = bytes;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  int64_t base;
  switch (origin) {
    case STREAM_SEEK_SET:
      base = 0;
      break;
    case STREAM_SEEK_CUR:
      base = static_cast<int64_t>(at_);
      break;
    case STREAM_SEEK_END:
      base = static_cast<int64_t>(bytes_.size());
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  int64_t target;
  // A sum that overflows or falls below zero is refused and leaves at_ unchanged; moving past the
  // end is allowed.
  if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
  at_ = static_cast<uint64_t>(target);
  if (position) position->QuadPart = at_;
  return S_OK;
}

// Only the type and size are filled in; the flags are ignored.
HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
  if (!stat) return E_INVALIDARG;
  *stat = STATSTG{};
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = bytes_.size();
  return S_OK;
}

// Reads 64 KiB chunks until a read returns zero bytes; going over limit stops with E_OUTOFMEMORY
// and leaves out partly filled.
HRESULT readRest(IStream* stream, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  uint8_t chunk[65536];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
    if (FAILED(hr)) return hr;
    if (!got) return S_OK;
    if (out.size() + got > limit) return E_OUTOFMEMORY;
    try {
      out.insert(out.end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
}

}  // namespace ole
}  // namespace hs

extern "C" HRESULT CreateStreamOnHGlobal(HANDLE memory, BOOL, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  // Only a null handle is accepted, and the new stream starts empty.
  if (memory) return E_INVALIDARG;
  *stream = new (std::nothrow) hs::ole::MemoryStream;
  return *stream ? S_OK : E_OUTOFMEMORY;
}
