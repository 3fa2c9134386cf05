// The shell's services: message boxes, ShellExecuteEx, the memory status and the input method's modes.
// Message boxes have nobody to answer them: they are noted and answered as the profile says. URLs have no
// browser: they are noted. Programs are started as CreateProcess starts them; a CAB file is opened with the
// CAB installer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "handset.h"
#include "internal.h"
#include "shell_records.h"
#include "windows.h"

namespace hs {

void noteShellRecord(const char* file, const std::string& line) {
  const char* root = HsRoot();
  if (!root) return;
  std::string dir = std::string(root) + "/shell";
  mkdir(dir.c_str(), 0755);
  // Opened for appending and written in one call, so records from several processes do not
  // interleave.
  int fd = open((dir + "/" + file).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = line;
  // Line breaks inside the text become spaces, so each record stays exactly one line.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  text += '\n';
  ssize_t n = write(fd, text.data(), text.size());
  (void)n;
  close(fd);
}

}  // namespace hs

namespace {

std::string u8(LPCWSTR s) { return s ? hs::utf16ToUtf8(s) : std::string(); }

bool isUrl(const std::string& file) {
  size_t colon = file.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!std::isalpha(static_cast<unsigned char>(file[i]))) return false;
  return true;
}

// A CAB file: the shell hands it to the CAB installer.
bool isCab(const std::string& file) {
  // The suffix is compared without regard to case: "SETUP.CAB" matches.
  if (file.size() < 4) return false;
  std::string tail = file.substr(file.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".cab";
}

// Conversion and sentence modes per window of this process.
std::mutex g_immLock;
// Keyed by window, since ImmGetContext hands the window back as the context.
std::map<HWND, std::pair<DWORD, DWORD>>& immModes() {
  static auto* m = new std::map<HWND, std::pair<DWORD, DWORD>>();
  return *m;
}

// An empty value, text after the digits or a leading minus gives the fallback. Counts beyond 32
// bits are clamped: "5000000000" gives 4294967295.
DWORD profileBytes(const char* key, uint64_t fallback) {
  std::string v = hs::profile(key);
  if (v.empty()) return static_cast<DWORD>(fallback);
  char* end = nullptr;
  unsigned long long n = std::strtoull(v.c_str(), &end, 10);
  if (!end || *end || v[0] == '-') return static_cast<DWORD>(fallback);
  return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(n);
}

}  // namespace

extern "C" {

// The type flags are only noted. The answer comes from the profile: "cancel", "yes" or "no", and
// anything else or unset gives IDOK.
int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  hs::noteShellRecord("shown", "MessageBox " + std::to_string(type) + " " + u8(caption) + ": " + u8(text));
  std::string answer = hs::profile("messagebox.answer");
  if (answer == "cancel") return IDCANCEL;
  if (answer == "yes") return IDYES;
  if (answer == "no") return IDNO;
  return IDOK;
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile || !*info->lpFile) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string file = u8(info->lpFile), params = u8(info->lpParameters);
  hs::noteShellRecord("opened", params.empty() ? file : file + " " + params);
  // Cleared first so every early return leaves it null.
  info->hProcess = nullptr;
  // A URL has no browser to go to: noting it is all that happens, and the call succeeds.
  if (isUrl(file)) return TRUE;
  PROCESS_INFORMATION pi{};
  BOOL started;
  if (isCab(file)) {
    // The installer's own options (the parameters) first, then the CAB as one quoted word.
    std::string host;
    struct stat st;
    // The CAB must be a regular file below the root before the installer is started.
    if (!hs::hostPathW(info->lpFile, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      hs::setError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    // For example, "/silent" and \My Documents\a.cab give: /silent "\My Documents\a.cab".
    std::u16string line = info->lpParameters && *info->lpParameters ? std::u16string(info->lpParameters) + u" " : u"";
    line += u"\"" + std::u16string(info->lpFile) + u"\"";
    started = CreateProcessW(u"\\Windows\\wceload.exe", line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             nullptr, &pi);
  } else {
    started = CreateProcessW(info->lpFile, info->lpParameters ? info->lpParameters : u"", nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, nullptr, &pi);
  }
  if (!started) return FALSE;
  // The thread handle is never handed back; the process handle is kept only under
  // SEE_MASK_NOCLOSEPROCESS.
  if (pi.hThread) CloseHandle(pi.hThread);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
    info->hProcess = pi.hProcess;
  else if (pi.hProcess)
    CloseHandle(pi.hProcess);
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  // The defaults are 128 MiB total and 64 MiB available.
  DWORD total = profileBytes("memory.total", 128ull << 20);
  DWORD avail = profileBytes("memory.available", 64ull << 20);
  // Raising the total keeps the load within 0 to 100.
  if (avail > total) total = avail;
  *status = MEMORYSTATUS{};
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwTotalPhys = total;
  status->dwAvailPhys = avail;
  // The product is taken in 64 bits so avail*100 cannot overflow. For example, 64 of 128 MiB gives
  // 100-50=50, and 1 of 3 gives 100-33=67.
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - static_cast<uint64_t>(avail) * 100 / total) : 0;
  // Virtual memory is a fixed 32 MiB whatever the profile says.
  status->dwTotalVirtual = status->dwAvailVirtual = 32u << 20;
}

// The window handle serves as the context; anything that is not a window gets null.
HIMC ImmGetContext(HWND hwnd) { return IsWindow(hwnd) ? hwnd : nullptr; }

BOOL ImmReleaseContext(HWND, HIMC context) { return context != nullptr; }

// Modes that were never set read as 0, and any non-null context succeeds.
BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence) {
  if (!context) return FALSE;
  std::lock_guard<std::mutex> g(g_immLock);
  auto it = immModes().find(context);
  if (conversion) *conversion = it == immModes().end() ? 0 : it->second.first;
  if (sentence) *sentence = it == immModes().end() ? 0 : it->second.second;
  return TRUE;
}

BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence) {
  // Only a live window may store modes.
  if (!context || !IsWindow(context)) return FALSE;
  std::lock_guard<std::mutex> g(g_immLock);
  immModes()[context] = {conversion, sentence};
  return TRUE;
}

}  // extern "C"
