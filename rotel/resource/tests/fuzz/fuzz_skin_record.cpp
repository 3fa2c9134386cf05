// Arbitrary bytes as the style record of every delegate class the toolkit binds: a small skin file is made around
// them (one style record per type code whose class has a delegate in "mrxs", plus a text and an image the fields
// may name, and the string array of the standard dialog's default items) and each record is looked up, its delegate
// reading its fields. Any read outside the record is a finding; so is a leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "class_table.h"
#include "object_ref.h"
#include "resource_format.h"
#include "resource_reader.h"
#include "skin_fuzz_common.h"
#include "t_file.h"

namespace sf = skin_format;

namespace {

void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// A one-pixel GIF, for image fields that name id 1.
const unsigned char kPixel[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};

// The standard dialog's default items: an empty string and a two-letter one.
const unsigned char kItems[] = {2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'};

// The file: header, a directory of four sections (styles, texts, images, text arrays), their index tables, the
// records.
std::vector<unsigned char> skinAround(const std::vector<int>& codes, const uint8_t* body, size_t size) {
  const int package = 1;
  size_t styles = codes.size();
  size_t directory = sf::kHeaderSize, tables = directory + 4 * sf::kDirectoryEntrySize;
  size_t headerBlock = tables + (styles + 3) * sf::kIndexEntrySize;
  std::vector<unsigned char> b(headerBlock);
  std::memcpy(b.data(), "MRXRES\0\1", 8);
  put32(b, sf::kPackageAt, package);
  put32(b, sf::kHeaderBlockSizeAt, static_cast<uint32_t>(headerBlock));
  b[sf::kDirectoryAt] = static_cast<unsigned char>(directory);
  b[sf::kDirectorySizeAt] = 4 * sf::kDirectoryEntrySize;
  uint32_t sections[4][2] = {
      {sf::kStyles, static_cast<uint32_t>(styles)}, {sf::kTexts, 1}, {sf::kImages, 1}, {sf::kTextArrays, 1}};
  size_t table = tables;
  for (int i = 0; i < 4; ++i) {
    put32(b, directory + static_cast<size_t>(i) * 12, sections[i][0]);
    put32(b, directory + static_cast<size_t>(i) * 12 + 4, static_cast<uint32_t>(table));
    put32(b, directory + static_cast<size_t>(i) * 12 + 8, sections[i][1]);
    table += sections[i][1] * sf::kIndexEntrySize;
  }
  auto record = [&](size_t entry, int id, const std::vector<unsigned char>& bytes) {
    put32(b, entry, static_cast<uint32_t>(id));
    put32(b, entry + 4, static_cast<uint32_t>(b.size()));
    put32(b, entry + 8, static_cast<uint32_t>(bytes.size()));
    b.insert(b.end(), bytes.begin(), bytes.end());
  };
  for (size_t i = 0; i < styles; ++i) {
    std::vector<unsigned char> r(4);
    put32(r, 0, static_cast<uint32_t>(codes[i]));
    r.insert(r.end(), body, body + size);
    record(tables + i * sf::kIndexEntrySize, sf::makeId(package, codes[i]), r);
  }
  record(tables + styles * sf::kIndexEntrySize, sf::makeId(package, 7), {5, 0, 0, 0, 'T', 'e', 'x', 't', '!'});
  record(tables + (styles + 1) * sf::kIndexEntrySize, sf::makeId(package, 1),
         std::vector<unsigned char>(kPixel, kPixel + sizeof kPixel));
  record(tables + (styles + 2) * sf::kIndexEntrySize, sf::makeId(package, 0x122),
         std::vector<unsigned char>(kItems, kItems + sizeof kItems));
  put32(b, sf::kFileSizeAt, static_cast<uint32_t>(b.size()));
  return b;
}

std::vector<int> g_codes;
// Delegate classes bound in "mrxs" to a component class the file's type codes do not name (the calendar, which no
// component record makes): their records are read into a delegate made here.
struct Given {
  int code;
  const char* component;
  const TClass* cls;
};
Given g_given[] = {{78, "TCalendar", nullptr}};
TUiSet* g_set = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  skin_fuzz::start();
  // Every type code whose component class has a delegate in "mrxs".
  TUiSet* set = TPlugUiManager::getUiSet(TString("mrxs"));
  for (int code = 0; code < 128; ++code) {
    const TClass* c = TResourceFileReader::getComponentClass(code);
    TObjectRef<TComponentUi> ui(c && set ? set->newUi(c) : nullptr);
    if (!ui.isNull()) g_codes.push_back(code);
  }
  for (Given& g : g_given) {
    g.cls = findClass(g.component);
    TObjectRef<TComponentUi> ui(g.cls && set ? set->newUi(g.cls) : nullptr);
    if (ui.isNull()) std::abort();
    g_codes.push_back(g.code);
  }
  g_set = set;
  if (g_codes.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> file = skinAround(g_codes, data, size);
  TObjectRef<TResourceReader> owner(new TResourceReader());
  TObjectRef<TResourceFileReader> reader(new TResourceFileReader(owner.get()));
  TObjectRef<TMemFile> memory(new TMemFile(file.data(), static_cast<int>(file.size())));
  if (!reader->openFile(memory.get(), sf::kModeOwnMemory)) std::abort();  // the file itself is always sound
  owner->addFileReader(reader.get());
  for (int code : g_codes) {
    TObjectRef<TComponentUi> ui(reader->getComponentUi(sf::makeId(1, code), false, nullptr));
    TObjectRef<TComponentUi> cached(reader->getComponentUi(sf::makeId(1, code), true, nullptr));
  }
  for (const Given& g : g_given) {
    TObjectRef<TComponentUi> ui(g_set->newUi(g.cls));
    reader->getComponentUi(sf::makeId(1, g.code), false, ui.get());
  }
  return 0;
}
