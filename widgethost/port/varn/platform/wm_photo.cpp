// The photo store over the handset's file system and the camera's registry settings.
#include "wm_photo.h"

#include <cstring>
#include <string>

#include "hresult.h"
#include "regext.h"
#include "varn_memory.h"
#include "windows.h"
#include "wp_device.h"

namespace {

// Wide characters in a full path, terminator included.
constexpr int kPathChars = 260;
// The folder's ANSI path, trailing backslash included, must fit 127 bytes plus the terminator, or
// that folder's photos are left out.
constexpr int kMaxFolderAnsi = 127;
constexpr int kMaxNameAnsi = 259;
constexpr int kModelSize = 32;

// Folder 1 and folder 2, filled once by wm_photo_init_folders; filled records that this has
// happened, even when both paths stayed empty.
struct Folders {
  std::u16string path[2];
  bool filled = false;
};
Folders g_folders;

// Only the text after the last dot counts, compared without case: "a.JPG" is a photo, "a.jpg.txt"
// and "jpg" are not.
bool isPhoto(const char16_t* name) {
  const char16_t* dot = nullptr;
  for (const char16_t* c = name; *c; ++c)
    if (*c == u'.') dot = c;
  return dot && lstrcmpiW(dot + 1, u"jpg") == 0;
}

// True only for the "." and ".." entries, which the walk must skip or it would loop on itself and
// its parent.
bool isDots(const char16_t* name) { return name[0] == u'.' && (!name[1] || (name[1] == u'.' && !name[2])); }

// The ANSI form of a wide text into out (size bytes with the terminator); false when it does not fit.
bool toAnsi(const char16_t* text, char* out, int size) {
  // The conversion gives 0 when the text does not fit, so a nonzero count within size means a
  // complete, terminated text.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr);
  return n > 0 && n <= size;
}

// Walks a folder tree: calls photo(folderAnsi, fileName) for every photo whose folder and name fit their
// fields; stops and answers false as soon as photo does. A folder that cannot be searched counts as empty.
template <class Photo>
bool walk(const std::u16string& folder, Photo&& photo) {
  std::u16string path = folder;
  // A trailing backslash lets the ids be built as folder plus name.
  if (path.empty() || path.back() != u'\\') path += u'\\';
  // The pattern adds three characters and needs a terminator: a 257-character path gives 260 and
  // is skipped.
  if (path.size() + 3 >= static_cast<size_t>(kPathChars)) return true;  // no room for the pattern
  char folderAnsi[kMaxFolderAnsi + 1];
  bool folderFits = toAnsi(path.c_str(), folderAnsi, sizeof folderAnsi);
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + u"*.*").c_str(), &entry);
  // A folder that cannot be searched returns true, so the walk goes on with its siblings.
  if (find == INVALID_HANDLE_VALUE || !find) return true;
  bool go = true;
  do {
    // In a do-while, continue still runs the condition, so FindNextFileW advances past the dot
    // entries.
    if (isDots(entry.cFileName)) continue;
    // Subfolders are walked even when this folder's path is too long for its ids; a false from
    // below stops this level too.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      go = walk(path + entry.cFileName, photo);
    else if (folderFits && isPhoto(entry.cFileName))
      go = photo(folderAnsi, entry.cFileName);
  } while (go && FindNextFileW(find, &entry));
  FindClose(find);
  return go;
}

// The file name of an id ("%s.jpg") as wide characters; false when it does not fit.
bool fileOf(const char* id, char16_t (&out)[kPathChars]) {
  if (!id) return false;
  char ansi[kPathChars];
  // Ids carry their folder, so the id plus ".jpg" is the whole path of the file.
  int n = std::snprintf(ansi, sizeof ansi, "%s.%s", id, "jpg");
  if (n < 0 || n >= static_cast<int>(sizeof ansi)) return false;
  return MultiByteToWideChar(CP_ACP, 0, ansi, -1, out, kPathChars) > 0;
}

