// The reader of one skin resource file: its header block (or the whole file) in memory, records found by resource
// id through the section index tables, the objects they describe built and cached, the typed field readers that
// component readers and UI delegates read their properties with, and references into other packages resolved
// through the owning TResourceReader.
//
// Every number taken from the file is checked before use: the header block and file size against the real size,
// the directory and every index table inside the header block, every record inside the file. A lookup reads only
// inside its record's extent: a field that would cross it reads as zero, marks the lookup damaged, and the lookup
// answers null (texts: the empty string). Nothing is read outside a buffer.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "int_tables.h"
#include "object.h"
#include "object_ref.h"
#include "t_class.h"
#include "t_string.h"

class TBackground;
class TComponent;
class TComponentReader;
class TComponentUi;
class TFile;
class TFont;
class TImage;
class TResourceReader;

class TResourceFileReader : public TObject {
 public:
  // An index entry: where a record lies and how long it is (checked to lie inside the file).
  struct Entry {
    int64_t offset = 0;
    int64_t size = 0;
  };

  explicit TResourceFileReader(TResourceReader* owner);
  ~TResourceFileReader() override;
  TResourceFileReader(const TResourceFileReader&) = delete;
  TResourceFileReader& operator=(const TResourceFileReader&) = delete;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The operations the file adds, in their table order.
  // The reader of a type code, one per code and file (creator tables first, then the built-in readers); null
  // for a code that has none.
  virtual TComponentReader* createComponentReader(int typeCode);
  // One component record at the file position with its delegate and children; null when it cannot be read, and
  // null for a record (or a child's record) that does not lie inside its extent.
  virtual TComponent* readComponent();
  // New arrays (delete[]) with their count; null when there is no entry or the record is damaged.
  virtual int* getIntArray(int id, int* count);
  virtual TString* getStringArray(int id, int* count);
  virtual TBackground* readBackground();
  virtual TImage* readImageRef();
  virtual TImage* getImage(int id, bool cache, int width, int height);
  virtual int readImageRefs(TImage** images, int n);
  virtual TComponentUi* getComponentUi(int id, bool cache, TComponentUi* ui);
  virtual TString& readText(TString& out);
  virtual TString& getString(TString& out, int id, bool cache);
  // The string's byte count, or 0 when the field is damaged (the string is then empty).
  virtual int readString(TString& out);
  virtual int readInt32();
  virtual short readInt16();
  virtual unsigned char readInt8();
  // Bytes read: n, or 0 when they do not lie inside the record (the buffer is then zeroed).
  virtual int readBytes(void* buffer, int n);
  virtual bool readBool();
  virtual TFont* getFont(int id, bool cache);
  virtual TFont* readFontRef();
  virtual CJepPoint readPoint();
  virtual TDimension readDimension();
  virtual TRectangle readRectangle();
  virtual TMargin readMargin();
  virtual int readColor();
  // A new byte buffer (delete[]) with its size; null when there is no entry.
  virtual unsigned char* getData(int id, int* size);

  // The names the platform side of the toolkit uses for the same operations.
  unsigned char readByte() { return readInt8(); }
  short readShort() { return readInt16(); }
  int readInt() { return readInt32(); }
  void unread(int n) { stepBack(n); }
  TImage* readImage() { return readImageRef(); }
  TBackground* readImageBackground() { return readBackground(); }

  // Opens the named file (TFile::createFile, so it may be one the port keeps in memory) and loads it by the mode;
  // on success the name is kept. False when the file cannot be made, opened or loaded.
  bool open(const TString& name, int mode, int location);
  // Loads an open file; with mode 0x4 the file must be a TMemFile, whose bytes are used in place.
  bool openFile(TFile* file, int mode);
  // Frees the buffer (not in mode 0x4), drops the file and the sections; with clearCaches the component, image,
  // font, delegate and text caches are emptied too. True.
  bool close(bool clearCaches);
  // Opens another file in this reader keeping the caches, and refreshes the cached objects in place by the mode's
  // 0x100 (texts), 0x200 (images), 0x800 (delegates), 0x400 (fonts) and 0x1000 (drop components) bits.
  bool reopen(const TString& name, int mode, int location);

  // The component tree of the id; the cached one when caching. A damaged tree is refused whole.
  TComponent* getComponent(int id, bool cache);
  // True when a field read of the current record crossed its end.
  bool isDamaged() const;
  bool hasEntry(int section, int id) const;
  // The entry of the id in the section; false when there is none or it does not lie inside the file.
  bool findEntry(int section, int id, Entry* entry) const;
  TString getFileName() const;
  int getPackageNumber() const;
  int getMode() const;
  void clearCaches();
  void stepBack(int n);
  TResourceReader* getOwner() const;
  // The owner is going: references into other packages find nothing from now on.
  void forgetOwner();
  // The file position (what stepBack moves).
  int64_t getPosition() const;

  // The class of the built-in component of a type code, as registered in the class table; null for other codes.
  static const TClass* getComponentClass(int typeCode);

 protected:
  // Saves the position and reading limit, moves to a record and reads only inside it; restores both on exit.
  class RecordScope {
   public:
    RecordScope(TResourceFileReader* reader, const Entry& entry);
    ~RecordScope();
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;
    // True when a field read crossed the record's end.
    bool damaged() const;

   private:
    TResourceFileReader* m_reader;
    int64_t m_position;
    int64_t m_limit;
    bool m_damaged;
  };

  bool take(void* out, int n);
  void markDamaged();
  // The nesting count of component records being read; null without a loaded file.
  int* componentDepth();
  TComponent* finishComponent(TComponentReader* reader, TComponent* c, int childCount);
  void seekTo(int64_t position);
  bool loadResourceDirectory();
  bool effectiveCache(bool cache) const;
  // The cached object of the id, or the one built at its record (null when there is none or the record is
  // damaged), cached when caching.
  template <class T, class Build>
  T* cachedLookup(TObjectRef<TIntObjectTable>& table, int section, int id, bool cache, Build build);

 private:
  struct Record;
  Record* m_record;
};

// Component type code to class, as the application component manager keeps it.
class TClassByCodeTable : public TChainedTable<int, const TClass*, TIntKeyPolicy> {
 public:
  explicit TClassByCodeTable(unsigned int buckets = 11) : TChainedTable(buckets) {}
};

class TAppComponentManager;

// The reader of files whose component records use the compact header; made by the application component manager
// with its class map.
class TResourceFileReaderEx : public TResourceFileReader {
 public:
  TResourceFileReaderEx(TAppComponentManager* manager, TResourceReader* owner, TClassByCodeTable* classMap,
                        const TString& name, int mode);
  ~TResourceFileReaderEx() override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  TComponentReader* createComponentReader(int typeCode) override;
  TComponent* readComponent() override;

  TAppComponentManager* getManager() const { return m_manager; }
  // The manager is going: components read from now on take the current UI set's delegates.
  void forgetManager() { m_manager = nullptr; }
  TClassByCodeTable* getClassMap() const { return m_classMap.get(); }

 private:
  TAppComponentManager* m_manager;
  TObjectRef<TClassByCodeTable> m_classMap;
  TObjectRef<TIntObjectTable> m_readers;
};
