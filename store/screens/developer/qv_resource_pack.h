// The resource pack: the screen resource files of "resources/" packed into two
// files of the application folder, a table "header.h" of 50 entries of 36 bytes
// {name: 32 bytes zero-padded, size: 32-bit little-endian} and the packed bytes
// back to back in "resources.res", made and unpacked by the developer test screen.
//
// Both directions refuse rather than lose a file: a source is deleted only after
// its bytes are in the pack and the pack file is closed, a file that cannot be
// packed whole stays where it is, and a pack whose table names anything but a
// plain file name or describes bytes the data does not hold (or more than the
// 2 MB the pack may hold) is left in place untouched.
#pragma once
#include <cstdint>

class QVResourcePack {
 public:
  static constexpr int kEntries = 50;
  static constexpr int kNameSize = 32;  // a name of at most 31 bytes and its zero
  static constexpr int kEntrySize = kNameSize + 4;
  static constexpr int kTableSize = kEntries * kEntrySize;
  static_assert(kTableSize == 1800, "the pack table's file is 1800 bytes");
  static constexpr int kDataMax = 2097152;
  static constexpr int kListingSize = 1024;
  static constexpr const char* kTableFile = "header.h";
  static constexpr const char* kDataFile = "resources.res";
  static constexpr const char* kFolder = "resources";

  // What unpack answers besides the count of bytes read from the pack data.
  static constexpr int kNoPack = 0;
  static constexpr int kNoBuffer = -17;  // the 2 MB buffer could not be had; the pack is kept
  static constexpr int kRefused = -9;    // the table or the data is unsound; the pack is kept
  static constexpr int kWriteFailed = -1;  // a file could not be written whole; the pack is kept

  // Packs the files of "resources/" but the ones the store needs to start (and a pack
  // already waiting to be unpacked, which is left as it is).
  static void pack();
  // Unpacks a present pack into "resources/" and deletes both pack files when every
  // file was written whole.
  static int unpack();

  // Whether `name` (of at most kNameSize bytes, not necessarily terminated) is a plain
  // file name a pack may hold; its length in `length`.
  static bool isPlainName(const char* name, int* length);
  // The program-wide table as last cleared, read or written.
  static const uint8_t* table();
};
