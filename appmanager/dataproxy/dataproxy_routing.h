// Data-proxy routing: instances that pair a requester with the provider of a named data proxy, and the cursor requests.
#pragma once

namespace ambroker {

// Instances one process may ask for; one more is refused (-1).
constexpr int kInstancesPerProcess = 128;

// Starts with no instance; free forgets every instance.
void dataProxyInit();
void dataProxyFree();

// Installs the handlers of category 13; forgets the channels of closed
// connections and the instances of processes that ended.
void dataProxyInstallHandlers();

// How many instances are kept (for tests).
int dataProxyInstanceCount();

}  // namespace ambroker
