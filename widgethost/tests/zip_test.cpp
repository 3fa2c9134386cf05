// The ZIP reader against archives of Debian's zip and Python's zipfile (extracted by
// unzip), its own edge cases on archives built here, and the inflater against zlib.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zip.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, since both
// iterators then compare equal at once.
Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Walk callback that appends each handed name in walk order; answering 0 lets the walk go on,
// while -1 would end it.
int collect(const char* name, void* argument) {
  static_cast<std::vector<std::string>*>(argument)->push_back(name);
  return 0;
}

// Walks every name and also checks that the walk's return, the number of names handed, equals the
// archive's entry count. Only suited to archives whose every entry is walked; a test with unwalked
// names calls zip_walk itself.
std::vector<std::string> walk(ZipArchive* zip) {
  std::vector<std::string> names;
  EXPECT_EQ(zip_walk(zip, collect, &names), int(zip->entryCount));
  return names;
}

// Extracts an entry; "fail" when the reader refuses it.
bool extract(ZipArchive* zip, const std::string& name, Bytes* out) {
  // Locating fails for an unknown name, so "fail" covers both a missing entry and a refused read.
  ZipEntry entry;
  if (zip_locate(zip, name.c_str(), &entry) != 0) return false;
  uint32_t size = 0;
  EXPECT_EQ(zip_get_info(zip, entry, ZIP_INFO_SIZE, &size), 0);
  // One byte beyond the declared size is filled with the 0xEE sentinel, so a read that writes past
  // the entry changes it and the check below sees it.
  out->assign(size + 1, 0xEE);
  // The last argument is an offset into the destination: the entry is written starting there, and
  // the whole buffer, offset included, is the room.
  int64_t n = zip_read(zip, entry, out->data(), out->size(), 0);
  if (n < 0) return false;
  EXPECT_EQ(n, int64_t(size));
  EXPECT_EQ((*out)[size], 0xEE) << "wrote past the entry";
  out->resize(size);
  return true;
}

// Also inflates the raw streams of Python's zlib that the script writes.
TEST(ZipArchives, MadeByZipAndZipfileExtractAsUnzipDoes) {
  // The process id keeps concurrent runs from sharing or deleting each other's fixtures.
  std::string dir = ::testing::TempDir() + "zip_fixtures." + std::to_string(getpid());
  std::string command = std::string(ZIP_PYTHON) + " " + ZIP_SCRIPTS + "/zip_fixtures.py " + dir;
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Each index line is whitespace-separated: "R stream original" for a raw stream, "A archive" to
  // start an archive, and any other first word for an entry of the current archive, followed by
  // its name, "ok" or a refusal word, and the file of its expected content or "-" for empty.
  std::ifstream index(dir + "/index.txt");
  std::string line;
  Bytes archive;
  ZipArchive* zip = nullptr;
  std::vector<std::string> listed;
  int archives = 0, entries = 0, streams = 0;
  // Closes the current archive after checking that its walk lists exactly the entry lines read for
  // it, in order; it does nothing before the first archive and must run once more after the loop.
  auto finish = [&] {
    if (!zip) return;
    EXPECT_EQ(walk(zip), listed);
    zip_close(zip);
    zip = nullptr;
  };
  while (std::getline(index, line)) {
    std::istringstream words(line);
    std::string kind, name, expect, expected;
    words >> kind >> name;
    if (kind == "R") {
      std::string original;
      words >> original;
      // The output has one spare byte, so a stream that decodes to more than the original still
      // fits and shows up as a mismatch in the comparison rather than as a refusal.
      Bytes stream = readFile(name), expected = readFile(original), out(expected.size() + 1);
      size_t written = 0;
      EXPECT_EQ(zip_inflate(stream.data(), stream.size(), out.data(), out.size(), &written), 0) << name;
      out.resize(written);
      EXPECT_TRUE(out == expected) << name;
      ++streams;
      continue;
    }
    if (kind == "A") {
      finish();
      archive = readFile(name);
      SCOPED_TRACE(name);
      ASSERT_EQ(zip_open(archive.data(), archive.size(), &zip), 0) << name;
      listed.clear();
      ++archives;
      continue;
    }
    words >> expect >> expected;
    listed.push_back(name);
    ++entries;
    Bytes got;
    bool ok = extract(zip, name, &got);
    EXPECT_EQ(ok, expect == "ok") << name;
    if (ok) {
      // "-" stands for an entry whose content must be empty.
      EXPECT_TRUE(expected == "-" ? got.empty() : got == readFile(expected)) << name;
    }
  }
  finish();
  std::system(("rm -rf " + dir).c_str());
  // The exact and minimum counts make sure the script really wrote its full set, so a short or
  // empty index cannot pass with fewer checks.
  EXPECT_EQ(archives, 11);
  EXPECT_GT(entries, 30);
  EXPECT_EQ(streams, 150);
}

