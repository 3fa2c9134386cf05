// The push module's entry for raw pushes: copy data at the manager's window and the manager's command line.
#pragma once
#include <cstdint>

namespace ambroker {

// Takes a raw push (four PID characters, then the body). Called on the window thread.
void pushRawIntake(const uint8_t* data, int length);

}  // namespace ambroker
