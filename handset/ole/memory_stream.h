// Streams over memory that grow as they are written.
#pragma once
#include <vector>

#include "com_object.h"

namespace hs {
namespace ole {

// The most a memory stream holds.
constexpr uint64_t kMaxStreamBytes = 256u << 20;

class MemoryStream final : public ComObject<IStream> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;

 private:
  std::vector<uint8_t> bytes_;
  uint64_t at_ = 0;
};

// Everything from the stream's position to its end, at most `limit` bytes
// (E_OUTOFMEMORY beyond).
HRESULT readRest(IStream* stream, size_t limit, std::vector<uint8_t>& out);

}  // namespace ole
}  // namespace hs
