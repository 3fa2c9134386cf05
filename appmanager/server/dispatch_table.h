// The manager's dispatch: request names and handlers by category and code, and the module tables.
#pragma once
#include "server_types.h"

namespace ambroker {

// Clears every handler and the module tables (names stay).
void dispatchReset();
// Binds a handler to a request of the static table; false outside the table.
bool dispatchSetHandler(int category, int code, RequestHandler handler);

// A family's handlers, bound together.
struct HandlerEntry {
  int category, code;
  RequestHandler handler;
};
template <int N>
void dispatchSetHandlers(const HandlerEntry (&entries)[N]) {
  for (const HandlerEntry& e : entries) dispatchSetHandler(e.category, e.code, e.handler);
}
// The request's name, or null outside the table.
const char* dispatchName(int category, int code);
// Hands a request packet to its module or handler; false when it was dropped.
bool dispatchPacket(Connection* conn, const uint8_t* packet);

// Modules: category -> module name -> module interface.
int moduleRegisterCategory(int category, const char* moduleName);
bool moduleAdd(const ModuleInterface* module);
const ModuleInterface* moduleForCategory(int category);
// Calls every module's fini and forgets them.
void moduleFiniAll();

}  // namespace ambroker
