// What the handset showed and opened for the programs, noted below the root for handsetctl and the tests.
#pragma once
#include <string>

namespace hs {

// Adds a line to the handset root's record of message boxes shown or addresses opened (shell/shown, shell/opened), written whole so readers never see half a line.
void noteShellRecord(const char* file, const std::string& line);

}  // namespace hs