// A display name that stays inside folder 1: no drive, no absolute path, no ".." part.
bool staysInside(const char* name) {
  // An empty name, a leading slash or backslash, and any colon are refused before the parts are
  // checked.
  if (!*name || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':')) return false;
  const char* part = name;
  for (const char* c = name;; ++c) {
    if (*c == '\\' || *c == '/' || !*c) {
      // Only a part of exactly two dots is refused: "a\..\b" fails, while "..x" and "x.." pass.
      if (c - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (!*c) return true;
      part = c + 1;
    }
  }
}

}  // namespace

int wm_photo_uses_camera_registry(void) {
  char model[kModelSize] = {};
  // A model that cannot be read also counts as using the fixed folders.
  if (wp_get_device_property("MODEL", model, sizeof model) != 0) return 0;
  for (const char* fixed : {"ZT", "Z0", "LU"})
    if (std::strcmp(model, fixed) == 0) return 0;
  return 1;
}

void wm_photo_init_folders(void) {
  // Later calls keep the first choice until wm_photo_reset_folders.
  if (g_folders.filled) return;
  if (wm_photo_uses_camera_registry()) {
    const char16_t* names[2] = {u"Internal", u"External"};
    for (int i = 0; i < 2; ++i) {
      char16_t value[kPathChars] = {};
      g_folders.path[i].clear();
      // A missing registry value leaves that path empty, and an empty path is counted and listed
      // as holding no photos.
      if (S_OK == (RegistryGetString(HKEY_LOCAL_MACHINE, u"System\\Pictures\\Camera\\OEM\\PictureLocation",
                                      names[i], value, kPathChars)))
        g_folders.path[i] = value;
    }
  } else {
    g_folders.path[0] = u"\\My Documents\\DCIM";
    g_folders.path[1] = u"\\My Storage\\DCIM";
  }
  g_folders.filled = true;
}

void wm_photo_reset_folders(void) { g_folders = Folders(); }

int wm_photo_count_in(const char16_t* folder) {
  // An unreadable registry folder is empty: it never stands for the root.
  if (!folder || !*folder) return 0;
  int count = 0;
  // Every photo found adds one and the walk never stops early.
  walk(folder, [&](const char*, const char16_t*) { return ++count, true; });
  return count;
}

int wm_photo_count(void) {
  wm_photo_init_folders();
  return wm_photo_count_in(g_folders.path[0].c_str()) + wm_photo_count_in(g_folders.path[1].c_str());
}

int wm_photo_list_in(const char16_t* folder, char** list, int max, int* count) {
  // A list that is already full gets nothing more from this folder.
  if (!folder || !*folder || *count >= max) return 0;
  int result = 0;
  walk(folder, [&](const char* folderAnsi, const char16_t* name) {
    char nameAnsi[kMaxNameAnsi + 1];
    if (!toAnsi(name, nameAnsi, sizeof nameAnsi)) return true;  // too long for its field: skipped
    // The extension is cut at the last dot: "\My Documents\DCIM\100\IMG_01.jpg" gives the id "\My
    // Documents\DCIM\100\IMG_01".
    if (char* dot = std::strrchr(nameAnsi, '.')) *dot = '\0';
    size_t size = std::strlen(folderAnsi) + std::strlen(nameAnsi) + 1;
    auto* id = static_cast<char*>(TMEM_Calloc(1, size));
    // A failed allocation sets -1 and stops the walk; the ids already placed stay in the list for
    // the caller to free.
    if (!id) return result = -1, false;
    std::snprintf(id, size, "%s%s", folderAnsi, nameAnsi);
    list[(*count)++] = id;
    // Returning false once the list is full stops the walk, so no more than max ids are ever
    // written.
    return *count < max;
  });
  return result;
}

