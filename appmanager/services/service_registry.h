// Service applications: registered, started, paused, resumed and stopped for their clients.
#pragma once
#include <cstdint>

namespace ambroker {

// Service states as stored; a service may also set a value of its own.
constexpr int32_t kServiceStopped = 0;
constexpr int32_t kServiceRunning = 1;
constexpr int32_t kServicePaused = 2;

// The notice codes of service control.
constexpr int32_t kControlStop = 0x20001;
constexpr int32_t kControlPause = 0x20004;

// Forgets every service.
void servicesReset();
// Registers the passive services and registers and starts the active ones that
// the contents manager lists; 1, or -1 when their names never fit the buffer.
int servicesLoad();
// Installs the service requests of category 15.
void servicesInstallHandlers();

// The stored state and process id of a service; false when it is not listed.
bool serviceState(const char* appId, int32_t* state, int32_t* pid);

}  // namespace ambroker
