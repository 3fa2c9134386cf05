// The reader of one skin resource file.
//
// Reading state: `position` is where the next field is read (the file object is kept there too, since image
// decoding reads through it); `limit` is where reading must stop: the end of the record a lookup is reading, else
// the end of the file. A field that would cross the limit reads as zero, moves the position to the limit and sets
// `damaged`; the lookup that owns the record then answers null. A lookup saves and restores all three, so lookups
// made while another record is being read (an image reference inside a style) leave that reading where it was.
#include "resource_file_reader.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "app_component_manager.h"
#include "bitmap_image.h"
#include "component_reader.h"
#include "component_ui.h"
#include "creator_table.h"
#include "jeppl_memory.h"
#include "resource_format.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_component.h"
#include "t_container.h"
#include "t_file.h"
#include "t_font.h"
#include "t_image.h"
#include "ui_set.h"

namespace sf = skin_format;

namespace {

// Assembles four bytes as a little-endian unsigned value: bytes 01 02 00 00 give 0x0201, which is
// 513.
uint32_t u32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// Assembles two bytes as a little-endian value and reads it as signed: bytes FF FF give -1, and 34
// 12 gives 0x1234.
int16_t i16At(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// The built-in component classes by type code, found by name in the class table.
struct CodeName {
  int code;
  const char* name;
};
// getComponentClass scans this table in order, so the first entry with a code wins; a code that is
// not listed yields no class.
const CodeName kComponentClasses[] = {
    {1, "TContainer"},     {2, "TWindow"},       {3, "TSoftkeyPane"},    {10, "TLabel"},      {11, "TScrollBar"},
    {12, "TScrollPane"},   {13, "TList"},        {14, "TTextField"},     {20, "TFrame"},      {21, "TDialog"},
    {22, "TMenu"},         {25, "TImageLabel"},  {26, "TButton"},        {27, "TCheckBox"},   {28, "TRadioButton"},
    {29, "TSpin"},         {30, "TTextArea"},    {50, "TMessageBox"},    {51, "TStandardDialog"},
    {52, "TComboBox"},     {53, "TProgressBar"}, {54, "TSlider"},        {71, "TSearchField"}, {72, "TSubTitle"},
    {73, "TTitle"},        {74, "TMenubar"},     {76, "TTimePicker"},    {77, "TTab"},
#ifndef ROTEL_STORE_BUILD  // the store build has no wheel
    {79, "TWheel"},
#endif
    {100, "TLabelEx"},     {101, "TSlidingTab"}, {102, "TMedia"}};

// Answers null both before the table has been created and when the id is not in it. The cast is
// unchecked, so the caller must ask for the same type the table was filled with.
template <class T>
T* cached(const TObjectRef<TIntObjectTable>& table, int id) {
  if (table.isNull()) return nullptr;
  const TObjectRef<IObject>* found = table->find(id);
  return found ? static_cast<T*>(found->get()) : nullptr;
}

// Creates the table on first use; the second test skips the put when that creation yields null.
void putCached(TObjectRef<TIntObjectTable>& table, int id, IObject* object) {
  if (table.isNull()) table = new TIntObjectTable();
  if (!table.isNull()) table->put(id, TObjectRef<IObject>(object));
}

// The ids of a table (freed by the caller with freeKeys), so that a pass may change the table.
template <class Table>
int idsOf(const TObjectRef<Table>& table, int** ids) {
  *ids = nullptr;
  // Returns how many ids keys() handed out; with no table the count is 0 and ids stays null.
  return table.isNull() ? 0 : table->keys(ids);
}

}  // namespace

// All the reader's state lives here, behind one pointer, so the class declaration need not show
// it; each method tests for a null record before using it.
struct TResourceFileReader::Record {
  JEP_TOOLKIT_ALLOCATION
  TResourceReader* owner = nullptr;
  // One index table per section type; table points into buffer, so it is valid only while the
  // buffer lives, and close resets every slot.
  struct Slot {
    const uint8_t* table = nullptr;
    int count = 0;
  } sections[sf::kSectionCount];
  TString name;
  uint8_t* buffer = nullptr;  // the header block, or the whole file
  int64_t headerBlock = 0;    // bytes of the buffer that hold the header block
  bool whole = false;         // the buffer holds the whole file
  TObjectRef<TFile> file;
  // The mode bits given to open or openFile; close reads them to decide whether the buffer is
  // freed.
  int mode = 0;
  // Compared with sf::packageOf(id) to tell the ids this file answers from those passed to the
  // owner.
  int16_t package = 0;
  int64_t fileSize = 0;  // what records must lie inside
  int64_t position = 0;
  int64_t limit = 0;
  bool damaged = false;
  int depth = 0;  // nesting of the component records being read
  // Caches keyed by resource id; readers is keyed by component type code instead and is not
  // emptied by clearCaches.
  TObjectRef<TIntObjectTable> components, images, fonts, uis, readers;
  TObjectRef<TIntStringTable> texts;
};

// ---- reading state -------------------------------------------------------------------------------------------

TResourceFileReader::RecordScope::RecordScope(TResourceFileReader* reader, const Entry& entry)
    : m_reader(reader), m_position(reader->m_record->position), m_limit(reader->m_record->limit),
      m_damaged(reader->m_record->damaged) {
  // The outer reading was saved in the initializer list before any of it changes. The damaged flag
  // starts clear, so only this record's own faults are counted. Entry offset 100 and size 20 give
  // position 100 and limit 120.
  Record* r = reader->m_record;
  r->damaged = false;
  r->limit = entry.offset + entry.size;
  reader->seekTo(entry.offset);
}

// Puts back the outer limit, flag and position. The seek also moves the file object, which image
// decoding reads through.
TResourceFileReader::RecordScope::~RecordScope() {
  Record* r = m_reader->m_record;
  r->limit = m_limit;
  r->damaged = m_damaged;
  m_reader->seekTo(m_position);
}

// Reports this record's flag; the destructor puts the outer flag back, so ask before the scope
// ends.
bool TResourceFileReader::RecordScope::damaged() const { return m_reader->m_record->damaged; }

// Clamps into 0..fileSize, so stepping back past the start lands on 0. The file object is moved
// too, so that the buffer position and the file position stay equal.
void TResourceFileReader::seekTo(int64_t position) {
  Record* r = m_record;
  if (!r) return;
  if (position < 0) position = 0;
  if (position > r->fileSize) position = r->fileSize;
  r->position = position;
  if (!r->file.isNull()) r->file->seek(static_cast<int>(position), 0);
}

// Zero-fills first, so every failed read yields zeros. A count of 0 succeeds and a negative count
// fails, and neither one touches the damaged flag.
bool TResourceFileReader::take(void* out, int n) {
  Record* r = m_record;
  if (n <= 0) return n == 0;
  std::memset(out, 0, static_cast<size_t>(n));
  // With position 118, limit 120 and n 4, only 2 bytes remain: the read fails, the record is
  // marked damaged and reading jumps to 120, so each later field reads as zero too.
  if (!r || r->limit - r->position < n) {
    if (r) {
      r->damaged = true;
      seekTo(r->limit);
    }
    return false;
  }
  // When the whole file is in memory the bytes are copied from the buffer and the file object is
  // not read.
  if (r->whole) {
    std::memcpy(out, r->buffer + r->position, static_cast<size_t>(n));
    r->position += n;
    return true;
  }
  int got = r->file.isNull() ? -1 : r->file->read(static_cast<unsigned char*>(out), n);
  // A short read may already have written part of out, hence the second zero-fill.
  if (got != n) {
    std::memset(out, 0, static_cast<size_t>(n));
    r->damaged = true;
    seekTo(r->limit);
    return false;
  }
  r->position += n;
  return true;
}

// The owner, when there is one, has the last word on caching; without an owner the caller's wish
// stands.
bool TResourceFileReader::effectiveCache(bool cache) const {
  return m_record && m_record->owner ? m_record->owner->effectiveCache(cache) : cache;
}

// ---- life ------------------------------------------------------------------------------------------------------

TResourceFileReader::TResourceFileReader(TResourceReader* owner) : m_record(new Record()) {
  // Every other method also tests m_record, so a failed allocation leaves an object that answers
  // nothing.
  if (m_record) m_record->owner = owner;
}

TResourceFileReader::~TResourceFileReader() {
  // Frees the buffer and empties the caches before the record goes.
  close(true);
  delete m_record;
}

// Answers the getThis query with this object; every other query goes to the base class.
bool TResourceFileReader::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

bool TResourceFileReader::open(const TString& name, int mode, int location) {
  Record* r = m_record;
  if (!r) return false;
  // The mode is set only after this close, because close frees the buffer according to the mode it
  // was loaded with.
  close(false);  // by the mode the buffer was loaded with
  r->mode = mode;
  TSystemHeapChecker heap(isSystemObject());
  // The heap checker lives for the rest of open, so the file object and the buffer are made while
  // it is in scope.
  TObjectRef<TFile> file(TFile::createFile(name.c_str(), location));
  if (file.isNull() || file->open(TFile::READ, location) != TFile::OK) return false;
  r->file = file;
  // On failure close undoes any partial load; the name is recorded only on success.
  if (!loadResourceDirectory()) {
    close(false);
    return false;
  }
  r->name = name;
  return true;
}

// Like open, but with a file object the caller supplies; the record keeps a reference to it.
bool TResourceFileReader::openFile(TFile* file, int mode) {
  Record* r = m_record;
  if (!r || !file) return false;
  close(false);
  r->mode = mode;
  r->file = file;
  TSystemHeapChecker heap(isSystemObject());
  if (!loadResourceDirectory()) {
    close(false);
    return false;
  }
  r->name = file->getFileName();
  return true;
}

// Checks the header against the real file size, loads the header block or the whole file, then
// points each section slot at its index table inside that block. Any size that does not fit
// refuses the whole file.
bool TResourceFileReader::loadResourceDirectory() {
  Record* r = m_record;
  TFile* file = r->file.get();
  // The real size: what every size field is checked against.
  file->seek(0, 2);
  // Seeking to the end (whence 2) and reading the position gives the size without a separate size
  // call.
  int64_t real = file->getFilePos();
  file->seek(0, 0);
  if (real < sf::kHeaderSize) return false;
  uint8_t header[sf::kHeaderSize];
  // In own-memory mode the file must be an in-memory file. Its bytes become the buffer without a
  // copy, and close does not free them.
  if (r->mode & sf::kModeOwnMemory) {
    auto* memory = dynamic_cast<TMemFile*>(file);
    const unsigned char* data = memory ? memory->getCurrentAddress() : nullptr;
    if (!data) return false;
    r->buffer = const_cast<uint8_t*>(data);
    r->whole = true;
    r->fileSize = real;
    std::memcpy(header, data, sizeof header);
  } else {
    if (file->read(header, sizeof header) != static_cast<int>(sizeof header)) return false;
    // Whole-file mode loads as many bytes as the header's file-size field says; otherwise only the
    // header block is loaded.
    int64_t wanted = (r->mode & sf::kModeWholeFile) ? u32At(header + sf::kFileSizeAt) : u32At(header + sf::kHeaderBlockSizeAt);
    if (wanted < sf::kHeaderSize || wanted > real) return false;
    r->buffer = static_cast<uint8_t*>(jepAlloc(static_cast<size_t>(wanted)));
    if (!r->buffer) return false;
    file->seek(0, 0);
    // The read starts again at 0, so the buffer holds the header as well.
    if (file->read(r->buffer, static_cast<int>(wanted)) != wanted) return false;
    r->whole = (r->mode & sf::kModeWholeFile) != 0;
    // In whole-file mode the declared size, which may be less than the real size, bounds every
    // record; otherwise the real size does.
    r->fileSize = r->whole ? wanted : real;
    if (r->whole) {
      // The file's bytes are all here now: reading goes on over memory.
      TObjectRef<TFile> memory(new TMemFile(r->buffer, static_cast<int>(wanted)));
      if (memory.isNull()) return false;
      memory->open(TFile::READ, 0);
      r->file = memory;
    }
  }
  // Read again here because the own-memory path has not checked it yet.
  r->headerBlock = u32At(header + sf::kHeaderBlockSizeAt);
  if (r->headerBlock < sf::kHeaderSize || r->headerBlock > r->fileSize) return false;
  // The directory and every index table lie inside the header block.
  int64_t at = i16At(header + sf::kDirectoryAt), size = i16At(header + sf::kDirectorySizeAt);
  int entries = size < 0 ? 0 : static_cast<int>(size / sf::kDirectoryEntrySize);
  if (entries > 0 && (at < 0 || at + static_cast<int64_t>(entries) * sf::kDirectoryEntrySize > r->headerBlock)) return false;
  // Each directory entry is read as three 32-bit words: section type, index-table offset and entry
  // count.
  for (int i = 0; i < entries; ++i) {
    const uint8_t* e = r->buffer + at + static_cast<int64_t>(i) * sf::kDirectoryEntrySize;
    uint32_t type = u32At(e), table = u32At(e + 4), count = u32At(e + 8);
    // Unknown section types are skipped; a later entry for a type already seen replaces the
    // earlier one.
    if (type >= static_cast<uint32_t>(sf::kSectionCount)) continue;
    // One index table that overruns the header block refuses the whole file.
    if (static_cast<int64_t>(table) + static_cast<int64_t>(count) * sf::kIndexEntrySize > r->headerBlock) return false;
    r->sections[type].table = r->buffer + table;
    r->sections[type].count = static_cast<int>(count);
  }
  r->package = static_cast<int16_t>(u32At(header + sf::kPackageAt) & 0xFFFF);
  // At the top level reading may go to the end of the file; each lookup narrows this to its own
  // record.
  r->limit = r->fileSize;
  r->damaged = false;
  seekTo(0);
  return true;
}

// Keeps the caches unless told otherwise, so that reopen can refresh the objects held there in
// place.
bool TResourceFileReader::close(bool clearCaches) {
  Record* r = m_record;
  if (!r) return true;
  // The in-memory file over the buffer goes before the buffer.
  r->file = nullptr;
  if (!(r->mode & sf::kModeOwnMemory)) jepFree(r->buffer);
  r->buffer = nullptr;
  r->whole = false;
  r->headerBlock = r->fileSize = r->position = r->limit = 0;
  // Empty slots make every findEntry fail until a file is loaded again.
  for (auto& s : r->sections) s = Record::Slot();
  if (clearCaches) this->clearCaches();
  return true;
}

// Empties the component, image, font, UI and text caches; component readers stay.
void TResourceFileReader::clearCaches() {
  Record* r = m_record;
  if (!r) return;
  for (TObjectRef<TIntObjectTable>* t : {&r->components, &r->images, &r->fonts, &r->uis})
    if (!t->isNull()) (*t)->removeAll();
  if (!r->texts.isNull()) r->texts->removeAll();
}

// Reopens the file and then, for each kind whose refresh bit is set, reads each cached id afresh
// and moves the new content into the object already held. References held elsewhere thus see the
// new file. Cached components are dropped, not refreshed.
bool TResourceFileReader::reopen(const TString& name, int mode, int location) {
  Record* r = m_record;
  if (!r) return false;
  close(false);
  if (!open(name, mode, location)) return false;
  int* ids = nullptr;
  // A text whose id is missing from the new file is read as empty, so its cached copy is emptied.
  if (mode & sf::kRefreshTexts) {
    int n = idsOf(r->texts, &ids);
    for (int i = 0; i < n; ++i) {
      TString fresh;
      getString(fresh, ids[i], false);
      if (const TString* held = r->texts->find(ids[i])) const_cast<TString*>(held)->copyFrom(fresh);
    }
    TIntStringTable::freeKeys(ids, n);
  }
  if (mode & sf::kRefreshImages) {
    int n = idsOf(r->images, &ids);
    for (int i = 0; i < n; ++i) {
      // The uncached read gives the new image; the cached read returns the one already held, and
      // swap exchanges their contents, so fresh takes the old content away when its reference
      // goes.
      TObjectRef<TImage> fresh(getImage(ids[i], false, -1, -1));
      TImage* held = getImage(ids[i], true, -1, -1);
      if (!fresh.isNull() && held && held != fresh.get()) held->swap(fresh.get());
    }
    TIntObjectTable::freeKeys(ids, n);
  }
  if (mode & sf::kRefreshUis) {
    int n = idsOf(r->uis, &ids);
    for (int i = 0; i < n; ++i) {
      TObjectRef<TComponentUi> fresh(getComponentUi(ids[i], false, nullptr));
      TComponentUi* held = getComponentUi(ids[i], true, nullptr);
      if (!fresh.isNull() && held && held != fresh.get()) held->copyFrom(fresh.get());
    }
    TIntObjectTable::freeKeys(ids, n);
  }
  if (mode & sf::kRefreshFonts) {
    int n = idsOf(r->fonts, &ids);
    for (int i = 0; i < n; ++i) {
      TObjectRef<TFont> fresh(getFont(ids[i], false));
      TFont* held = getFont(ids[i], true);
      if (!fresh.isNull() && held && held != fresh.get()) fresh->copyData(held);
    }
    TIntObjectTable::freeKeys(ids, n);
  }
  // Components are built from many records, so they are dropped and rebuilt on later lookups.
  if ((mode & sf::kDropComponents) && !r->components.isNull()) r->components->removeAll();
  return true;
}

// ---- lookups ---------------------------------------------------------------------------------------------------

bool TResourceFileReader::findEntry(int section, int id, Entry* entry) const {
  // Scans the section's index table in order, so the first entry with the id wins.
  const Record* r = m_record;
  if (!r || section < 0 || section >= sf::kSectionCount) return false;
  const Record::Slot& s = r->sections[section];
  for (int i = 0; i < s.count; ++i) {
    const uint8_t* e = s.table + static_cast<int64_t>(i) * sf::kIndexEntrySize;
    if (static_cast<int>(u32At(e)) != id) continue;
    int64_t offset = u32At(e + 4), size = u32At(e + 8);
    // A record must lie inside the file; one that does not is as good as absent.
    if (offset + size > r->fileSize) return false;
    if (entry) *entry = Entry{offset, size};
    return true;
  }
  return false;
}

// Passes no entry, so findEntry only tests for it.
bool TResourceFileReader::hasEntry(int section, int id) const { return findEntry(section, id, nullptr); }

// The common lookup path: a cache hit returns before the index is searched; otherwise the record
// is read inside its own scope. Only non-null results are cached, and a cached object is held by
// the table's reference, while an uncached one is handed to the caller unreferenced.
template <class T, class Build>
T* TResourceFileReader::cachedLookup(TObjectRef<TIntObjectTable>& table, int section, int id, bool cache,
                                     Build build) {
  cache = effectiveCache(cache);
  if (cache)
    if (T* hit = cached<T>(table, id)) return hit;
  Entry e;
  if (!findEntry(section, id, &e)) return nullptr;
  TSystemHeapChecker heap(isSystemObject());
  RecordScope scope(this, e);
  T* made = build(e, scope);
  if (made && cache) putCached(table, id, made);
  return made;
}

// Width and height pass to TImage::createImage; readImageRef and reopen give -1 for both.
TImage* TResourceFileReader::getImage(int id, bool cache, int width, int height) {
  Record* r = m_record;
  if (!r) return nullptr;
  return cachedLookup<TImage>(r->images, sf::kImages, id, cache, [&](const Entry& e, RecordScope&) -> TImage* {
    // Sizes beyond the int range are refused, because the image calls take an int size.
    if (e.size > 0x7FFFFFFF) return nullptr;
    int size = static_cast<int>(e.size);
    TImage* image = nullptr;
    // A raw bitmap is made straight from the loaded bytes; anything else is read through the file.
    if ((r->mode & sf::kModeWholeFile) && r->whole && size >= 3 && std::memcmp(r->buffer + e.offset, "RAW", 3) == 0)
      image = TImage::createImage(r->buffer + e.offset, size, width, height);
    // The scope has already moved the file object to the record's offset.
    if (!image && !r->file.isNull()) image = TImage::createImage(r->file.get(), size, width, height);
    return image;
  });
}

// Each reference consumes its 4 bytes even when it resolves to nothing; images may be null to only
// skip them. Returns how many resolved.
int TResourceFileReader::readImageRefs(TImage** images, int n) {
  int found = 0;
  for (int i = 0; i < n; ++i) {
    TImage* image = readImageRef();
    if (images) images[i] = image;
    found += image != nullptr;
  }
  return found;
}

// The id is read first so the position advances even without a record. An id from another package
// is resolved by the owner and cached there.
TImage* TResourceFileReader::readImageRef() {
  int id = readInt32();
  if (!m_record) return nullptr;
  if (sf::packageOf(id) == m_record->package) return getImage(id, true, -1, -1);
  return m_record->owner ? m_record->owner->getImage(id, true, -1, -1) : nullptr;
}

// A font record holds a kind word, then a face string, then fields that depend on the kind; any
// other kind gives no font.
TFont* TResourceFileReader::getFont(int id, bool cache) {
  Record* r = m_record;
  if (!r) return nullptr;
  return cachedLookup<TFont>(r->fonts, sf::kFonts, id, cache, [&](const Entry&, RecordScope& scope) -> TFont* {
    // Styles and size classes beyond what the toolkit's enumerations hold are cut to them.
    auto style = [](int v) { return static_cast<FontStyle>(v & 0xF); };
    // Out-of-range size classes become 31: 40 gives 31, and so does -1.
    auto sizeClass = [](int v) { return static_cast<FontSize>(v < 0 || v > 31 ? 31 : v); };
    uint32_t kind = static_cast<uint32_t>(readInt32());
    TString face;
    readString(face);
    if (kind == sf::kFontByPixels) {
      // Every field is read before the one damage test, since a failed read gives zero and marks
      // the record.
      readInt32();  // reserved
      int size = readInt32();
      int bits = readInt32();
      int fourth = readInt32();
      return scope.damaged() ? nullptr : new TFont(face.c_str(), size, style(bits), fourth);
    }
    if (kind == sf::kFontBySizeClass) {
      int size = readInt32();
      int bits = readInt32();
      return scope.damaged() ? nullptr : new TFont(face.c_str(), sizeClass(size), style(bits));
    }
    return nullptr;
  });
}

// Resolved in this file or by the owner, as readImageRef does.
TFont* TResourceFileReader::readFontRef() {
  int id = readInt32();
  if (!m_record) return nullptr;
  if (sf::packageOf(id) == m_record->package) return getFont(id, true);
  return m_record->owner ? m_record->owner->getFont(id, true) : nullptr;
}

// Always returns out. An absent id leaves out empty and caches nothing.
TString& TResourceFileReader::getString(TString& out, int id, bool cache) {
  Record* r = m_record;
  if (!r) return out;
  cache = effectiveCache(cache);
  if (cache && !r->texts.isNull())
    if (const TString* hit = r->texts->find(id)) return out = *hit;
  Entry e;
  if (!findEntry(sf::kTexts, id, &e)) {
    out.clear();
    return out;
  }
  TSystemHeapChecker heap(isSystemObject());
  RecordScope scope(this, e);
  readString(out);
  // A damaged text is given back empty and is not cached, so a later lookup reads it again.
  if (scope.damaged()) {
    out.clear();
    return out;
  }
  if (cache) {
    if (r->texts.isNull()) r->texts = new TIntStringTable();
    if (!r->texts.isNull()) r->texts->put(id, out);
  }
  return out;
}

// A flag byte of 0 means the text follows inline; any other value means a text id follows.
TString& TResourceFileReader::readText(TString& out) {
  if (readInt8() == 0) {
    readString(out);
    return out;
  }
  int id = readInt32();
  Record* r = m_record;
  // In texts-here mode this file answers every text id, whatever its package.
  if (r && ((r->mode & sf::kModeTextsHere) || sf::packageOf(id) == r->package)) return getString(out, id, true);
  if (r && r->owner) return r->owner->getString(out, id, true);
  out.clear();
  return out;
}

// A 32-bit length, then that many bytes with no terminator in the file. Returns the length read, 0
// on empty or failure.
int TResourceFileReader::readString(TString& out) {
  Record* r = m_record;
  uint32_t n = static_cast<uint32_t>(readInt32());
  // The length must fit the record and a toolkit string.
  if (!r || n > static_cast<uint32_t>(TString::kMaxLength) || static_cast<int64_t>(n) > r->limit - r->position) {
    if (r) {
      r->damaged = true;
      seekTo(r->limit);
    }
    out.clear();
    return 0;
  }
  if (n == 0) {
    out.clear();
    return 0;
  }
  char* text = out.getBuffer(static_cast<int>(n));
  if (!text) {
    out.clear();
    return 0;
  }
  if (!take(text, static_cast<int>(n))) {
    out.clear();
    return 0;
  }
  text[n] = 0;
  return static_cast<int>(n);
}

// A count word followed by that many 32-bit values. The caller frees the array with delete[]; a
// count of 0 still gives a one-element array, with *count 0.
int* TResourceFileReader::getIntArray(int id, int* count) {
  if (count) *count = 0;
  Entry e;
  if (!findEntry(sf::kIntArrays, id, &e)) return nullptr;
  TSystemHeapChecker heap(isSystemObject());
  RecordScope scope(this, e);
  uint32_t n = static_cast<uint32_t>(readInt32());
  // The values must fit in the record after the count: a 20-byte record holds at most 4. The
  // values can then be read without further checks.
  if (scope.damaged() || n > (e.size - 4) / 4) return nullptr;
  int* values = new (std::nothrow) int[n ? n : 1];
  if (!values) return nullptr;
  for (uint32_t i = 0; i < n; ++i) values[i] = readInt32();
  if (count) *count = static_cast<int>(n);
  return values;
}

TString* TResourceFileReader::getStringArray(int id, int* count) {
  if (count) *count = 0;
  Entry e;
  if (!findEntry(sf::kTextArrays, id, &e)) return nullptr;
  TSystemHeapChecker heap(isSystemObject());
  RecordScope scope(this, e);
  uint32_t n = static_cast<uint32_t>(readInt32());
  // Each string takes at least its 4 length bytes.
  if (scope.damaged() || n > (e.size - 4) / 4) return nullptr;
  TString* texts = new TString[n ? n : 1];  // the toolkit heap: null when it is exhausted
  if (!texts) return nullptr;
  for (uint32_t i = 0; i < n; ++i) readString(texts[i]);
  // One damaged string refuses the whole array.
  if (scope.damaged()) {
    delete[] texts;
    return nullptr;
  }
  if (count) *count = static_cast<int>(n);
  return texts;
}

// Returns the record's raw bytes, every byte of it; the caller frees them with delete[].
unsigned char* TResourceFileReader::getData(int id, int* size) {
  if (size) *size = 0;
  Entry e;
  if (!findEntry(sf::kData, id, &e) || e.size > 0x7FFFFFFF) return nullptr;
  TSystemHeapChecker heap(isSystemObject());
  RecordScope scope(this, e);
  auto* bytes = new (std::nothrow) unsigned char[e.size ? e.size : 1];
  if (!bytes) return nullptr;
  if (!take(bytes, static_cast<int>(e.size))) {
    delete[] bytes;
    return nullptr;
  }
  if (size) *size = static_cast<int>(e.size);
  return bytes;
}

// A style record: a class code word, then what the delegate's readStyle reads. A delegate passed
// in is styled in place, and it is what gets cached. Without one, a new delegate is made for the
// record's class.
TComponentUi* TResourceFileReader::getComponentUi(int id, bool cache, TComponentUi* ui) {
  Record* r = m_record;
  if (!r) return nullptr;
  return cachedLookup<TComponentUi>(r->uis, sf::kStyles, id, cache, [&](const Entry&, RecordScope& scope) -> TComponentUi* {
    // Only the bits in sf::kLocalMask select the class.
    int code = static_cast<int>(static_cast<uint32_t>(readInt32()) & sf::kLocalMask);
    if (scope.damaged()) return nullptr;
    bool made = false;
    if (!ui) {
      ui = TPlugUiManager::newUi(getComponentClass(code), TString("mrxs"));
      made = true;
    }
    if (!ui) return nullptr;
    ui->readStyle(this);
    if (!scope.damaged()) return ui;
    if (made) TObjectRef<TComponentUi> drop(ui);  // a delegate made here goes again
    return nullptr;
  });
}

namespace {

// Component trees nest no deeper than this; a deeper record is refused rather than read on an exhausted stack.
const int kMaxComponentDepth = 64;

// The record's delegate: the bound one itself, or, with a style, its own copy styled by the style record.
void attachUi(TResourceFileReader* file, TComponent* c, TComponentUi* bound, int styleId, bool useUnstyled) {
  if (!bound) return;
  if (styleId > 0) {
    // The copy's reference keeps it alive until the component takes it.
    TObjectRef<TComponentUi> copy(bound->getUnshared(true));
    TComponentUi* styled = copy.isNull() ? nullptr : file->getComponentUi(styleId, true, copy.get());
    if (styled) c->setComponentUi(styled, true);
  } else if (useUnstyled) {
    c->setComponentUi(bound, true);
  }
}

// Counts one level of component nesting while it lives; refuses levels beyond the limit.
class DepthScope {
 public:
  // Counting happens before the test, so the test covers this level: levels 1 to 64 are read and
  // level 65 is refused. The destructor undoes the count on every return path.
  explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~DepthScope() { --m_depth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
  bool tooDeep() const { return m_depth > kMaxComponentDepth; }

 private:
  int& m_depth;
};

}  // namespace

// One reader per type code, reused for every component of that code. A registered creator comes
// before the built-in reader.
TComponentReader* TResourceFileReader::createComponentReader(int typeCode) {
  Record* r = m_record;
  if (!r) return nullptr;
  if (TComponentReader* hit = cached<TComponentReader>(r->readers, typeCode)) return hit;
  TComponentReader* reader = nullptr;
  if (TComponentReaderCreator creator = findCreator(typeCode)) reader = creator();
  if (!reader) reader = makeBuiltInComponentReader(typeCode);
  if (reader) putCached(r->readers, typeCode, reader);
  return reader;
}

// Reads the children and the delegate of a component whose reader has read its properties; the component is
// dropped when its record or a child's was damaged.
TComponent* TResourceFileReader::finishComponent(TComponentReader* reader, TComponent* c, int childCount) {
  // Children are read only into a container, with a container reader, while nothing is damaged. A
  // damaged child marks the shared flag, so the parent is dropped too.
  if (!c) return nullptr;
  if (childCount != 0 && !isDamaged()) {
    auto* containerReader = dynamic_cast<TContainerReader*>(reader);
    auto* container = dynamic_cast<TContainer*>(c);
    if (containerReader && container) containerReader->readChildren(this, container, childCount);
  }
  if (!isDamaged()) return c;
  TObjectRef<TComponent> drop(c);  // unreferenced until now: this destroys it with what it holds
  return nullptr;
}

// Reads a component header of three tagged words in any order, then an optional style, then the
// properties and children. The depth count limits recursion through the children.
TComponent* TResourceFileReader::readComponent() {
  Record* r = m_record;
  if (!r) return nullptr;
  DepthScope depth(r->depth);
  if (depth.tooDeep()) {
    r->damaged = true;
    return nullptr;
  }
  uint32_t classWord = 0, childCount = 0, flags = 0;
  // A tag other than 0, 1 or 2 is read without a value; a tag that never appears leaves its value
  // 0.
  for (int i = 0; i < 3; ++i) {
    uint32_t tag = static_cast<uint32_t>(readInt32());
    if (tag == 0) classWord = static_cast<uint32_t>(readInt32());
    else if (tag == 1) childCount = static_cast<uint32_t>(readInt32());
    else if (tag == 2) flags = static_cast<uint32_t>(readInt32());
  }
  if (isDamaged()) return nullptr;
  TComponentReader* reader = createComponentReader(static_cast<int>(classWord & sf::kLocalMask));
  if (!reader) return nullptr;
  reader->setFlags(flags);
  int styleId = 0;
  // Tag 3 brings a style id; any other word belongs to the component reader, so reading steps back
  // over it.
  if (readInt32() == 3) styleId = readInt32();
  else stepBack(4);
  TComponent* c = reader->read(this);
  if (!c) return nullptr;
  // Here a delegate is attached only with a style: the current UI set's delegate for the class,
  // styled by that record.
  if (styleId > 0 && !isDamaged()) attachUi(this, c, TPlugUiManager::getUi(c->getClass()), styleId, false);
  // The top bit is cleared, so the child count is never negative.
  return finishComponent(reader, c, static_cast<int>(childCount & 0x7FFFFFFF));
}

TComponent* TResourceFileReader::getComponent(int id, bool cache) {
  Record* r = m_record;
  if (!r) return nullptr;
  // A damaged tree is refused whole: none of its components is handed out or cached.
  return cachedLookup<TComponent>(r->components, sf::kComponents, id, cache,
                                  [&](const Entry&, RecordScope&) -> TComponent* { return readComponent(); });
}

// These three give the compact variant access to the reading state, which lives in the record.
bool TResourceFileReader::isDamaged() const { return m_record && m_record->damaged; }
void TResourceFileReader::markDamaged() {
  if (m_record) m_record->damaged = true;
}
int* TResourceFileReader::componentDepth() { return m_record ? &m_record->depth : nullptr; }

// ---- field readers ---------------------------------------------------------------------------------------------

int TResourceFileReader::readInt32() {
  uint8_t b[4];
  take(b, 4);
  return static_cast<int>(u32At(b));
}
short TResourceFileReader::readInt16() {
  uint8_t b[2];
  take(b, 2);
  return i16At(b);
}
unsigned char TResourceFileReader::readInt8() {
  uint8_t b = 0;
  take(&b, 1);
  return b;
}
// Returns n on success and 0 otherwise, including for a null buffer or a count of 0.
int TResourceFileReader::readBytes(void* buffer, int n) { return buffer && n > 0 && take(buffer, n) ? n : 0; }
bool TResourceFileReader::readBool() { return readInt8() != 0; }
int TResourceFileReader::readColor() { return readInt32(); }

CJepPoint TResourceFileReader::readPoint() {
  int x = readInt32();
  int y = readInt32();
  return CJepPoint(x, y);
}
TDimension TResourceFileReader::readDimension() {
  int w = readInt32();
  int h = readInt32();
  return TDimension(w, h);
}
TRectangle TResourceFileReader::readRectangle() {
  int v[4];
  // The rectangle's 16-bit fields are read as unsigned: bytes FF FF give 65535, where readMargin's
  // 32-bit fields stay signed.
  for (int& x : v) x = static_cast<uint16_t>(readInt16());
  return TRectangle(v[0], v[1], v[2], v[3]);
}
TMargin TResourceFileReader::readMargin() {
  int v[4];
  for (int& x : v) x = readInt32();
  return TMargin(v[0], v[1], v[2], v[3]);
}

TBackground* TResourceFileReader::readBackground() {
  TImage* image = readImageRef();
  // All four insets are read before the null test, so reading stays in step even without an image.
  // The file stores left, right, top, bottom, while TMargin takes left, top, right, bottom.
  int left = readInt16(), right = readInt16(), top = readInt16(), bottom = readInt16();
  if (!image) return nullptr;
  auto* background = new TBackground();
  if (background) background->setImage(image, TMargin(left, top, right, bottom));
  return background;
}

// ---- small queries -------------------------------------------------------------------------------------------

TString TResourceFileReader::getFileName() const { return m_record ? m_record->name : TString(); }
int TResourceFileReader::getPackageNumber() const { return m_record ? m_record->package : 0; }
int TResourceFileReader::getMode() const { return m_record ? m_record->mode : 0; }
TResourceReader* TResourceFileReader::getOwner() const { return m_record ? m_record->owner : nullptr; }
// Afterwards ids from other packages resolve to nothing, and the caller's cache argument is used
// as given.
void TResourceFileReader::forgetOwner() {
  if (m_record) m_record->owner = nullptr;
}
int64_t TResourceFileReader::getPosition() const { return m_record ? m_record->position : 0; }

void TResourceFileReader::stepBack(int n) {
  if (m_record) seekTo(m_record->position - n);
}

// Looks the name up in the class table by the type code's entry in kComponentClasses.
const TClass* TResourceFileReader::getComponentClass(int typeCode) {
  for (const CodeName& c : kComponentClasses)
    if (c.code == typeCode) return findClass(c.name);
  return nullptr;
}

// ---- the compact variant ---------------------------------------------------------------------------------------

TResourceFileReaderEx::TResourceFileReaderEx(TAppComponentManager* manager, TResourceReader* owner,
                                             TClassByCodeTable* classMap, const TString& name, int mode)
    : TResourceFileReader(owner), m_manager(manager), m_classMap(classMap) {
  // The result of open is not kept; after a failure no section has entries, so every lookup
  // answers null.
  open(name, mode, 0);
}

TResourceFileReaderEx::~TResourceFileReaderEx() = default;

bool TResourceFileReaderEx::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

// The class map is searched first and its readers cached in this object's own table; otherwise the
// base lookup runs, which caches in the record.
TComponentReader* TResourceFileReaderEx::createComponentReader(int typeCode) {
  if (auto* hit = cached<TComponentReader>(m_readers, typeCode)) return hit;
  const TClass* const* cls = m_classMap.isNull() ? nullptr : m_classMap->find(typeCode);
  if (cls && *cls) {
    TObject* made = TClass::newInstance(*cls);
    auto* reader = dynamic_cast<TComponentReader*>(made);
    if (!reader) {
      TObjectRef<TObject> drop(made);  // a class that makes no component reader reads nothing
      return nullptr;
    }
    putCached(m_readers, typeCode, reader);
    return reader;
  }
  return TResourceFileReader::createComponentReader(typeCode);
}

// A compact fixed header of 12 bytes: a 16-bit code, a 16-bit child count, 32-bit flags and a
// 32-bit style id. Unlike the base reader, the code is not masked and no tags are read.
TComponent* TResourceFileReaderEx::readComponent() {
  int* depthCount = componentDepth();
  if (!depthCount) return nullptr;
  DepthScope depth(*depthCount);
  if (depth.tooDeep()) {
    markDamaged();
    return nullptr;
  }
  int16_t code = readInt16();
  int16_t childCount = readInt16();
  uint32_t flags = static_cast<uint32_t>(readInt32());
  int styleId = readInt32();
  if (isDamaged()) return nullptr;
  TComponentReader* reader = createComponentReader(code);
  if (!reader) return nullptr;
  reader->setFlags(flags);
  TComponent* c = reader->read(this);
  if (!c) return nullptr;
  // The delegate the manager's UI set binds to the component's class (the current UI set's without a manager).
  if (!isDamaged()) {
    // The bound delegate is attached even without a style; a style id above 0 styles a copy of it.
    TComponentUi* bound = m_manager ? m_manager->getUi(c->getClass()) : TPlugUiManager::getUi(c->getClass());
    attachUi(this, c, bound, styleId, true);
  }
  // A negative child count reads no children.
  return finishComponent(reader, c, childCount > 0 ? childCount : 0);
}
