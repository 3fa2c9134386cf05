// The toolkit's file over the file back-end, and its in-memory variant.
#include "t_file.h"

#include <cstring>

#include "format_print.h"
#include "port_bootstrap.h"

namespace {

// Size of the shared path buffer that every fullPath call writes its result into.
constexpr size_t kPathBuffer = 1024;
// The longest name accepted: the 8 bytes of the longest prefix "/system/", plus 1,015, plus the
// terminator fill the 1,024-byte buffer exactly.
constexpr size_t kMaxName = 1015;
// Each fullPath call overwrites this buffer, so a returned path holds only until the next call and
// is used at once by every caller here.
char g_path[kPathBuffer];

}  // namespace

const char* TFile::fullPath(const char* name, int root) {
  if (!name || std::strlen(name) > kMaxName) return nullptr;
  const char* prefix = "";
  switch (root == 0 ? 1 : root) {
    case 1: prefix = "/"; break;
    case 2: prefix = "/shared/"; break;
    case 3: prefix = "/system/"; break;
    default: break;
  }
  while (*name == '/') ++name;
  // Leading slashes were skipped above, so a prefix ending in "/" and a name such as "/a" give
  // "/a", not "//a".
  formatPrintf(g_path, sizeof g_path, "%s%s", prefix, name);
  return g_path;
}

const char* TFile::platformMode(int flags) {
  // READ is tested first and wins over any other flag, so READ | WRITE gives "rb". WRITE or
  // READ_WRITE without APPEND, CREATE or TRUNCATE names no mode.
  if (flags & READ) return "rb";
  if (flags & WRITE) {
    if (flags & APPEND) return "ab";
    if (flags & (CREATE | TRUNCATE)) return "wb";
  }
  if (flags & READ_WRITE) {
    if (flags & APPEND) return "ab+";
    if (flags & (CREATE | TRUNCATE)) return "wb+";
  }
  return nullptr;
}

TFile::TFile() : m_file(nullptr) {}

TFile::TFile(const char* name, int) : m_file(nullptr), m_name(name) {}

TFile::~TFile() { close(); }

TFile* TFile::createFile(const char* name, int root) {
  int size = 0;
  // The memory file is looked up by the bare name, before any root applies, and the root is not
  // passed on to it.
  if (const unsigned char* data = findMemoryFile(name, &size)) return new TMemFile(data, size);
  return new TFile(name, root);
}

int TFile::open(int mode, int root) {
  const char* platform = platformMode(mode);
  if (!platform) return ERROR_FAILED;
  const char* path = fullPath(m_name.c_str(), root);
  if (!path) return ERROR_FAILED;
  // Mode and path are checked before the open handle is closed, so a refused open leaves the
  // current file open; an accepted one closes it first and replaces it.
  if (m_file) close();
  m_file = jepFileOpen(path, platform);
  return m_file ? OK : ERROR_FAILED;
}

// The platform releases the handle even when the close fails, so the file forgets it either way.
int TFile::close() {
  if (!m_file) return OK;
  int r = jepFileClose(m_file);
  m_file = nullptr;
  return r == 0 ? OK : ERROR_FAILED;
}

int TFile::read(unsigned char* buffer, int count) {
  if (!m_file) return ERROR_NOT_OPEN;
  int n = jepFileRead(m_file, buffer, count);
  // Only a platform result of -1 becomes -121; any other count, including a short one, is passed
  // on.
  return n == -1 ? ERROR_FAILED : n;
}

int TFile::write(const unsigned char* buffer, int count) {
  if (!m_file) return ERROR_NOT_OPEN;
  int n = jepFileWrite(m_file, buffer, count);
  return n == -1 ? ERROR_FAILED : n;
}

