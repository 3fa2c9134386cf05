// Fuzz target: arbitrary database and pool files through the widget database engine. The input
// is split at "|||" into "DBPool.txt" and up to three database files ("db/a", "db/b",
// "db/w/c"); the engine starts on them, lists, opens what opens in both modes, and reads,
// sorts, filters and searches it, then writes to it and opens it again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "db_engine.h"
#include "wpfile.h"

// ---- An in-memory file port and the run-time services the engine uses. ----
namespace {

// Whole contents of each file, keyed by the path with its leading slashes stripped; the area
// argument of every port call is ignored.
std::map<std::string, std::string> files;
// Folder paths that exist; a folder needs no parent to be present.
std::map<std::string, bool> folders;
// One open file: its path, the current position and whether writing is allowed.
struct Open {
  std::string path;
  int64_t at;
  bool write;
};
// Handle numbers are never reused: nextHandle keeps rising across inputs, even after handles is
// cleared.
std::map<int, Open> handles;
int nextHandle = 1;

// Only leading slashes go, so "/db/a" and "db/a" name the same entry.
std::string clean(const char* p) {
  while (*p == '/') ++p;
  return p;
}

}  // namespace

// Both allocators zero the block, and a request of 0 still gets one byte, so the engine gets a
// non-null pointer.
void* wp_zalloc(size_t n) { return std::calloc(1, n ? n : 1); }
void* wp_malloc(size_t n) { return std::calloc(1, n ? n : 1); }
void wp_free(void* block) { std::free(block); }
uint64_t wp_get_free_memory(void) { return 64u << 20; }

// Read mode fails on a missing file, write mode empties or creates it, and update mode creates it
// empty only if it is missing; every handle starts at position 0.
int wpfile_open(const char* path, int mode, int) {
  std::string p = clean(path);
  if (mode == WPFILE_READ && !files.count(p)) return -1;
  if (mode == WPFILE_WRITE) files[p].clear();
  if (mode == WPFILE_UPDATE && !files.count(p)) files[p];
  handles[nextHandle] = Open{p, 0, mode != WPFILE_READ};
  return nextHandle++;
}
int wpfile_close(int h) { return handles.erase(h) ? 0 : -2; }
// Returns at most size bytes from the position: a 10-byte file read at 8 with size 4 gives 2, and
// at or past the end it gives 0.
int wpfile_read(int h, void* buffer, int size) {
  auto it = handles.find(h);
  if (it == handles.end() || size < 1) return -9;
  const std::string& f = files[it->second.path];
  int64_t n = std::min<int64_t>(size, static_cast<int64_t>(f.size()) - it->second.at);
  if (n <= 0) return 0;
  std::memcpy(buffer, f.data() + it->second.at, static_cast<size_t>(n));
  it->second.at += n;
  return static_cast<int>(n);
}
// Writing past the end zero-fills the gap: at position 5 in a 3-byte file, writing 2 bytes makes
// it 7 bytes, with bytes 3 and 4 zero.
int wpfile_write(int h, const void* buffer, int size) {
  auto it = handles.find(h);
  if (it == handles.end() || size < 1 || !it->second.write) return -9;
  std::string& f = files[it->second.path];
  size_t end = static_cast<size_t>(it->second.at) + static_cast<size_t>(size);
  if (f.size() < end) f.resize(end, '\0');
  std::memcpy(&f[static_cast<size_t>(it->second.at)], buffer, static_cast<size_t>(size));
  it->second.at = static_cast<int64_t>(end);
  return size;
}
// Origin 0 counts from the start, 1 from the position and any other value from the end; a result
// below 0 or above 1<<26 is refused and the position is left unchanged.
int64_t wpfile_seek(int h, int64_t offset, int origin) {
  auto it = handles.find(h);
  if (it == handles.end()) return -2;
  int64_t base = origin == 0 ? 0 : origin == 1 ? it->second.at : static_cast<int64_t>(files[it->second.path].size());
  if (base + offset < 0 || base + offset > (1 << 26)) return -1;
  return it->second.at = base + offset;
}
int64_t wpfile_get_size(const char* path, int) {
  auto it = files.find(clean(path));
  return it == files.end() ? -3 : static_cast<int64_t>(it->second.size());
}
int wpfile_remove(const char* path, int) { return files.erase(clean(path)) ? 0 : -1; }
// Refuses an existing target; success returns 1, not 0.
int wpfile_rename(const char* from, const char* to, int) {
  auto it = files.find(clean(from));
  if (it == files.end() || files.count(clean(to))) return -1;
  files[clean(to)] = it->second;
  files.erase(clean(from));
  return 1;
}
int wpfile_sync(const char* path, int) { return files.count(clean(path)) ? 0 : -1; }
int wpfile_mkdir(const char* path, int) {
  folders[clean(path)] = true;
  return 0;
}
int wpfile_exists(const char* path, int) { return files.count(clean(path)) || folders.count(clean(path)) ? 0 : -1; }
int wpfile_is_dir(const char* path, int) { return folders.count(clean(path)) ? 1 : 0; }
// Fails unless the top is a folder, then drops every file and folder below it at any depth.
int wpfile_remove_tree(const char* path, int) {
  std::string top = clean(path), prefix = top + "/";
  if (!folders.erase(top)) return -1;
  auto below = [&](auto& names) {
    for (auto it = names.begin(); it != names.end();)
      it = it->first.compare(0, prefix.size(), prefix) == 0 ? names.erase(it) : std::next(it);
  };
  below(files);
  below(folders);
  return 0;
}
// Lists only direct children, files before folders, each ending in a zero byte, then one more
// zero. The buffer needs room for one further zero: "a\0b\0\0" is 5 bytes and needs a size of 6,
// otherwise -18 and nothing is written.
int wpfile_list(const char* path, char* buffer, int size, int) {
  std::string prefix = clean(path) + "/", out;
  for (const auto& f : files)
    if (f.first.compare(0, prefix.size(), prefix) == 0 && f.first.find('/', prefix.size()) == std::string::npos)
      out += f.first.substr(prefix.size()) + '\0';
  for (const auto& d : folders)
    if (d.first.compare(0, prefix.size(), prefix) == 0 && d.first.find('/', prefix.size()) == std::string::npos)
      out += d.first.substr(prefix.size()) + '\0';
  out += '\0';
  if (static_cast<int>(out.size()) + 1 > size) return -18;
  std::memcpy(buffer, out.data(), out.size());
  buffer[out.size()] = 0;
  return 0;
}

