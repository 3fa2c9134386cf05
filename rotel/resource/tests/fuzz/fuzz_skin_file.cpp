// Arbitrary bytes as a skin file, read in the mode the first byte chooses (0, 0x1 whole, 0x4 in place, with or
// without 0x2), through every lookup kind: images, fonts, texts, arrays, data, style records (each delegate reading
// all its fields) and component records, for the file's own package's low ids and the ids its last bytes name; then
// reopened over itself with every refresh bit. Any read outside the bytes is a finding; so is a leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "object_ref.h"
#include "port_bootstrap.h"
#include "resource_format.h"
#include "resource_file_reader.h"
#include "resource_reader.h"
#include "t_component.h"
#include "skin_fuzz_common.h"
#include "t_file.h"

namespace sf = skin_format;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  skin_fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int choice = data[0];
  int mode = (choice & 3) == 1 ? sf::kModeWholeFile : (choice & 3) == 2 ? sf::kModeOwnMemory : 0;
  if (choice & 4) mode |= sf::kModeTextsHere;
  // A copy of exactly the file's bytes, so that reading past them is seen.
  std::vector<unsigned char> bytes(data + 1, data + size);
  int length = static_cast<int>(bytes.size());
  const unsigned char* file = bytes.empty() ? reinterpret_cast<const unsigned char*>("") : bytes.data();

  TObjectRef<TResourceReader> owner(new TResourceReader());
  TObjectRef<TResourceFileReader> reader(new TResourceFileReader(owner.get()));
  bool opened;
  if (mode & sf::kModeOwnMemory) {
    TObjectRef<TMemFile> memory(new TMemFile(file, length));
    opened = reader->openFile(memory.get(), mode);
  } else {
    // The port's in-memory files serve the name, so modes 0 and 0x1 read through a file object.
    addMemoryFile("fuzz.res", file, length);
    opened = reader->open(TString("fuzz.res"), mode, 0);
  }
  if (opened) {
    owner->addFileReader(reader.get());
    std::vector<int> ids;
    int package = reader->getPackageNumber();
    for (int local = 0; local < 18; ++local) ids.push_back(sf::makeId(package, local));
    ids.push_back(sf::makeId(package, skin_fuzz::probeCode()));
    for (size_t at = bytes.size() >= 16 ? bytes.size() - 16 : 0; at + 4 <= bytes.size(); at += 4) {
      int named;
      std::memcpy(&named, &bytes[at], 4);
      ids.push_back(named);
    }
    // The same bytes read as a file of compact component records.
    TObjectRef<TResourceFileReaderEx> compact;
    if (!(mode & sf::kModeOwnMemory))
      compact = new TResourceFileReaderEx(nullptr, owner.get(), nullptr, TString("fuzz.res"), mode);
    for (int round = 0; round < 2; ++round) {
      for (int id : ids) {
        bool cache = (id & 1) != 0;
        TObjectRef<TImage> image(reader->getImage(id, cache, -1, -1));
        TObjectRef<TImage> sized(reader->getImage(id, false, 3, 2));
        TObjectRef<TFont> font(reader->getFont(id, cache));
        TString text;
        reader->getString(text, id, cache);
        int n = 0;
        delete[] reader->getIntArray(id, &n);
        delete[] reader->getStringArray(id, &n);
        delete[] reader->getData(id, &n);
        TObjectRef<TComponentUi> ui(reader->getComponentUi(id, cache, nullptr));
        TObjectRef<TComponent> tree(owner->loadComponent(id, cache));
        if (!compact.isNull()) TObjectRef<TComponent> compactTree(compact->getComponent(id, cache));
      }
      // Reloaded over the same bytes: every cached object refreshed in place, components dropped.
      if (round == 0 && !(mode & sf::kModeOwnMemory))
        reader->reopen(TString("fuzz.res"), mode | 0x1F00, 0);
    }
    compact = nullptr;
  }
  owner->removePackage(reader->getPackageNumber());
  reader = nullptr;
  owner = nullptr;
  if (!(mode & sf::kModeOwnMemory)) removeMemoryFile("fuzz.res");
  return 0;
}
