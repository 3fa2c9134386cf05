// "varn_libz.dll": the eight unzip functions that programs resolve from it by name, over Debian's minizip.
// minizip's own functions carry the same names, so the library is not linked against it: minizip is loaded
// privately and each export hands its call on. Archives are named by handset paths (the code page's narrow
// text), so unzOpen opens through the handset's file system.
#include <dlfcn.h>
#include <unzip.h>

#include <cstdio>
#include <mutex>

#include "handset.h"

namespace {

struct Minizip {
  decltype(&unzOpen2) open2 = nullptr;
  decltype(&unzGetGlobalInfo) globalInfo = nullptr;
  decltype(&unzGoToNextFile) nextFile = nullptr;
  decltype(&unzCloseCurrentFile) closeCurrent = nullptr;
  decltype(&unzClose) close = nullptr;
  decltype(&unzGetCurrentFileInfo) currentInfo = nullptr;
  decltype(&unzOpenCurrentFile) openCurrent = nullptr;
  decltype(&unzReadCurrentFile) readCurrent = nullptr;
};

template <typename F>
bool resolve(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

// Null when minizip cannot be loaded whole; every export then fails as minizip does for a bad handle.
const Minizip* minizip() {
  static const Minizip* loaded = [] () -> const Minizip* {
    void* lib = dlopen("libminizip.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Minizip m;  // the library stays loaded with the process
    bool ok = resolve(lib, "unzOpen2", m.open2) && resolve(lib, "unzGetGlobalInfo", m.globalInfo) &&
              resolve(lib, "unzGoToNextFile", m.nextFile) && resolve(lib, "unzCloseCurrentFile", m.closeCurrent) &&
              resolve(lib, "unzClose", m.close) && resolve(lib, "unzGetCurrentFileInfo", m.currentInfo) &&
              resolve(lib, "unzOpenCurrentFile", m.openCurrent) && resolve(lib, "unzReadCurrentFile", m.readCurrent);
    return ok ? &m : nullptr;
  }();
  return loaded;
}

// The archive's bytes through the handset's file system.
voidpf ZCALLBACK openFile(voidpf, const char* name, int mode) {
  if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return HsFopen(name, "rb");
}
uLong ZCALLBACK readFile(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<uLong>(std::fread(buf, 1, size, static_cast<FILE*>(stream)));
}
uLong ZCALLBACK writeFile(voidpf, voidpf, const void*, uLong) { return 0; }
long ZCALLBACK tellFile(voidpf, voidpf stream) { return std::ftell(static_cast<FILE*>(stream)); }
long ZCALLBACK seekFile(voidpf, voidpf stream, uLong offset, int origin) {
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
  return std::fseek(static_cast<FILE*>(stream), static_cast<long>(offset), whence) == 0 ? 0 : -1;
}
int ZCALLBACK closeFile(voidpf, voidpf stream) { return std::fclose(static_cast<FILE*>(stream)); }
int ZCALLBACK errorFile(voidpf, voidpf stream) { return std::ferror(static_cast<FILE*>(stream)); }

}  // namespace

extern "C" {

unzFile ZEXPORT unzOpen(const char* path) {
  const Minizip* m = minizip();
  if (!m || !path) return nullptr;
  zlib_filefunc_def files = {openFile, readFile, writeFile, tellFile, seekFile, closeFile, errorFile, nullptr};
  return m->open2(path, &files);
}

int ZEXPORT unzGetGlobalInfo(unzFile file, unz_global_info* info) {
  const Minizip* m = minizip();
  return m ? m->globalInfo(file, info) : UNZ_PARAMERROR;
}

int ZEXPORT unzGoToNextFile(unzFile file) {
  const Minizip* m = minizip();
  return m ? m->nextFile(file) : UNZ_PARAMERROR;
}

int ZEXPORT unzCloseCurrentFile(unzFile file) {
  const Minizip* m = minizip();
  return m ? m->closeCurrent(file) : UNZ_PARAMERROR;
}

int ZEXPORT unzClose(unzFile file) {
  const Minizip* m = minizip();
  return m ? m->close(file) : UNZ_PARAMERROR;
}

int ZEXPORT unzGetCurrentFileInfo(unzFile file, unz_file_info* info, char* name, uLong nameSize, void* extra,
                                  uLong extraSize, char* comment, uLong commentSize) {
  const Minizip* m = minizip();
  return m ? m->currentInfo(file, info, name, nameSize, extra, extraSize, comment, commentSize) : UNZ_PARAMERROR;
}

int ZEXPORT unzOpenCurrentFile(unzFile file) {
  const Minizip* m = minizip();
  return m ? m->openCurrent(file) : UNZ_PARAMERROR;
}

int ZEXPORT unzReadCurrentFile(unzFile file, voidp buf, unsigned len) {
  const Minizip* m = minizip();
  return m ? m->readCurrent(file, buf, len) : UNZ_PARAMERROR;
}

}  // extern "C"
