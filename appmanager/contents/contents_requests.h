// Requests about applications and their state (category 14) and the contents queries (category 15).
#pragma once

namespace ambroker {

// Installs the handlers of category 14 (but the shared-memory request) and the
// contents queries of category 15.
void contentsInstallHandlers();

}  // namespace ambroker