// ---- Archives built here, entry by entry. ----

void put16(Bytes& b, uint32_t v) {
  // Little-endian, as every ZIP field is: low byte first.
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  // The low half goes first, giving four little-endian bytes.
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// One archive entry as build lays it out: data holds the stored bytes, raw DEFLATE when method is
// 8 and the text itself when it is 0; size and crc describe the uncompressed text; flags go into
// the general-purpose field.
struct Entry {
  std::string name;
  Bytes data;             // as stored
  uint16_t method = 0;
  uint32_t size = 0;      // uncompressed
  uint32_t crc = 0;
  uint16_t flags = 0;
};

// An uncompressed entry whose CRC-32 is zlib's over the text itself.
Entry stored(const std::string& name, const std::string& text) {
  Entry e;
  e.name = name;
  e.data.assign(text.begin(), text.end());
  e.size = uint32_t(text.size());
  e.crc = uint32_t(crc32(0, e.data.data(), uInt(e.data.size())));
  return e;
}

// Window bits of -15 ask zlib for a raw DEFLATE stream with no zlib header or trailer, the form a
// ZIP method 8 entry holds. The output is deflateBound plus a margin, so one Z_FINISH call must
// end the stream.
Bytes deflateRaw(const Bytes& in, int level = 9, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
  Bytes out(deflateBound(&z, uLong(in.size())) + 16);
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Keeps the text's size and CRC-32 from stored and replaces only the data, as a deflated entry
// records them.
Entry deflated(const std::string& name, const std::string& text) {
  Entry e = stored(name, text);
  e.data = deflateRaw(e.data);
  e.method = 8;
  return e;
}

// Lays out a whole archive: each entry's 30-byte local header, name and data in turn, then all
// 46-byte central records with names, then the 22-byte end record and comment. No extra fields or
// entry comments are written, so every record's length is its fixed part plus its name.
Bytes build(const std::vector<Entry>& entries, const std::string& comment = "") {
  Bytes b, central;
  for (const Entry& e : entries) {
    uint32_t offset = uint32_t(b.size());
    put32(b, 0x04034b50);
    put16(b, 20);
    put16(b, e.flags);
    put16(b, e.method);
    // Modification time and date, both zero.
    put32(b, 0);
    put32(b, e.crc);
    put32(b, uint32_t(e.data.size()));
    put32(b, e.size);
    put16(b, uint16_t(e.name.size()));
    put16(b, 0);
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.insert(b.end(), e.data.begin(), e.data.end());
    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, e.flags);
    put16(central, e.method);
    // Modification time and date in the central record.
    put32(central, 0);
    put32(central, e.crc);
    put32(central, uint32_t(e.data.size()));
    put32(central, e.size);
    put16(central, uint16_t(e.name.size()));
    put16(central, 0);
    // Entry comment length, disk number start and internal attributes, then the four bytes of
    // external attributes.
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    // The local header's offset, at byte 42 of the central record, which the tests below
    // overwrite.
    put32(central, offset);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  uint32_t at = uint32_t(b.size());
  b.insert(b.end(), central.begin(), central.end());
  put32(b, 0x06054b50);
  // This disk's number and the directory's disk number, both zero.
  put32(b, 0);
  // Entries on this disk at byte 8 and in total at byte 10; the tests damage the latter.
  put16(b, uint16_t(entries.size()));
  put16(b, uint16_t(entries.size()));
  // Directory size at byte 12 and its offset at byte 16 of the end record.
  put32(b, uint32_t(central.size()));
  put32(b, at);
  put16(b, uint16_t(comment.size()));
  b.insert(b.end(), comment.begin(), comment.end());
  return b;
}

// Reads four little-endian bytes at the given position.
uint32_t le32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The name hash as the reader's index defines it, for a table of 32 slots.
uint32_t hash32(const std::string& name) {
  // Rotates the hash left by 5 and xors in each byte, then xors together the hash and all its
  // right shifts by multiples of 5. For "a": h is 0x61, r is 0x61 ^ 0x03 = 98, and 98 % 32 puts it
  // in slot 2.
  uint32_t h = 0;
  for (unsigned char c : name) h = ((h << 5) | (h >> 27)) ^ c;
  uint32_t r = 0;
  for (; h; h >>= 5) r ^= h;
  return r % 32;
}

TEST(ZipReader, OpeningAndIndexing) {
  // 21 bytes, one short of the smallest end record.
  Bytes tiny(21, 0);
  // A non-null start shows that a refused open resets the pointer to null.
  ZipArchive* zip = reinterpret_cast<ZipArchive*>(1);
  EXPECT_EQ(zip_open(tiny.data(), tiny.size(), &zip), ZIP_ERR_BAD_ARCHIVE);
  EXPECT_EQ(zip, nullptr);
  // With no entries the archive is only the 22-byte end record.
  Bytes empty = build({});
  ASSERT_EQ(zip_open(empty.data(), 0, &zip), ZIP_ERR_BAD_ARCHIVE);  // no file mode
  ASSERT_EQ(zip_open(empty.data(), empty.size(), &zip), 0);
  EXPECT_EQ(walk(zip).size(), 0u);
  zip_close(zip);

  // The end record must end the archive exactly; comments of any length.
  for (const std::string comment : {"x", "xy", "xyz", "PK\x05\x06 a fake end sign"}) {
    Bytes b = build({stored("a", "A")}, comment);
    ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0) << comment;
    zip_close(zip);
    b.push_back(0);
    EXPECT_EQ(zip_open(b.data(), b.size(), &zip), ZIP_ERR_BAD_ARCHIVE) << comment;
  }

  // Directories outside the archive, bad records and counts beyond the directory.
  Bytes good = build({stored("a", "A"), stored("b", "B")});
  // Start of the end record; its count is at byte 10 and its directory offset at byte 16. Each
  // central record of a one-letter name is 47 bytes, so the second starts at end - 47 and the
  // first at end - 94, whose name length sits at byte 28.
  size_t end = good.size() - 22;
  struct Damage {
    size_t at;
    uint32_t value;
    int bytes;
  } damages[] = {
      {end + 16, uint32_t(good.size()) + 1, 4},  // directory offset beyond the archive
      {end + 10, 3, 2},                          // one more entry than the directory holds
      {end + 10, 0xFFFF, 2},
      {end - 47, 0x12345678, 4},                 // the second record's signature
      {end - 94 + 28, 0xFFFF, 2},                // the first record's name length
  };
  for (const Damage& d : damages) {
    Bytes b = good;
    // Writes the damage value little-endian over the chosen number of bytes.
    for (int i = 0; i < d.bytes; ++i) b[d.at + i] = uint8_t(d.value >> (8 * i));
    EXPECT_EQ(zip_open(b.data(), b.size(), &zip), ZIP_ERR_BAD_ARCHIVE) << d.at;
  }
}

// An archive of 65,536 entries, as Python's zipfile writes it: the classic end record's count saturated at 0xFFFF,
// the real count in the Zip64 end record its locator names. Every entry is indexed; a Zip64 end record that is
// damaged or disagrees refuses the archive.
TEST(ZipReader, Zip64EndRecordCountsEveryEntry) {
  // Python's zipfile writes a Zip64 end record once an archive holds more than 65,535 entries,
  // which 65,536 forces.
  std::string path = ::testing::TempDir() + "zip64." + std::to_string(getpid()) + ".zip";
  std::string command = std::string(ZIP_PYTHON) +
                        " -c \"import sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                        "    [z.writestr('f%d' % i, b'%d' % i) for i in range(65536)]\" " +
                        path;
  ASSERT_EQ(std::system(command.c_str()), 0);
  Bytes good = readFile(path);
  std::remove(path.c_str());
  // Room for the classic end record, the 20-byte Zip64 locator before it and a Zip64 end record of
  // at least 56 bytes.
  ASSERT_GT(good.size(), 22u + 20 + 56);
  size_t end = good.size() - 22, locator = end - 20;
  ASSERT_EQ(good[end + 10] | good[end + 11] << 8, 0xFFFF);
  ASSERT_EQ(good[locator], 'P');
  // The locator's 8-byte offset of the Zip64 end record starts at byte 8; only its low three bytes
  // are read, enough for an archive below 16 MiB.
  size_t record = good[locator + 8] | good[locator + 9] << 8 | size_t(good[locator + 10]) << 16;

  ZipArchive* zip = nullptr;
  ASSERT_EQ(zip_open(good.data(), good.size(), &zip), 0);
  EXPECT_EQ(zip->entryCount, 65536u);
  std::vector<std::string> names = walk(zip);
  ASSERT_EQ(names.size(), 65536u);
  EXPECT_EQ(names.back(), "f65535");
  Bytes got;
  ASSERT_TRUE(extract(zip, "f65535", &got));
  EXPECT_EQ(std::string(got.begin(), got.end()), "65535");
  zip_close(zip);

  struct Damage {
    const char* name;
    size_t at;
    uint64_t value;
    int bytes;
  } damages[] = {
      {"Zip64 record signature", record, 0x12345678, 4},
      {"locator names a place past the end record", locator + 8, end, 8},
      {"count beyond the directory", record + 32, 65537, 8},
      {"count beyond any directory", record + 32, uint64_t(1) << 40, 8},
      {"offset disagreeing with the classic one", record + 48, 0, 8},
      {"offset beyond the archive", record + 48, uint64_t(1) << 33, 8},
  };
  for (const Damage& d : damages) {
    Bytes b = good;
    for (int i = 0; i < d.bytes; ++i) b[d.at + i] = uint8_t(d.value >> (8 * i));
    // Reset so the check below shows that a refused open leaves no archive behind.
    zip = nullptr;
    EXPECT_EQ(zip_open(b.data(), b.size(), &zip), ZIP_ERR_BAD_ARCHIVE) << d.name;
    EXPECT_EQ(zip, nullptr) << d.name;
  }
}

TEST(ZipReader, LookupWithCollidingNamesAndCase) {
  // Several names of one home slot, and names that differ only in case.
  std::vector<std::string> names;
  // Searches "f0", "f1" and so on for three names that share the home slot of "main.js" in a
  // 32-slot table, so lookups must step past colliding entries.
  uint32_t home = hash32("main.js");
  for (int i = 0; names.size() < 3 && i < 100000; ++i) {
    std::string n = "f" + std::to_string(i);
    if (hash32(n) == home) names.push_back(n);
  }
  ASSERT_EQ(names.size(), 3u);
  std::vector<Entry> entries = {stored("main.js", "script")};
  for (const std::string& n : names) entries.push_back(stored(n, "data of " + n));
  entries.push_back(stored("Main.JS", "other"));
  Bytes b = build(entries);
  ZipArchive* zip;
  ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0);
  EXPECT_EQ(zip->hashSize, 32u);
  for (const Entry& e : entries) {
    Bytes got;
    ASSERT_TRUE(extract(zip, e.name, &got)) << e.name;
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(e.data.begin(), e.data.end()));
  }
  ZipEntry entry;
  // Lookup is exact and case-sensitive: a case variant, a prefix and the empty name are all
  // unknown even though "main.js" and "Main.JS" both exist.
  EXPECT_EQ(zip_locate(zip, "MAIN.js", &entry), ZIP_ERR_NOT_FOUND);
  EXPECT_EQ(zip_locate(zip, "main.j", &entry), ZIP_ERR_NOT_FOUND);
  EXPECT_EQ(zip_locate(zip, "", &entry), ZIP_ERR_NOT_FOUND);
  ASSERT_EQ(zip_locate(zip, "main.js", &entry), 0);
  uint32_t v;
  // Info fields run from 0 to 14; 15 and -1 are refused with -1.
  EXPECT_EQ(zip_get_info(zip, entry, 15, &v), -1);
  EXPECT_EQ(zip_get_info(zip, entry, -1, &v), -1);
  ASSERT_EQ(zip_get_info(zip, entry, ZIP_INFO_NAME_LENGTH, &v), 0);
  EXPECT_EQ(v, 7u);
  ASSERT_EQ(zip_get_info(zip, entry, ZIP_INFO_CRC32, &v), 0);
  EXPECT_EQ(v, entries[0].crc);
  // A walk ends when its callback answers -1.
  int calls = 0;
  // Answers -1 on its second call; the walk returns 2, counting the name whose callback stopped
  // it.
  auto stop = [](const char*, void* n) { return ++*static_cast<int*>(n) == 2 ? -1 : 0; };
  EXPECT_EQ(zip_walk(zip, stop, &calls), 2);
  zip_close(zip);

  // Many entries: the table grows to at least two slots per entry, every name found.
  std::vector<Entry> many;
  // 700 entries need at least 1,400 slots; 2,048 is the first power of two above that.
  for (int i = 0; i < 700; ++i) many.push_back(stored("n/" + std::to_string(i * 7919), std::to_string(i)));
  b = build(many);
  ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0);
  EXPECT_EQ(zip->hashSize, 2048u);
  for (const Entry& e : many) EXPECT_EQ(zip_locate(zip, e.name.c_str(), &entry), 0) << e.name;
  zip_close(zip);
}

