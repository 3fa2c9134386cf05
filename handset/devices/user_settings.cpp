// The handset password and the user-interface language, from the profile
// ("password", "language", "languages").
#include <string>

#include "handset.h"
#include "internal.h"
#include "usersettings.h"

extern "C" {

BOOL CheckPassword(LPWSTR password) {
  if (!password) return FALSE;
  // This is an exact, case-sensitive comparison of the UTF-8 form with the stored text.
  return hs::utf16ToUtf8(password) == hs::profile("password");
}

LANGID GetUserDefaultUILanguage(void) { return static_cast<LANGID>(hs::profileInt("language", 1042)); }

BOOL SetUserDefaultUILanguage(LANGID language) {
  std::string all = hs::profile("languages");
  // This is the accepted list when the profile has none.
  if (all.empty()) all = "1042,1033";
  std::string wanted = std::to_string(language);
  size_t start = 0;
  // Using <= lets the item after the last comma be checked. For "1042,1033": start 0 gives "1042",
  // start 5 gives "1033", and start 10 ends the loop.
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    if (all.substr(start, comma - start) == wanted) return HsProfileSet("language", wanted.c_str()) == 0;
    start = comma + 1;
  }
  return FALSE;
}

}  // extern "C"
