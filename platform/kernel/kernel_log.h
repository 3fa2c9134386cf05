// Error lines of the platform library on standard output.
#pragma once

namespace varn {

// Writes "[ERROR] [file:function:line] message".
void errorLine(const char* file, const char* function, int line, const char* message);

}  // namespace varn

#define VARN_ERROR_LINE(message) ::varn::errorLine(__FILE__, __func__, __LINE__, message)
