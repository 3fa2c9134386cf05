// The toolkit's file: one open platform file under one of three roots, static path helpers, and the in-memory
// variant that serves the names the port keeps in memory.
#pragma once
#include <cstdint>

#include "file_font_backend.h"
#include "object.h"

class TFile : public TObject {
 public:
  enum { OK = 0, ERROR_FAILED = -121, ERROR_NOT_OPEN = -126 };
  enum OpenFlags { READ = 1, WRITE = 2, READ_WRITE = 4, APPEND = 8, CREATE = 16, TRUNCATE = 32 };

  // The name is kept; the root is given again to open. Root 1 is "/", 2 "/shared/", 3 "/system/", 0 counts as
  // 1 and any other root has no prefix. Names longer than 1,015 bytes are refused by every path operation.
  TFile(const char* name, int root);
  ~TFile() override;

  // An in-memory file when the port keeps the name in memory, else a file of the file system; not opened.
  static TFile* createFile(const char* name, int root);

  virtual int write(const unsigned char* buffer, int count);
  // 0, or -121 for a refused path, flags that name no mode, or a platform failure.
  virtual int open(int mode, int root);
  virtual int close();
  // Origin 0 start, 1 current, 2 end (others count as 0); 0, or -121.
  virtual int seek(int offset, int origin);
  virtual int read(unsigned char* buffer, int count);
  virtual int getFilePos();
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  TString getFileName() const { return m_name; }
  jep_file_t* getNativeFile() const { return m_file; }

  static int getFileSize(const char* name, int root);
  static unsigned int getFileCreateTime(const char* name, int root);
  static int remove(const char* name, int root);
  static int createDir(char* name, int root);
  static bool fileIsExist(const char* name, int root);
  static unsigned char isDirectory(const char* name, int root);

  // The platform mode of open's flags; null when they name none.
  static const char* platformMode(int flags);
  // The full path of a name under a root in the shared path buffer; null when the name is refused.
  static const char* fullPath(const char* name, int root);

 protected:
  TFile();

 private:
  jep_file_t* m_file;
  TString m_name;
};

// A file over bytes in memory that it does not own.
class TMemFile : public TFile {
 public:
  TMemFile(const unsigned char* data, int size);

  int open(int mode, int root) override;
  int close() override;
  // Origin 0 sets the position, 1 moves it, 2 sets it from the end; any other origin leaves it. The position.
  int seek(int offset, int origin) override;
  // Copies at most the bytes left before the end and advances by that; never reads outside the bytes.
  int read(unsigned char* buffer, int count) override;
  int getFilePos() override { return m_position; }
  // The byte at the current position; null when the position lies outside the bytes.
  virtual const unsigned char* getCurrentAddress() const;
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

 private:
  const unsigned char* m_data;
  int m_size;
  int m_position;
};
