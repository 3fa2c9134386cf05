// The person's settings kept by the system: the handset password and the
// user-interface language.
#pragma once
#include "ce_types.h"

typedef WORD LANGID;

extern "C" {
// TRUE when the text is the handset's password (profile "password", empty when unset).
BOOL CheckPassword(LPWSTR password);
// The user-interface language (profile "language", 1042 when unset).
LANGID GetUserDefaultUILanguage(void);
// Accepts a language the handset has (profile "languages", "1042,1033" when unset).
BOOL SetUserDefaultUILanguage(LANGID language);
}
