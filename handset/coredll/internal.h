// Helpers shared by the handset's core services.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ce_types.h"
#include "ce_winuser.h"

namespace hs {

// Text: the handset's narrow text is code page 949; host names are UTF-8.
std::string utf16ToUtf8(const char16_t* s, size_t n = std::string::npos);
std::u16string utf8ToUtf16(const std::string& s);
std::string narrowToUtf8(const char* s);  // active code page to UTF-8
size_t u16len(const char16_t* s);
bool u16equalNoCase(const char16_t* a, const char16_t* b);
void u16copy(char16_t* dst, size_t capacity, const char16_t* src);

// Paths: handset path (UTF-8, either separator) to host path.
bool hostPath(const std::string& handsetPath, std::string& out);
// The entry of the host folder `dir` that is `name` without regard to ASCII case (the exact name first); `name`
// itself when none is.
std::string matchComponent(const std::string& dir, const std::string& name);
// A file about to be made in its host folder, and made: the folder's stamp before, then the file entered into the
// folder's name index when that index was current before (see matchComponent).
struct stat folderStamp(const std::string& hostFile);
void noteAdded(const std::string& hostFile, const struct stat& before);
// How many times a folder was listed to match a name (for tests).
size_t folderListings();
bool hostPathW(const char16_t* handsetPath, std::string& out);
std::string fsRoot();
std::string currentFolder();  // the handset's current folder, '/' separators

// A root's programs and libraries are links to the installation image's files, shared with the image and every
// other root. Before a file is opened by the handset's file calls, written or given new attributes, a shared one
// is replaced (by rename) with a copy of its own, so that no write, lock or attribute reaches another name of it.
// False when the copy could not be made.
bool ownFile(const std::string& host);

void setError(DWORD code);

// The running processes of this handset: those in its process table and those started in its root that have
// not joined the table yet. `path` is the program's handset path (its host file name when it lies outside).
struct HandsetProcess {
  int pid;
  std::string path;
};
std::vector<HandsetProcess> handsetProcesses();
bool isHandsetProcess(int pid);

// A value of the profile, with its default.
std::string profile(const char* key);
int profileInt(const char* key, int fallback);

// The input method manager takes a composition message as it is dispatched (imm_composition.cpp), and forgets
// a window's composition with the window.
void takeCompositionMessage(const MSG* m);
void forgetComposition(HWND hwnd);

// A filter DispatchMessageW asks first; true: the message is taken (the menu bar's soft keys).
void setKeyFilter(bool (*filter)(const MSG*));

}  // namespace hs
