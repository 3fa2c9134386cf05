// Media files of the handset's file system, and the factory of resources by kind.
#include <new>
#include <vector>

#include "resource_impl.h"
#include "windows.h"

ResourceImpl* ResourceImpl::Create(int kind) {
  if (kind != 1) return nullptr;
  // The handset's debug output, where a program's trace lines go on the handset.
  OutputDebugStringW(u"[ResourceImpl] mpCFileImpl\n");
  return new (std::nothrow) CFileImpl();
}

void ResourceImpl::Destroy(ResourceImpl* resource) { delete resource; }

bool CFileImpl::Open(const WCHAR* path, int) {
  if (file_) return false;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE || !f) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(f, &high);
  // Offsets and sizes are carried on 32 bits (signed where the resource reports them), so a file
  // of 2 GiB or more would be read at wrapped offsets.
  if (low == INVALID_FILE_SIZE || high != 0 || low >= 0x80000000u) {
    CloseHandle(f);
    return false;
  }
  file_ = f;
  size_ = low;
  position_ = 0;
  open_ = 1;
  return true;
}

bool CFileImpl::OpenA(const char* path, int, int) {
  if (!path) return false;
  int length = 0;
  while (path[length]) ++length;
  std::vector<WCHAR> wide(static_cast<size_t>(length) + 1, 0);
  if (length > 0 && MultiByteToWideChar(CP_ACP, 0, path, length, wide.data(), length) <= 0) return false;
  return Open(wide.data(), 1);
}

void CFileImpl::Close() {
  if (file_) CloseHandle(file_);
  file_ = nullptr;
  open_ = 0;
}

int CFileImpl::Read(void* buffer, uint32_t length) {
  if (!file_) return -1;
  DWORD got = 0;
  if (!ReadFile(file_, buffer, length, &got, nullptr)) return static_cast<int>(got);
  return static_cast<int>(got);
}

int CFileImpl::Seek(int32_t offset, int origin) {
  if (!file_) return -1;
  if (origin < 0 || origin > 2) return 0;
  DWORD at = SetFilePointer(file_, offset, nullptr, static_cast<DWORD>(origin));
  return static_cast<int>(at);
}

int CFileImpl::ReadAt(void* buffer, uint32_t offset, uint32_t length) {
  if (!file_) return -1;
  if (offset >= 0x80000000u || length >= 0x80000000u) return -1;
  // A seek that does not land where asked is a failure, never a read from the old position.
  if (static_cast<uint32_t>(Seek(static_cast<int32_t>(offset), 0)) != offset) return -1;
  // One read call may return less than asked: keep reading until the count is in or the file ends.
  uint32_t done = 0;
  while (done < length) {
    int got = Read(static_cast<uint8_t*>(buffer) + done, length - done);
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  return static_cast<int>(done);
}