TEST(ZipReader, ExtractionRefusals) {
  const std::string text = "The quick brown fox jumps over the lazy dog. The quick brown fox.";
  struct Case {
    const char* what;
    Entry entry;
    bool ok;
  };
  std::vector<Case> cases;
  cases.push_back({"stored", stored("s", text), true});
  cases.push_back({"deflated", deflated("d", text), true});
  {
    Entry e = stored("s", text);
    // The declared size is now one less than the 66 stored bytes, so the two sizes of a stored
    // entry disagree.
    e.size -= 1;
    cases.push_back({"stored size mismatch", e, false});
  }
  {
    Entry e = deflated("d", text);
    // A byte after the final block means the stream does not end exactly at the data's end.
    e.data.push_back(0);
    cases.push_back({"deflated with a byte after the final block", e, false});
  }
  {
    Entry e = deflated("d", text);
    e.data.pop_back();
    cases.push_back({"deflated cut short", e, false});
  }
  {
    Entry e = deflated("d", text);
    // The stream decodes to one byte fewer than the declared size.
    e.size += 1;
    cases.push_back({"deflated shorter than its size", e, false});
  }
  {
    Entry e = stored("s", text);
    // A method that is neither 0 (stored) nor 8 (deflated).
    e.method = 12;
    cases.push_back({"method 12", e, false});
  }
  {
    Entry e = stored("s", text);
    // Bit 0 of the general-purpose flags marks an encrypted entry.
    e.flags = 1;
    cases.push_back({"encrypted", e, false});
  }
  {
    Entry e = stored("s", text);
    // Turns the space at index 3 into a NUL byte, leaving the recorded CRC-32 stale, so only the
    // checksum check can refuse it.
    e.data[3] ^= 0x20;
    cases.push_back({"stored with a flipped byte", e, false});
  }
  {
    Entry e = deflated("d", text);
    e.crc ^= 1;
    cases.push_back({"deflated with a wrong CRC-32", e, false});
  }
  for (const Case& c : cases) {
    Bytes b = build({c.entry});
    ZipArchive* zip;
    ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0) << c.what;
    Bytes got;
    EXPECT_EQ(extract(zip, c.entry.name, &got), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(std::string(got.begin(), got.end()), text) << c.what;
    }
    zip_close(zip);
  }

  // Local headers and data outside the archive; a destination too small.
  Entry e = stored("s", text);
  Bytes good = build({e});
  // The central record follows the one local header: 30 fixed bytes, the one-letter name and the
  // text.
  const size_t central = 30 + 1 + text.size();
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  } damages[] = {
      {"local offset beyond", central + 42, uint32_t(good.size()), 4},
      {"local offset near the end", central + 42, uint32_t(good.size() - 10), 4},
      {"local name length", 26, 0xFFFF, 2},
      {"local extra length", 28, 0xF000, 2},
      {"data beyond", central + 20, 200, 4},
  };
  for (const Damage& d : damages) {
    Bytes b = good;
    for (int i = 0; i < d.bytes; ++i) b[d.at + i] = uint8_t(d.value >> (8 * i));
    // The uncompressed size at byte 24 is given the same 200, so the sizes agree and only the data
    // reaching past the archive is wrong.
    if (d.at == central + 20) b[central + 24] = b[central + 20], b[central + 25] = b[central + 21],
                              b[central + 26] = b[central + 22], b[central + 27] = b[central + 23];
    ZipArchive* zip;
    ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0) << d.what;
    ZipEntry entry;
    ASSERT_EQ(zip_locate(zip, "s", &entry), 0);
    // 64 KiB is ample, so a refusal here comes from the damage and not from the destination's
    // size.
    Bytes out(0x10000);
    EXPECT_EQ(zip_read(zip, entry, out.data(), out.size(), 0), -1) << d.what;
    zip_close(zip);
  }
  ZipArchive* zip;
  ASSERT_EQ(zip_open(good.data(), good.size(), &zip), 0);
  ZipEntry entry;
  ASSERT_EQ(zip_locate(zip, "s", &entry), 0);
  Bytes out(text.size() + 3);
  // A destination one byte smaller than the entry is refused.
  EXPECT_EQ(zip_read(zip, entry, out.data(), text.size() - 1, 0), -1);
  // The buffer is text size + 3: an offset of 3 leaves exactly the entry's size, an offset of 4
  // one byte short.
  EXPECT_EQ(zip_read(zip, entry, out.data(), out.size(), 4), -1);
  EXPECT_EQ(zip_read(zip, entry, out.data(), out.size(), 3), int64_t(text.size()));
  EXPECT_EQ(std::string(out.begin() + 3, out.end()), text);
  zip_close(zip);
}

