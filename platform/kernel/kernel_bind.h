// Kernel start-up and shut-down sequences of a platform program.
#pragma once

namespace varn {

// The start-up of a program connected to the application manager (the
// instance is kept already): 1, or -1 on failure.
int kernelStartWithManager(const char* appId);
// The start-up without the manager: the platform class registration's result,
// or 1 when the timer window cannot be made.
int kernelStartAlone();
int kernelFinalize();
void kernelExit();

}  // namespace varn
