// The one home of the skin resource file (".res") layout: the header, the section directory and index tables, the
// section types and the field encodings shared by every record. The authoring tool (rotel/tools/respack) writes
// the same numbers.
//
// A file is a 28-byte header, then the header block (directory and every index table, all within the first
// "header block size" bytes), then records anywhere after it. All numbers are little-endian.
#pragma once
#include <cstdint>

namespace skin_format {

// Header fields: byte offsets and widths.
constexpr int kPackageAt = 8;           // u32; its low 16 bits as i16 are the file's package
constexpr int kHeaderBlockSizeAt = 12;  // u32: bytes that hold the header, the directory and the index tables
constexpr int kFileSizeAt = 16;         // u32: the whole file
constexpr int kDirectoryAt = 24;        // i16: offset of the section directory
constexpr int kDirectorySizeAt = 26;    // i16: its size in bytes (12 per entry; negative: none)
constexpr int kHeaderSize = 28;

// Directory entry {u32 section type, u32 index table offset, u32 entry count}; index entry {u32 id, u32 record
// offset, u32 record size}.
constexpr int kDirectoryEntrySize = 12;
constexpr int kIndexEntrySize = 12;

enum Section {
  kComponents = 0,
  kImages = 1,
  kFonts = 2,
  kTexts = 3,
  kUnusedSection = 4,
  kData = 5,
  kIntArrays = 6,
  kTextArrays = 7,
  kStyles = 8,
  kSectionCount = 9
};

// A resource id: package in bits 22-31 (taken with its sign), local id in bits 0-21.
constexpr int kPackageShift = 22;
constexpr uint32_t kLocalMask = (1u << kPackageShift) - 1;
inline int packageOf(int id) { return id >> kPackageShift; }
inline int makeId(int package, int local) {
  return static_cast<int>((static_cast<uint32_t>(package) << kPackageShift) | (static_cast<uint32_t>(local) & kLocalMask));
}

// Field sizes.
constexpr int kRectangleSize = 8;   // four u16
constexpr int kBackgroundSize = 12;  // image id, then i16 left, right, top, bottom

// Font record kinds.
constexpr uint32_t kFontByPixels = 0;    // face, reserved, size, style, fourth argument
constexpr uint32_t kFontBySizeClass = 1;  // face, size class, style

// Component records: the tags of the standard header, the style tag and the end of a property stream.
constexpr uint32_t kTagClass = 0;
constexpr uint32_t kTagChildren = 1;
constexpr uint32_t kTagFlags = 2;
constexpr uint32_t kTagStyle = 3;
constexpr uint32_t kEndOfProperties = 0xFFFFFFFFu;
constexpr int kCompactHeaderSize = 12;  // i16 type, i16 children, u32 flags, i32 style

// Reader modes.
constexpr int kModeWholeFile = 0x1;
constexpr int kModeTextsHere = 0x2;
constexpr int kModeOwnMemory = 0x4;
constexpr int kModeKeepReplaced = 0x8;
constexpr int kRefreshTexts = 0x100;
constexpr int kRefreshImages = 0x200;
constexpr int kRefreshFonts = 0x400;
constexpr int kRefreshUis = 0x800;
constexpr int kDropComponents = 0x1000;

}  // namespace skin_format
