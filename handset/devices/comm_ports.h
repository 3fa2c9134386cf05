// The handset's serial ports: "COMn:" in the root of the handset's file
// system is a link to a pseudo-terminal whose other side is the peer (a test,
// or a person's terminal program). `handsetctl serial attach` makes the link.
#pragma once
#include <sys/types.h>

#include <set>
#include <string>

namespace hsdev {

// Links "COMn:" (n a digit; the colon may be left out) to a character device;
// false for a bad port name or a path that is no character device.
bool attachPort(const std::string& port, const std::string& device);
bool detachPort(const std::string& port);
// The devices of the attached ports.
std::set<dev_t> portDevices();

}  // namespace hsdev