int TFile::seek(int offset, int origin) {
  if (!m_file) return ERROR_NOT_OPEN;
  // An unknown origin seeks from the start. Success returns 0, not the new position as the memory
  // file does.
  if (origin < 0 || origin > 2) origin = 0;
  return jepFileSeek(m_file, offset, origin) == -1 ? ERROR_FAILED : 0;
}

int TFile::getFilePos() {
  if (!m_file) return ERROR_NOT_OPEN;
  int64_t p = jepFileTell(m_file);
  // A position beyond what an int holds is reported as a failure rather than truncated.
  return p < 0 || p > INT32_MAX ? ERROR_FAILED : static_cast<int>(p);
}

bool TFile::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  // answerGetThis is asked first with this object; any name it does not answer goes on to TObject.
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

int TFile::getFileSize(const char* name, int root) {
  const char* path = fullPath(name, root);
  if (!path) return ERROR_FAILED;
  int64_t size = jepFileSize(path);
  return size < 0 || size > INT32_MAX ? ERROR_FAILED : static_cast<int>(size);
}

unsigned int TFile::getFileCreateTime(const char* name, int root) {
  const char* path = fullPath(name, root);
  // A refused path yields -121 reinterpreted as unsigned, so callers have to compare against that
  // cast value.
  if (!path) return static_cast<unsigned int>(ERROR_FAILED);
  return static_cast<unsigned int>(jepFileTime(path));
}

int TFile::remove(const char* name, int root) {
  const char* path = fullPath(name, root);
  if (!path) return ERROR_FAILED;
  return jepFileRemove(path) < 0 ? ERROR_FAILED : OK;
}

int TFile::createDir(char* name, int root) {
  const char* path = fullPath(name, root);
  if (!path) return ERROR_FAILED;
  return jepFileMkdir(path) == 0 ? OK : ERROR_FAILED;
}

bool TFile::fileIsExist(const char* name, int root) {
  const char* path = fullPath(name, root);
  return path && jepFileExists(path) == 0;
}

unsigned char TFile::isDirectory(const char* name, int root) {
  const char* path = fullPath(name, root);
  return path && jepFileIsDir(path) == 1 ? 1 : 0;
}

// A negative size becomes 0, which makes every read return 0 and leaves position 0 as the only one
// with an address.
TMemFile::TMemFile(const unsigned char* data, int size) : m_data(data), m_size(size < 0 ? 0 : size), m_position(0) {}

// Succeeds whenever bytes were given, whatever the mode or root.
int TMemFile::open(int, int) { return m_data ? 0 : -1; }

int TMemFile::close() { return 0; }

int TMemFile::seek(int offset, int origin) {
  // The target is worked out in 64 bits so that position plus offset cannot wrap; a result outside
  // int leaves the position unchanged.
  int64_t to;
  switch (origin) {
    case 0: to = offset; break;
    case 1: to = static_cast<int64_t>(m_position) + offset; break;
    case 2: to = static_cast<int64_t>(m_size) + offset; break;
    default: return m_position;
  }
  // The position may land before 0 or past the end: size 100, position 90 and seek(20, 1) give
  // 110. Read then returns 0 and getCurrentAddress null until a seek brings it back.
  if (to >= INT32_MIN && to <= INT32_MAX) m_position = static_cast<int>(to);
  return m_position;
}

int TMemFile::read(unsigned char* buffer, int count) {
  // Each refused case, including a null buffer or a position outside the bytes, returns 0 rather
  // than an error code.
  if (!m_data || !buffer || count <= 0 || m_position < 0 || m_position >= m_size) return 0;
  // Size 10, position 7 and count 5 copy 3 bytes and leave the position at 10, the end.
  int n = m_size - m_position < count ? m_size - m_position : count;
  std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
  m_position += n;
  return n;
}

const unsigned char* TMemFile::getCurrentAddress() const {
  // A position equal to the size is allowed and gives the address just past the last byte.
  if (!m_data || m_position < 0 || m_position > m_size) return nullptr;
  return m_data + m_position;
}

bool TMemFile::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}
