// The manager's dispatch: request names and handlers by category and code, and the module tables.
#include "dispatch_table.h"

#include <map>
#include <string>

namespace ambroker {
namespace {

// One request of the static tables: the handler bound at start-up (null until then, and again
// after dispatchReset) and the request's fixed name, which dispatchName returns.
struct Entry {
  RequestHandler handler;
  char name[64];
};

// Category 10; an entry's position in its array is its request code, so inserting or reordering
// entries changes which code reaches which handler and name.
Entry g_process[] = {{nullptr, "TAPPMGR_Connect"},       {nullptr, "TAPPMGR_Disconnect"},
                     {nullptr, "TAPPMGR_SetDefaultCB"},  {nullptr, "TAPPMGR_IsRunning"},
                     {nullptr, "TAPPMGR_FindProcess"},   {nullptr, "TAPPMGR_CountProcess"},
                     {nullptr, "TAPPMGR_GetProcessList"}, {nullptr, "TAPPMGR_SetWinHandle"},
                     {nullptr, "TAPPMGR_GetAppNameWithProcessID"}, {nullptr, "TAPPMGR_GetVarnHome"}};
// Category 11, with codes 0 to 3.
Entry g_message[] = {{nullptr, "TAPPMGR_GetMessage"}, {nullptr, "TAPPMGR_SendMessage"},
                     {nullptr, "TWIN_Create"},        {nullptr, "TWIN_Destroy"}};
// Category 12.
Entry g_collaboration[] = {{nullptr, "TAPPMGR_RequestCollaboration"},   {nullptr, "TAPPMGR_ReceiveCollaboration"},
                           {nullptr, "TAPPMGR_CompleteCollaboration"},  {nullptr, "TAPPMGR_SearchURI"},
                           {nullptr, "TAPPMGR_SearchMIME"},             {nullptr, "TAPPMGR_RequestCancel"},
                           {nullptr, "TAPPMGR_RequestCollaborationDL"}, {nullptr, "TAPPMGR_CompleteCollaborationDLL"}};
// Category 13.
Entry g_dataProxy[] = {{nullptr, "TAPPMGR_SDPSelect"},
                       {nullptr, "TAPPMGR_SDPSelectResult"},
                       {nullptr, "TAPPMGR_SDPCursorCount"},
                       {nullptr, "TAPPMGR_SDPCursorGoto"},
                       {nullptr, "TAPPMGR_SDPCursorNext"},
                       {nullptr, "TAPPMGR_SDPCursorPrev"},
                       {nullptr, "TAPPMGR_SDPCursorTell"},
                       {nullptr, "TAPPMGR_SDPCursorGetColumnName"},
                       {nullptr, "TAPPMGR_SDPCursorGetColumnDatatype"},
                       {nullptr, "TAPPMGR_SDPCursorGetIntvalue"},
                       {nullptr, "TAPPMGR_SDPCursorGetFloatvalue"},
                       {nullptr, "TAPPMGR_SDPCursorGetCharvalue"},
                       {nullptr, "TAPPMGR_SDPCursorCreate"},
                       {nullptr, "TAPPMGR_SDPCursorClose"},
                       {nullptr, "TAPPMGR_SDPSendCursor"},
                       {nullptr, "TAPPMGR_SDPGetInstance"},
                       {nullptr, "TAPPMGR_SDPGetInstanceProvider"},
                       {nullptr, "TAPPMGR_SDPGetInstanceProviderResult"},
                       {nullptr, "TAPPMGR_SDPRegisterDataProxy"},
                       {nullptr, "TAPPMGR_SDPRegisterDataProxyResult"},
                       {nullptr, "TAPPMGR_SDPDeregisterDataProxy"},
                       {nullptr, "TAPPMGR_SDPCursorPutIntResult"},
                       {nullptr, "TAPPMGR_SDPPutFloatResult"},
                       {nullptr, "TAPPMGR_SDPPutCharResult"},
                       {nullptr, "TAPPMGR_SDPAddColumn"},
                       {nullptr, "TAPPMGR_SDPCursorGetColumnCount"},
                       {nullptr, "TAPPMGR_SDPCursorAddRow"},
                       {nullptr, "TAPPMGR_SDPCloseInstance"},
                       {nullptr, "TAPPMGR_SDPUpdate"},
                       {nullptr, "TAPPMGR_SDPUpdateResult"},
                       {nullptr, "TAPPMGR_SDPInsert"},
                       {nullptr, "TAPPMGR_SDPInsertResult"},
                       {nullptr, "TAPPMGR_SDPDelete"},
                       {nullptr, "TAPPMGR_SDPDeleteResult"}};
// Category 14.
Entry g_state[] = {{nullptr, "TAPPMGR_GetAppID"},        {nullptr, "TAPPMGR_SetAppState"},
                   {nullptr, "TAPPMGR_SetSystemStatus"}, {nullptr, "TAPPMGR_GetSystemStatus"},
                   {nullptr, "TAPPMGR_SetSystemStatusListener"}, {nullptr, "TAPPMGR_GetMemory"}};
// Category 15, the last category the static tables serve.
Entry g_contents[] = {{nullptr, "TAPPMGR_GetContentsList"},   {nullptr, "TAPPMGR_GetContentsInfo"},
                      {nullptr, "TAPPMGR_GetCollaborationInfo"}, {nullptr, "TAPPMGR_GetSDPInfo"},
                      {nullptr, "TAPPMGR_GetNotiInfo"},       {nullptr, "TAPPMGR_ServiceRegister"},
                      {nullptr, "TAPPMGR_ServiceUnregister"}, {nullptr, "TAPPMGR_ServiceStart"},
                      {nullptr, "TAPPMGR_ServiceStop"},       {nullptr, "TAPPMGR_ServicePause"},
                      {nullptr, "TAPPMGR_ServiceResume"},     {nullptr, "TAPPMGR_GetServiceState"},
                      {nullptr, "TAPPMGR_GetServices"},       {nullptr, "TAPPMGR_ServiceStateChange"},
                      {nullptr, "TAPPMGR_GetInterfaceList"},  {nullptr, "TAPPMGR_SearchInterface"},
                      {nullptr, "TAPPMGR_LoadImageInfo"}};

// One category's array with its length, so entryOf can bound a code without knowing which array it
// is.
struct Table {
  Entry* entries;
  int count;
};

// N is deduced from the array itself, so a table's count always matches its entries when one is
// added or removed.
template <int N>
constexpr Table table(Entry (&e)[N]) {
  return Table{e, N};
}

// Categories 10 to 15; category 16 is served by a module.
const Table g_tables[] = {table(g_process), table(g_message), table(g_collaboration),
                          table(g_dataProxy), table(g_state), table(g_contents)};
// g_tables is indexed by category minus kFirstCategory; a seventh table also needs kLastCategory
// raised, or its category is never looked up.
constexpr int kFirstCategory = 10;
constexpr int kLastCategory = 15;

// For example, category 11 code 3 gives g_message[3] ("TWIN_Destroy"); category 11 code 4, a
// negative code, or category 16 give null.
Entry* entryOf(int category, int code) {
  if (category < kFirstCategory || category > kLastCategory) return nullptr;
  const Table& t = g_tables[category - kFirstCategory];
  return code >= 0 && code < t.count ? &t.entries[code] : nullptr;
}

// Two-step lookup: category to module name here, name to interface in g_modules, so a category can
// be claimed before its module is added.
std::map<int, std::string> g_categoryModules;
std::map<std::string, const ModuleInterface*> g_modules;

}  // namespace

// Afterwards every static request is dropped by dispatchPacket until its handler is bound again.
void dispatchReset() {
  for (const Table& t : g_tables)
    for (int i = 0; i < t.count; ++i) t.entries[i].handler = nullptr;
  g_categoryModules.clear();
  g_modules.clear();
}

// A null handler unbinds the request, so it is dropped again.
bool dispatchSetHandler(int category, int code, RequestHandler handler) {
  Entry* e = entryOf(category, code);
  if (!e) return false;
  e->handler = handler;
  return true;
}

// The pointer is into the static tables and stays valid after dispatchReset.
const char* dispatchName(int category, int code) {
  Entry* e = entryOf(category, code);
  return e ? e->name : nullptr;
}

// A category claimed by a module never reaches the static table, even within 10 to 15; if its
// module is not added or has no dispatch, the packet is dropped rather than falling back.
bool dispatchPacket(Connection* conn, const uint8_t* packet) {
  appmgr::PacketHeader h;
  __builtin_memcpy(&h, packet, sizeof h);
  auto name = g_categoryModules.find(h.category);
  if (name != g_categoryModules.end()) {
    auto m = g_modules.find(name->second);
    if (m == g_modules.end() || !m->second->dispatch) return false;
    m->second->dispatch(conn, h.category, h.code, packet);
    return true;
  }
  Entry* e = entryOf(h.category, h.code);
  if (!e || !e->handler) return false;
  e->handler(conn, packet);
  return true;
}

// Only the lower bound is checked; the first claim of a category wins, and a repeated claim also
// returns 1 without changing the owner.
int moduleRegisterCategory(int category, const char* moduleName) {
  if (category < kFirstCategory || !moduleName) return -1;
  if (g_categoryModules.count(category)) return 1;
  g_categoryModules[category] = moduleName;
  return 1;
}

// A module of the same name replaces the earlier one; only the pointer is kept, so the interface
// must outlive its registration.
bool moduleAdd(const ModuleInterface* module) {
  if (!module || !module->name) return false;
  g_modules[module->name] = module;
  return true;
}

// Null both when the category is unclaimed and when its module's name has no added interface.
const ModuleInterface* moduleForCategory(int category) {
  auto name = g_categoryModules.find(category);
  if (name == g_categoryModules.end()) return nullptr;
  auto m = g_modules.find(name->second);
  return m == g_modules.end() ? nullptr : m->second;
}

// Fini runs in the map's name order; with both maps cleared, categories 10 to 15 go back to the
// static tables.
void moduleFiniAll() {
  for (auto& m : g_modules)
    if (m.second->fini) m.second->fini();
  g_modules.clear();
  g_categoryModules.clear();
}

}  // namespace ambroker
