// The handset model and the files of its folder.
#include "status_model_file.h"

#include <cstdio>

#include "file_bind.h"
#include "kernel_state.h"
#include "text_convert.h"
#include "virtual_path.h"

namespace varn {

// Gives an empty string when the name cannot be converted to narrow text.
std::string deviceModel() {
  NarrowText model = narrowFromWide(deviceName().c_str());
  return model ? std::string(model.get()) : std::string();
}

ModelFile readModelFile(const std::string& file, std::string* text, size_t limit) {
  std::string path = "/system/" + deviceModel() + "/" + file;
  char native[kNativePathSize];
  if (!resolveVirtualPath(path.c_str(), native)) return ModelFile::Missing;
  TfsFileHandle* f = openFile(native, "rb");
  if (!f) return ModelFile::Missing;
  // The text is cleared only once the file has opened, so a Missing result leaves the caller's
  // string as it was.
  text->clear();
  char chunk[4096];
  ModelFile result = ModelFile::Read;
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, f->stream);
    // Checks before appending, so TooLarge leaves only the earlier chunks; a file of exactly the
    // limit still reads, because its final read of 0 bytes does not exceed it.
    if (text->size() + n > limit) {
      result = ModelFile::TooLarge;
      break;
    }
    text->append(chunk, n);
    // A short read ends the loop, and ferror tells a read error apart from the end of the file.
    if (n < sizeof chunk) {
      if (std::ferror(f->stream)) result = ModelFile::Failed;
      break;
    }
  }
  delete f;
  return result;
}

}  // namespace varn
