// Ring tones. Files named by the caller are virtual paths, resolved and kept
// inside their areas; a copy keeps only the file's own name, so it always
// lands in the tones' folder. Paths handed out are virtual paths too.
#include "status_ringtones.h"

#include <cstring>
#include <vector>

#include "soundfile.h"
#include "status_model_file.h"
#include "status_text.h"
#include "text_convert.h"
#include "varn_types.h"
#include "virtual_path.h"
#include "windows.h"

namespace varn {

namespace {

// Lists, copies, deletes and selects ring tones in the handset's tone folders. The lookups by
// index and the copies use the folder set chosen by model, while counts and the current tone's
// category always use the default set. findBell turns a category and index into a folder and file
// name taken from a directory listing. copyIntoTones resolves a virtual path and copies the file
// under its own name. The line-1 functions read or write the sound through the sound API and hand
// paths back as virtual paths.
struct Folders {
  const WCHAR* category0;
  const WCHAR* category1;
  const WCHAR* pattern;
  const WCHAR* copies;
};

const Folders kDefaultFolders = {u"\\Windows\\Rings\\", u"\\Koli Store\\KOLI\\Peltrix\\", u"*.pkg",
                                 u"\\Windows\\Rings\\"};
const Folders kLgFolders = {u"\\Windows\\", u"\\My Documents\\내 벨 소리\\", u"*.mp3", u"\\My Documents\\내 벨 소리\\"};

// The name and path searches and the copies follow the model; the count never does.
const Folders& modelFolders() { return deviceModel() == "LG-SU210" ? kLgFolders : kDefaultFolders; }

// Names of the non-directory entries matching the pattern, in the order the search returns them.
// The list is empty when the folder cannot be searched.
std::vector<std::u16string> filesIn(const WCHAR* folder, const WCHAR* pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((std::u16string(folder) + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// A handset path as the virtual path that names it.
std::string virtualPathOf(const std::u16string& native) {
  // For example, \Windows\Rings\a.pkg becomes /abspath/Windows/Rings/a.pkg. Leading separators are
  // dropped before the prefix is added.
  std::string path = narrowText(native.c_str());
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t skip = path.find_first_not_of('/');
  return "/abspath/" + (skip == std::string::npos ? std::string() : path.substr(skip));
}

// The (index + 1)-th tone of a category: folder and name; false when there are fewer.
bool findBell(int32_t category, int32_t index, bool fallBack, std::u16string* folder, std::u16string* name) {
  const Folders& f = modelFolders();
  *folder = category == 0 ? f.category0 : f.category1;
  std::vector<std::u16string> files = filesIn(folder->c_str(), f.pattern);
  // With fallBack, an empty category folder is replaced by the category-1 folder, and the index
  // then counts the tones there.
  if (files.empty() && fallBack) {
    *folder = f.category1;
    files = filesIn(folder->c_str(), f.pattern);
  }
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return false;
  *name = files[static_cast<size_t>(index)];
  return true;
}

// Copies a file named by a virtual path into the copy folder; the copy's path.
bool copyIntoTones(const char* source, std::u16string* copy, bool* copied) {
  char native[kNativePathSize];
  // Fails when the virtual path does not resolve to a handset path.
  if (!source || !resolveVirtualPath(source, native)) return false;
  WideText from = wideFromNarrow(native);
  if (!from) return false;
  std::u16string path = from.get();
  size_t slash = path.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // The copy keeps only the last path component. Empty, "." and ".." names are refused, so the
  // copy can never name the folder itself or its parent.
  if (name.empty() || name == u"." || name == u"..") return false;
  *copy = std::u16string(modelFolders().copies) + name;
  *copied = CopyFileW(path.c_str(), copy->c_str(), TRUE) != FALSE;
  return true;
}

bool lineOneSound(SNDFILEINFO* info) { return SUCCEEDED(SndGetSound(SND_EVENT_RINGTONELINE1, info)); }

}  // namespace

int bellCount(int32_t category) {
  // Counts use the default folders whatever the model.
  int user = static_cast<int>(filesIn(kDefaultFolders.category1, kDefaultFolders.pattern).size());
  if (category == 1) return user;
  // For example, 7 files in the default folder and 2 in the person's folder give 5 for category 0.
  // More of the person's files than default ones give 0.
  int all = static_cast<int>(filesIn(kDefaultFolders.category0, kDefaultFolders.pattern).size());
  // The default folder also holds the copies of the person's tones.
  return all > user ? all - user : 0;
}

int bellName(int32_t category, int32_t index, std::string* name) {
  std::u16string folder, file;
  if (!findBell(category, index, false, &folder, &file)) return VARN_FAILURE;
  *name = narrowText(file.c_str());
  return VARN_SUCCESS;
}

int bellPath(int32_t category, int32_t index, std::string* path) {
  std::u16string folder, file;
  if (!findBell(category, index, true, &folder, &file)) return VARN_FAILURE;
  *path = virtualPathOf(folder + file);
  return VARN_SUCCESS;
}

int addBell(const char* source) {
  std::u16string copy;
  bool copied = false;
  if (!copyIntoTones(source, &copy, &copied)) return VARN_FAILURE;
  // A failed copy still succeeds when a file of that name is already in the tones' folder.
  return copied || GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES ? VARN_SUCCESS : VARN_FAILURE;
}

int removeBell(int32_t category, int32_t index) {
  std::u16string folder, file;
  // Uses the fallback lookup, like bellPath, so an index here meets the same folder that bellPath
  // reports for it.
  if (!findBell(category, index, true, &folder, &file)) return VARN_FAILURE;
  return DeleteFileW((folder + file).c_str()) ? VARN_SUCCESS : VARN_FAILURE;
}

int setCurrentBell(const char* source, const char* displayName) {
  std::u16string copy;
  bool copied = false;
  // The sound is set to the copy's path whether the copy was made now or already existed.
  if (!copyIntoTones(source, &copy, &copied)) return VARN_FAILURE;
  SNDFILEINFO info{};
  info.sstType = SND_SOUNDTYPE_FILE;
  // Both texts are cut to MAX_PATH - 1 characters, and the zeroed struct supplies the terminator.
  // A null display name is stored as an empty one.
  copy.copy(info.szPathName, MAX_PATH - 1);
  WideText name = wideFromNarrow(displayName ? displayName : "");
  if (name) std::u16string(name.get()).copy(info.szDisplayName, MAX_PATH - 1);
  return SUCCEEDED(SndSetSound(SND_EVENT_RINGTONELINE1, &info, TRUE)) ? VARN_SUCCESS : VARN_FAILURE;
}

int currentBellName(std::string* name) {
  SNDFILEINFO info{};
  if (!lineOneSound(&info)) return VARN_FAILURE;
  *name = narrowText(info.szDisplayName);
  return VARN_SUCCESS;
}

int currentBellPath(std::string* path) {
  SNDFILEINFO info{};
  if (!lineOneSound(&info)) return VARN_FAILURE;
  *path = info.szPathName[0] ? virtualPathOf(info.szPathName) : std::string();
  return VARN_SUCCESS;
}

int currentBellCategory(int32_t* category) {
  SNDFILEINFO info{};
  if (!lineOneSound(&info)) return VARN_FAILURE;
  std::u16string path = info.szPathName;
  // The category test always uses the default folder set, not the model's.
  std::u16string folder = kDefaultFolders.category0;
  bool inside = path.size() >= folder.size();
  // Compares the prefix ignoring ASCII case. \WINDOWS\Rings\x.pkg counts as inside and gives 0; a
  // shorter or different path gives 1.
  for (size_t i = 0; inside && i < folder.size(); ++i) {
    char16_t a = path[i], b = folder[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    inside = a == b;
  }
  *category = inside ? 0 : 1;
  return VARN_SUCCESS;
}

}  // namespace varn
