// The response handlers of the download's request kinds.
#pragma once

// Fills the HTTP client's kind handlers with the descriptor, install
// descriptor, media object, icon and status report ones.
void DLhandlers_Install();
