// The handset's registry state values, read through the shell's helpers.
#include "status_state.h"

#include "regext.h"

namespace varn {

namespace {

struct Place {
  const WCHAR* key;
  const WCHAR* value;
};

// The key names are the ones the system has always used, leading separator included.
const Place kPlaces[] = {
    {u"System\\State\\Phone", u"Status"},
    {u"System\\State\\Hardware", u"WiFi"},
    {u"\\System\\State\\Hardware", u"Wifi"},
    {u"\\System\\State\\Phone", u"Radio Ready State"},
};

}  // namespace

bool readStateValue(StateValue which, uint32_t* value) {
  const Place& p = kPlaces[static_cast<int>(which)];
  DWORD data = 0;
  if (RegistryGetDWORD(HKEY_LOCAL_MACHINE, p.key, p.value, &data) != S_OK) return false;
  *value = data;
  return true;
}

uint32_t stateValueOrZero(StateValue which) {
  uint32_t v = 0;
  return readStateValue(which, &v) ? v : 0;
}

}  // namespace varn
