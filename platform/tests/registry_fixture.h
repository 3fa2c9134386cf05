// Test databases: "varn.db" made by the platform library with its own schema, then filled with a fixture's rows.
#pragma once
#include <cstdlib>
#include <string>

#include "varn_registrydb.h"

namespace regfix {

// The host path of the current handset's "varn.db".
inline std::string registryDbPath(const std::string& root) { return root + "/fs/VARN/system/db/varn.db"; }

// Makes the database of the current handset root (any query creates it) and
// runs the SQL of `rowsFile` and then `extraSql` on it with the sqlite3 tool.
inline bool makeRegistryDb(const std::string& root, const std::string& rowsFile, const std::string& extraSql = "") {
  char uri[64], mime[48];
  if (queryAppCollaborationOpen("", uri, mime) == -1) return false;
  std::string cmd = "{ cat '" + rowsFile + "'; cat <<'EOF'\n" + extraSql + "\nEOF\n} | sqlite3 -bail '" +
                    registryDbPath(root) + "'";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace regfix
