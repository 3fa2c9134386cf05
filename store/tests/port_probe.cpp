// A program that answers the layer's questions that depend on where the
// program itself is installed. It writes "upgrader %d" (whether the self-upgrade
// program stands beside its folder) to "probe.log" in its folder.
#include <cstdio>

#include "qvlstd.h"
#include "varn_fs.h"

int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  TfsFileHandle* log = TFS_Fopen("probe.log", "a");
  if (!log) return 2;
  char line[32];
  int n = std::snprintf(line, sizeof line, "upgrader %d\n", QVLStd_hasUpgrader());
  TFS_Fwrite(line, 1, static_cast<size_t>(n), log);
  TFS_Fclose(log);
  return 0;
}
