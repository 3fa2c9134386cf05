// The kernel's watch on the handset's state: phone status, Wi-Fi and screen rotation.
#pragma once

namespace varn {

// Each subscribes to its registry value; the change posts events to the event
// window. A subscription that cannot be set up is not reported.
void subscribePhoneStatus();
// Reads the Wi-Fi state first, then watches it.
void subscribeWifi();
void subscribeRotation();
// Closes all three (one never opened is closed as null).
void closeSubscriptions();

}  // namespace varn
