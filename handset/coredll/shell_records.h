// What the handset showed and opened for the programs, noted below the root for handsetctl and the tests.
#pragma once
#include <string>

namespace hs {

// Appends one line to ROOT/shell/<file> ("shown" or "opened"); the line is written in one piece.
void noteShellRecord(const char* file, const std::string& line);

}  // namespace hs