TEST(ZipReader, NamesAreReadAsTheHandsetNamesFiles) {
  // Walked and found as narrow (CP949) text: UTF-8 names with or without their flag, CP949
  // names as they are; a flagged name without a narrow form is neither walked nor found.
  const std::string utf8 = "\xec\x9d\xb4\xeb\xaf\xb8\xec\xa7\x80/\xec\x95\x84\xec\x9d\xb4\xec\xbd\x98.png";
  const std::string cp949 = "\xc0\xcc\xb9\xcc\xc1\xf6/\xbe\xc6\xc0\xcc\xc4\xdc.png";  // the same name
  const std::string smiley = "\xf0\x9f\x98\x80.txt";  // UTF-8 with no CP949 form
  struct Case {
    const char* what;
    std::string stored;
    uint16_t flags;
    const char* found;  // the name it is walked and found under, or null
  } cases[] = {
      {"UTF-8 with its flag", utf8, 0x800, cp949.c_str()},
      {"UTF-8 without the flag", utf8, 0, cp949.c_str()},
      {"CP949", cp949, 0, cp949.c_str()},
      {"CP949 that reads as UTF-8 without a narrow form", "\xc7\xa1.js", 0, "\xc7\xa1.js"},
      {"ASCII with the flag", "main.js", 0x800, "main.js"},
      {"flagged, no narrow form", smiley, 0x800, nullptr},
      {"flagged, not UTF-8", cp949, 0x800, nullptr},
      {"overlong UTF-8 slash", "a\xc0\xaf" "b", 0, "a\xc0\xaf" "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = stored(c.stored, "data");
    e.flags = c.flags;
    // An ordinary entry first, so the name under test is handled after another entry is already
    // indexed.
    Bytes b = build({stored("first", "1"), e});
    ZipArchive* zip;
    ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0);
    std::vector<std::string> names;
    // zip_walk directly, since an unwalked flagged name would make walk's count check fail.
    zip_walk(zip, collect, &names);
    std::vector<std::string> expected = {"first"};
    if (c.found) expected.push_back(c.found);
    EXPECT_EQ(names, expected);
    ZipEntry entry;
    Bytes got;
    if (c.found) {
      ASSERT_TRUE(extract(zip, c.found, &got));
      EXPECT_EQ(std::string(got.begin(), got.end()), "data");
    }
    // When an entry is known under a different narrow name, or not at all, its stored bytes must
    // not locate it.
    if (!c.found || c.stored != c.found) {
      EXPECT_EQ(zip_locate(zip, c.stored.c_str(), &entry), ZIP_ERR_NOT_FOUND);
    }
    zip_close(zip);
  }
}

