// Media resources: the byte sources the demuxer and the MP4 reader read media through.
#pragma once
#include <cstdint>

#include "windows.h"

class ResourceImpl {
 public:
  // Kind 1 is a plain file; every other kind has no implementation and gives null.
  static ResourceImpl* Create(int kind);
  static void Destroy(ResourceImpl* resource);

  virtual ~ResourceImpl() = default;
  virtual bool Open(const WCHAR* path, int mode);
  virtual bool OpenA(const char* path, int a, int b);
  virtual bool Reserved3(int a, int b) { (void)a; (void)b; return true; }
  virtual void Close() { open_ = 0; }
  virtual int Read(void* buffer, uint32_t length);
  virtual int ReadAt(void* buffer, uint32_t offset, uint32_t length);
  virtual int Seek(int32_t offset, int origin);
  virtual int Reserved8(int a, int b) { (void)a; (void)b; return -1; }
  virtual int Reserved9() { return 3; }

  bool IsOpen() const { return open_ != 0; }
  uint32_t size() const { return size_; }

 protected:
  uint32_t size_ = 0;
  uint32_t position_ = 0;
  uint8_t open_ = 0;
};

// A file of the handset's file system. Files of 2 GiB or more are refused at open: offsets
// into the media are 32-bit.
class CFileImpl : public ResourceImpl {
 public:
  bool Open(const WCHAR* path, int mode) override;
  bool OpenA(const char* path, int a, int b) override;
  void Close() override;
  int Read(void* buffer, uint32_t length) override;
  int ReadAt(void* buffer, uint32_t offset, uint32_t length) override;
  int Seek(int32_t offset, int origin) override;

 private:
  HANDLE file_ = nullptr;
};
