// Data-proxy routing: instances that pair a requester with the provider of a named data proxy, and the cursor requests.
#pragma once

namespace ambroker {

// Starts with no instance; free forgets every instance.
void dataProxyInit();
void dataProxyFree();

// Installs the handlers of category 13 and forgets the channels of closed connections.
void dataProxyInstallHandlers();

// How many instances are kept (for tests).
int dataProxyInstanceCount();

}  // namespace ambroker
