// Automation strings: the character count before the text, the text ended by a zero.
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "oleauto.h"

extern "C" {

BSTR SysAllocString(const WCHAR* text) {
  if (!text) return nullptr;
  UINT n = static_cast<UINT>(hs::u16len(text));
  auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + (n + 1) * sizeof(WCHAR)));
  if (!block) return nullptr;
  std::memcpy(block, &n, sizeof n);
  auto* s = reinterpret_cast<BSTR>(block + sizeof(UINT));
  std::memcpy(s, text, (n + 1) * sizeof(WCHAR));
  return s;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(UINT));
}

UINT SysStringLen(BSTR text) {
  UINT n = 0;
  if (text) std::memcpy(&n, reinterpret_cast<char*>(text) - sizeof(UINT), sizeof n);
  return n;
}

}  // extern "C"
