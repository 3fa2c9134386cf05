// The registry's storage: one file in the handset root, cached per process,
// re-read when another process changed it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hs {

struct RegValue {
  std::u16string name;
  uint32_t type = 0;
  std::string data;  // raw bytes as stored by the writer
};

struct RegKey {
  std::u16string path;  // as first created, "HKLM\Software\..."
  std::vector<RegValue> values;
};

// "HKLM" and the like for the predefined root keys; null for any other key.
const char16_t* regRootName(const void* key);
// A key's path below a root: leading and doubled separators dropped. False
// when a component is longer than a key name may be.
bool regJoin(const std::u16string& base, const char16_t* sub, std::u16string& out);

// Paths are compared without regard to case.
std::u16string regLower(const std::u16string& s);
uint64_t regHash(const std::u16string& keyPath, const std::u16string& valueName);

// Runs `fn` on the registry (read-only or for writing, under the handset's
// registry lock). A writer returns true when it changed something; the change
// is saved, then `saved` runs, still under the lock, so that the watchers
// learn of changes in the order they were made. Failed: the registry could
// not be locked or saved and stays as it was.
enum class RegWriteResult { Unchanged, Changed, Failed };
void regRead(const std::function<void(const std::vector<RegKey>&)>& fn);
RegWriteResult regWrite(const std::function<bool(std::vector<RegKey>&)>& fn,
                        const std::function<void()>& saved = nullptr);

// Tells every watcher to look at all its values when the registry file
// changed with nobody told (its writer died between saving and telling).
void regCheckFile();

// Records a changed value for the watchers.
void regNoteChange(const std::u16string& keyPath, const RegValue* value, const std::u16string& name);

}  // namespace hs