TEST(ZipReader, OverlappingEntriesAreRefused) {
  // One stretch of deflated data behind several directory records inflates to many times the
  // archive: such an archive does not open. Entries side by side, or damaged ones, still do.
  const std::string text(100000, 'z');
  // Opens as built: each entry's data lies apart from the others.
  Bytes b = build({deflated("one", text), stored("two", "2")});
  ZipArchive* zip;
  ASSERT_EQ(zip_open(b.data(), b.size(), &zip), 0);
  zip_close(zip);
  // The central records follow the data; the end record holds their offset.
  size_t central = le32At(b, b.size() - 22 + 16);
  // The first central record's compressed size, at byte 20.
  uint32_t packed = le32At(b, central + 20);
  struct Case {
    const char* what;
    size_t at;  // a field of a central record
    uint32_t value;
    bool opens;
  } cases[] = {
      {"both records on one local header", central + 46 + 3 + 42, 0, false},
      {"the first's data running over the second's header", central + 20, packed + 40, false},
      {"the second header right after the first's data", central + 46 + 3 + 42, 30 + 3 + packed, true},
      {"the second header beyond the archive", central + 46 + 3 + 42, uint32_t(b.size()), true},
  };
  for (const Case& c : cases) {
    Bytes d = b;
    // Four little-endian bytes, the width of both fields changed here.
    for (int i = 0; i < 4; ++i) d[c.at + i] = uint8_t(c.value >> (8 * i));
    EXPECT_EQ(zip_open(d.data(), d.size(), &zip), c.opens ? 0 : ZIP_ERR_BAD_ARCHIVE) << c.what;
    if (c.opens) zip_close(zip);
  }
  // Sixty records on the same data: refused.
  std::vector<Entry> copies;
  for (int i = 0; i < 60; ++i) copies.push_back(deflated("copy" + std::to_string(i), text));
  Bytes many = build(copies);
  ASSERT_EQ(zip_open(many.data(), many.size(), &zip), 0);
  zip_close(zip);
  central = le32At(many, many.size() - 22 + 16);
  // Points every record's local offset at 0, so all sixty share the first entry's data, which
  // inflates to 100,000 bytes each. Each record is 46 bytes plus its name, as build writes no
  // extra fields or comments.
  for (size_t at = central, i = 0; i < copies.size(); ++i) {
    for (int k = 0; k < 4; ++k) many[at + 42 + k] = 0;
    at += 46 + copies[i].name.size();
  }
  EXPECT_EQ(zip_open(many.data(), many.size(), &zip), ZIP_ERR_BAD_ARCHIVE);
}

