// The widget runtime's ZIP reader: archives held in memory, a hashed index of the
// central directory, a walk in directory order, and extraction of stored and
// deflated entries with the reader's own raw DEFLATE inflater.
//
// The archive is read in place: the caller's buffer must stay valid and unchanged
// until zip_close. Every length and offset read from the archive is checked against
// it before use. Opening by path (file mode) is not offered: nothing opens one.
//
// Entry names are given and looked up as narrow text (the handset's Korean code
// page): a name whose UTF-8 flag (bit 11 of the general flags) is set, or whose bytes
// are well-formed UTF-8, is read as UTF-8 and converted; any other is taken as it is,
// and so is an unmarked one whose characters have no narrow form. An entry whose name
// is marked as UTF-8 but cannot be converted is neither walked nor found.
//
// An archive whose entries' data overlap (one stretch of compressed data serving
// several entries) is refused when it is opened.
#ifndef WIDGETHOST_ZIP_H
#define WIDGETHOST_ZIP_H

#include <cstddef>
#include <cstdint>

enum {
  ZIP_ERR_NOT_FOUND = -2002,  // no entry of exactly that name
  ZIP_ERR_NO_MEMORY = -2012,  // no memory for the archive record
  ZIP_ERR_BAD_ARCHIVE = -2016,  // not an archive this reader can index
};

// Entry fields by number (zip_get_info).
enum {
  ZIP_INFO_VERSION_MADE = 0,
  ZIP_INFO_VERSION_NEEDED = 1,
  ZIP_INFO_FLAGS = 2,
  ZIP_INFO_METHOD = 3,
  ZIP_INFO_TIME_DATE = 4,
  ZIP_INFO_CRC32 = 5,
  ZIP_INFO_COMPRESSED_SIZE = 6,
  ZIP_INFO_SIZE = 7,
  ZIP_INFO_NAME_LENGTH = 8,
  ZIP_INFO_EXTRA_LENGTH = 9,
  ZIP_INFO_COMMENT_LENGTH = 10,
  ZIP_INFO_DISK_START = 11,
  ZIP_INFO_INTERNAL_ATTRIBUTES = 12,
  ZIP_INFO_EXTERNAL_ATTRIBUTES = 13,
  ZIP_INFO_LOCAL_OFFSET = 14,
};

struct ZipHashSlot {
  uint32_t entry;  // index of the entry in ZipArchive::entries
  uint32_t next;   // next slot of the chain; 0xFFFFFFFF ends it
};

// One indexed entry, in directory order.
struct ZipIndexEntry {
  uint32_t record;      // offset of its record within the central directory
  uint32_t name;        // offset of its narrow name within ZipArchive::names; 0xFFFFFFFF without one
  uint32_t nameLength;
};

struct ZipArchive {
  const uint8_t* data;        // the caller's buffer
  uint32_t flags;             // bit 0: open
  char* path;                 // unused: no file mode
  uint32_t size;              // bytes in the archive
  uint32_t entryCount;        // entries of the indexed directory
  const uint8_t* directory;   // the central directory, in place
  uint32_t directoryLength;   // bytes from the directory to the end of the archive
  uint32_t hashSize;          // a power of two, at least 32 and 2 x entryCount
  ZipHashSlot* hash;
  uint32_t nameBufferSize;    // the longest entry name plus one
  ZipIndexEntry* entries;     // entryCount entries
  char* names;                // the entries' narrow names, each followed by a NUL
};

// An entry is its central directory record inside the archive.
typedef const uint8_t* ZipEntry;

typedef int (*ZipWalkCallback)(const char* name, void* argument);

int zip_init(int cacheSize);  // the size is ignored; 0
void zip_finish(void);
// A new archive over buffer[0, length) in *archive; 0, ZIP_ERR_NO_MEMORY or ZIP_ERR_BAD_ARCHIVE.
int zip_open(const void* buffer, size_t length, ZipArchive** archive);
void zip_close(ZipArchive* archive);
int zip_locate(ZipArchive* archive, const char* name, ZipEntry* entry);
int zip_get_info(ZipArchive* archive, ZipEntry entry, int field, uint32_t* value);
// Writes the entry's data at destination + offset (destination holds size bytes); the
// uncompressed size, or -1: encrypted, unknown method, data outside the archive, a
// stored size mismatch, a broken deflate stream, a CRC-32 mismatch, or no room.
int64_t zip_read(ZipArchive* archive, ZipEntry entry, void* destination, size_t size, size_t offset);
// Calls back for each entry in directory order with its name; -1 from the callback
// ends the walk. The number of entries handed over, or -1 without a directory.
int zip_walk(ZipArchive* archive, ZipWalkCallback callback, void* argument);

// Raw DEFLATE: inflates input[0, inputLength) into output[0, capacity). 0 with the
// output length in *written when the stream ends exactly at the end of the input;
// -1 for a broken or cut stream, trailing bytes, output beyond capacity, or no memory.
int zip_inflate(const uint8_t* input, size_t inputLength, uint8_t* output, size_t capacity, size_t* written);

uint32_t zip_crc32(uint32_t crc, const uint8_t* data, size_t length);

#endif
