// Automation strings: wide texts allocated by the component that returns them
// and freed by the caller with SysFreeString.
#pragma once
#include "ce_types.h"

typedef WCHAR* BSTR;

extern "C" {
// A new string with a copy of the text; null for a null text or when memory is short.
BSTR SysAllocString(const WCHAR* text);
// Frees a string of SysAllocString; a null string is ignored.
void SysFreeString(BSTR text);
// The characters of the string; 0 for a null string.
UINT SysStringLen(BSTR text);
}