// ---- The inflater against zlib. ----

Bytes sampleText() {
  // Repetitive script text of roughly 200 KiB that compresses well.
  std::string s;
  for (int i = 0; i < 4000; ++i)
    s += "function onKey" + std::to_string(i % 37) + "(e) { if (e.code == 'SELECT') return " +
         std::to_string(i * 31 % 101) + "; }\n";
  return Bytes(s.begin(), s.end());
}

Bytes samplePicture() {
  // A 320 by 240 image of three-byte pixels, 230,400 bytes of smooth gradients.
  Bytes b;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      b.push_back(uint8_t(x * 255 / 320));
      b.push_back(uint8_t((x ^ y) & 0xF0));
      b.push_back(uint8_t(y + (x / 40) * 16));
    }
  return b;
}

Bytes sampleRandom(size_t n, unsigned seed) {
  // A fixed seed makes the bytes the same on every run; each byte is the low eight bits of one
  // draw.
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = uint8_t(rng());
  return b;
}

// zlib's verdict on a raw stream: 0 with the output when it ends exactly at the input's end.
int zlibInflate(const Bytes& in, size_t capacity, Bytes* out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return -1;
  // One byte beyond the capacity lets zlib overrun it, so output larger than the capacity is seen
  // and counted as failure.
  out->assign(capacity + 1, 0);
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out->data();
  z.avail_out = uInt(out->size());
  int rc = inflate(&z, Z_FINISH);
  // Success needs the stream's end with all input used, so trailing bytes count as failure, as
  // they do for zip_inflate.
  bool ok = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out <= capacity;
  out->resize(z.total_out);
  inflateEnd(&z);
  return ok ? 0 : -1;
}

