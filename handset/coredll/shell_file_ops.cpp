// The shell's file operation "delete": whole folder trees go at once, as a setup program asks for them.
#include <filesystem>
#include <string>

#include "ce_fileop.h"
#include "internal.h"
#include "shell_records.h"

// Walks pFrom as a run of strings, each ended by a zero and the run ended by an empty one. Every
// name is noted and removed with all it holds. A failure does not stop the walk: the code of the
// last failing name is set and returned, and 0 is returned only when every name went.
extern "C" int SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op || op->wFunc != FO_DELETE || !op->pFrom) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  std::string root = hs::fsRoot();
  int result = 0;
  for (const char16_t* name = op->pFrom; *name; name += hs::u16len(name) + 1) {
    std::string shown = hs::utf16ToUtf8(name);
    hs::noteShellRecord("deleted", shown);
    std::string host;
    // A name that maps onto the root itself is refused, so the handset's whole tree is never
    // removed.
    if (root.empty() || !hs::hostPathW(name, host) || host == root) {
      result = ERROR_ACCESS_DENIED;
      continue;
    }
    std::error_code ec;
    // The link's own status: a dangling link still counts as present and is itself removed.
    std::filesystem::file_status st = std::filesystem::symlink_status(host, ec);
    if (!std::filesystem::exists(st)) {
      result = ERROR_FILE_NOT_FOUND;
      continue;
    }
    std::filesystem::remove_all(host, ec);
    if (ec) result = ERROR_ACCESS_DENIED;
  }
  if (result) hs::setError(static_cast<DWORD>(result));
  return result;
}
