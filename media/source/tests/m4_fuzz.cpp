// libFuzzer target over the MP4 reader. The first byte picks the path: even, the bytes are a file
// walked box by box through a resource stream with the read cache on, then read back through a
// file map; odd, the rest is the payload of one table box (its code chosen by the byte), read
// through a memory stream, alone and inside a sample table.
#include <cstddef>
#include <cstdint>

#include "m4_atom.h"
#include "m4_test_util.h"

using namespace m4test;

namespace {

const char* const kTables[] = {"stts", "ctts", "stsc", "stsz", "stz2", "stco", "co64", "stss",
                               "stsh", "padb", "STSF", "elst", "dref", "urn ", "ftyp", "udta"};

void walk(M4Stream* s) {
  while (M4Stream_Available(s) > 0) {
    Atom* a = nullptr;
    uint64_t expected = 0;
    int e = ParseRootAtom(&a, s, &expected);
    FreeAtom(a);
    if (e < 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Bytes rest(data + 1, data + size);
  if ((data[0] & 1) == 0) {
    if (rest.empty()) return 0;
    MemoryResource resource(rest);
    resource.chunk = data[0] & 0x80 ? 7 : 0;
    M4Stream* s = M4Stream_OpenResource(&resource, M4StreamResourceRead);
    M4Stream_EnableCache(s, kM4CacheBlockSize);
    walk(s);
    M4Stream_Close(s);
    M4FileMap* map = nullptr;
    if (M4FileMap_Open(&resource, 4, &map) == M4OK) {
      Bytes out(rest.size());
      M4FileMap_ReadAt(map, out.data(), out.size(), rest.size() / 3);
      M4FileMap_Close(map);
    }
    return 0;
  }
  const char* type = kTables[(data[0] >> 1) % (sizeof kTables / sizeof kTables[0])];
  Bytes table = box(type, rest);
  Bytes file = cat({table, box("stbl", cat({fullBox("stsz", 0, 0, words({0, 2, 1, 2})), table,
                                            fullBox("stdp", 0, 0, words({0x00010002}))}))});
  M4Stream* s = M4Stream_OpenMemory(file.data(), file.size(), M4StreamMemRead);
  walk(s);
  M4Stream_Close(s);
  return 0;
}