TEST(ZipInflate, EveryLevelAndStrategyMatchesZlib) {
  const std::vector<std::pair<const char*, Bytes>> samples = {
      {"text", sampleText()}, {"picture", samplePicture()}, {"random", sampleRandom(70000, 1)},
      {"one byte", Bytes{42}}, {"nothing", Bytes{}}, {"run", Bytes(100000, 'a')}};
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const auto& [what, sample] : samples) {
    for (int level = 0; level <= 9; ++level) {
      for (int strategy : strategies) {
        Bytes stream = deflateRaw(sample, level, strategy);
        Bytes out(sample.size() + 1);
        // Preset to a value no sample has, so a call that leaves it untouched is noticed.
        size_t written = 99;
        // The capacity is exactly the sample's size; the check below shows one byte less is
        // refused, so capacity is a hard limit.
        ASSERT_EQ(zip_inflate(stream.data(), stream.size(), out.data(), sample.size(), &written), 0)
            << what << " level " << level << " strategy " << strategy;
        ASSERT_EQ(written, sample.size());
        ASSERT_TRUE(std::equal(sample.begin(), sample.end(), out.begin())) << what << " " << level;
        if (sample.size() > 1) {
          EXPECT_EQ(zip_inflate(stream.data(), stream.size(), out.data(), sample.size() - 1, &written), -1)
              << "output beyond capacity";
        }
      }
    }
  }
}