namespace {

int startsWithA(const void* v) { return static_cast<const char*>(v)[0] == 'a'; }

// Open failures are expected for fuzzed files and skip the rest; once open, the counts must be
// sane and every listed record must read back.
void exercise(const char* name, int loadAll) {
  int h = db_open(name, loadAll, 3, 0, "M100S00302");
  if (h < 1) return;
  int count = db_get_record_count(h), size = db_get_record_size(h), fields = db_get_field_count(h);
  if (count < 0 || size < 1 || fields < 1) std::abort();
  std::vector<int32_t> ids(static_cast<size_t>(count) + 1);
  std::vector<char> record(static_cast<size_t>(size));
  int n = db_get_all_record_ids(h, ids.data(), count + 1);
  for (int i = 0; i < n; ++i)
    if (db_read_record(h, ids[static_cast<size_t>(i)], record.data(), size) != 0) std::abort();
  db_sort_records(h, 0, ids.data(), count + 1, nullptr, nullptr);
  db_filter_records(h, fields - 1, ids.data(), count + 1, startsWithA);
  db_search_records(h, 0, ids.data(), count + 1, "a", 2);
  db_create_index(h, 0);
  db_search_records(h, 0, ids.data(), count + 1, "a", 1);
  if (n > 0) db_delete_record(h, ids[0]);
  // Inserts the last record read, or zeros when none was read.
  db_insert_record(h, record.data(), size);
  db_close(h);
  h = db_open(name, loadAll, 3, 0, "M100S00302");
  // A reopen failure aborts, so the fuzzer reports it as a crash.
  if (h < 1) std::abort();  // what opened and was changed by the engine opens again
  db_close(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  files.clear();
  folders.clear();
  handles.clear();
  // Created before the engine starts so that "db/w/c" has its folder.
  folders["db"] = folders["db/w"] = true;
  std::string input(reinterpret_cast<const char*>(data), size);
  const char* paths[] = {"DBPool.txt", "db/a", "db/b", "db/w/c"};
  size_t at = 0;
  // "X|||Y" gives the pool "X" and "db/a" "Y", and the other files stay absent; anything after a
  // fourth separator is dropped.
  for (const char* path : paths) {
    size_t end = input.find("|||", at);
    files[path] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end + 3;
  }
  db_init();
  char list[256];
  db_list(list, sizeof list, "M100S00302");
  // The file-mode run writes first, so the load-all run opens what it left.
  for (const char* name : {"a", "b", "c"}) {
    exercise(name, 0);
    exercise(name, 1);
  }
  db_shutdown();
  return 0;
}
