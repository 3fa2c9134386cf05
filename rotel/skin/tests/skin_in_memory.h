// A skin file's bytes in memory with a resource reader over them, for the tests that read the default skin's
// records (whole or altered).
#pragma once
#include <fstream>
#include <iterator>
#include <vector>

#include "object_ref.h"
#include "resource_file_reader.h"
#include "resource_format.h"
#include "resource_reader.h"
#include "t_file.h"

struct SkinInMemory {
  static std::vector<unsigned char> bytesOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
  }
  // Opens the bytes, which the caller keeps while the reader lives; false when they are no skin file.
  bool open(const std::vector<unsigned char>& bytes) {
    owner = new TResourceReader();
    reader = new TResourceFileReader(owner.get());
    memory = new TMemFile(bytes.data(), static_cast<int>(bytes.size()));
    if (!reader->openFile(memory.get(), skin_format::kModeOwnMemory)) return false;
    owner->addFileReader(reader.get());
    return true;
  }

  TObjectRef<TResourceReader> owner;
  TObjectRef<TResourceFileReader> reader;
  TObjectRef<TMemFile> memory;
};