TEST(ZipInflate, CutAndCorruptedStreamsFailOrAgreeWithZlib) {
  const Bytes text = sampleText();
  Bytes part(text.begin(), text.begin() + 6000);
  std::mt19937 rng(28);
  for (Bytes stream : {deflateRaw(part, 9), deflateRaw(part, 1, Z_FIXED), deflateRaw(part, 0)}) {
    std::vector<uint8_t> out(part.size() + 64);
    size_t written;
    // Steps grow by an eighth of the cut, covering every short prefix and sampling long ones; no
    // proper prefix of a complete stream may succeed.
    for (size_t cut = 0; cut < stream.size(); cut += 1 + cut / 8) {
      EXPECT_EQ(zip_inflate(stream.data(), cut, out.data(), out.size(), &written), -1) << cut;
    }
    for (int round = 0; round < 400; ++round) {
      Bytes bad = stream;
      // One to three bytes per round, each xored with a value from 1 to 255 so it always changes;
      // the verdict and output need only agree with zlib's.
      for (int flips = 1 + round % 3; flips > 0; --flips) bad[rng() % bad.size()] ^= uint8_t(1 + rng() % 255);
      Bytes expected;
      int mine = zip_inflate(bad.data(), bad.size(), out.data(), out.size(), &written);
      int theirs = zlibInflate(bad, out.size(), &expected);
      EXPECT_EQ(mine, theirs) << "round " << round;
      if (mine == 0 && theirs == 0) {
        ASSERT_EQ(written, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << round;
      }
    }
  }
  // Hand-made streams: block type 3, a stored length and its complement disagreeing, a
  // distance before the start, and a final stored block ending exactly at the last byte.
  const struct {
    const char* what;
    Bytes stream;
    int result;
  } cases[] = {
      {"block type 3", {0x07, 0x00}, -1},
      {"stored complement", {0x01, 0x02, 0x00, 0xFC, 0xFF, 'a', 'b'}, -1},
      {"stored beyond input", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b'}, -1},
      {"stored exact", {0x01, 0x02, 0x00, 0xFD, 0xFF, 'a', 'b'}, 0},
      {"stored then a byte", {0x01, 0x02, 0x00, 0xFD, 0xFF, 'a', 'b', 0}, -1},
      {"empty", {}, -1},
      // Fixed block: length 3 (257) at distance 1 with no output yet.
      {"distance before start", {0x03, 0x02, 0x00, 0x00}, -1},
  };
  for (const auto& c : cases) {
    uint8_t out[16];
    size_t written;
    EXPECT_EQ(zip_inflate(c.stream.data(), c.stream.size(), out, sizeof out, &written), c.result) << c.what;
    Bytes expected;
    EXPECT_EQ(zlibInflate(c.stream, sizeof out, &expected), c.result) << "zlib: " << c.what;
  }
}

TEST(ZipCrc, MatchesZlib) {
  // Sizes on both sides of 8 and some larger ones, each with its own seeded data.
  for (size_t n : {0, 1, 7, 8, 9, 1000, 70001}) {
    Bytes b = sampleRandom(n, unsigned(n));
    EXPECT_EQ(zip_crc32(0, b.data(), n), uint32_t(crc32(0, b.data(), uInt(n)))) << n;
  }
}

}  // namespace