char** wm_photo_list(int n) {
  wm_photo_init_folders();
  // The folders are walked once to count and again to list; n larger than the count gets null.
  if (n > wm_photo_count()) return nullptr;
  if (n < 0) n = 0;
  // One slot more than n, zeroed by the allocation, so the list ends with a null even when fewer
  // than n ids are found.
  auto** list = static_cast<char**>(TMEM_Calloc(static_cast<size_t>(n) + 1, sizeof(char*)));
  if (!list) return nullptr;
  int count = 0;
  if (wm_photo_list_in(g_folders.path[0].c_str(), list, n, &count) != 0 ||
      wm_photo_list_in(g_folders.path[1].c_str(), list, n, &count) != 0) {
    // On failure the ids already placed and the list are freed, so the caller gets null and owns
    // nothing.
    for (int i = 0; i < count; ++i) TMEM_Free(list[i]);
    TMEM_Free(list);
    return nullptr;
  }
  return list;
}

int wm_photo_size(const char* id) {
  char16_t file[kPathChars];
  if (!fileOf(id, file)) return -9;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(file, &entry);
  if (find == INVALID_HANDLE_VALUE || !find) return -9;
  FindClose(find);
  // Only the low 32 bits of the size are returned, as an int.
  return static_cast<int>(entry.nFileSizeLow);
}

int wm_photo_read(const char* id, void* buffer, int size) {
  char16_t file[kPathChars];
  if (!fileOf(id, file) || !buffer || size < 0) return -23;
  HANDLE h = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || !h) return -23;
  DWORD read = 0;
  // Reads at most size bytes from the start of the file.
  ReadFile(h, buffer, static_cast<DWORD>(size), &read, nullptr);
  CloseHandle(h);
  return 0;
}

int wm_photo_write(char* idOut, int idSize, const char* displayName, const void* data, int size) {
  if (!idOut || !displayName || !data || size < 0) return -9;
  // Checked before the folders are looked at, so a name leaving folder 1 gives -9 even when folder
  // 1 is empty.
  if (!staysInside(displayName)) return -9;
  wm_photo_init_folders();
  const std::u16string& folder = g_folders.path[0];
  if (folder.empty()) return -1;
  char16_t path[kPathChars] = {};
  size_t used = folder.size();
  // Room is kept for a separator and at least the terminator after the folder.
  if (used + 1 >= static_cast<size_t>(kPathChars)) return -18;
  std::memcpy(path, folder.data(), used * sizeof(char16_t));
  if (path[used - 1] != u'\\') path[used++] = u'\\';
  // The count includes the terminator; a name that does not fit the rest of the path gives 0 and
  // so -18.
  int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, displayName, -1, path + used,
                              kPathChars - static_cast<int>(used));
  if (n <= 0) return -18;
  char ansi[kPathChars];
  // The id is the ANSI path without ".jpg", and it must fit idSize with its terminator.
  if (!toAnsi(path, ansi, sizeof ansi) || std::strlen(ansi) + 1 > static_cast<size_t>(idSize)) return -18;
  // end is the index of the terminator, where ".jpg" begins.
  size_t end = used + static_cast<size_t>(n) - 1;
  // Four characters and a terminator must fit: an end of 255 still fits, since 259 < 260.
  if (end + 4 >= static_cast<size_t>(kPathChars)) return -18;
  // Five characters are copied, so ".jpg" arrives with its terminator.
  std::memcpy(path + end, u".jpg", 5 * sizeof(char16_t));
  // The id is in the output before the file is created, so it is filled even when the call then
  // returns -1.
  std::memcpy(idOut, ansi, std::strlen(ansi) + 1);
  // CREATE_NEW fails when the file exists, so an existing photo is never overwritten; that also
  // returns -1.
  HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || !h) return -1;
  DWORD written = 0;
  bool ok = WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr) && written == static_cast<DWORD>(size);
  CloseHandle(h);
  if (!ok) DeleteFileW(path);  // a partly written photo would be listed as a damaged picture
  return ok ? 0 : -1;
}
