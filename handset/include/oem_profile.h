// The handset makers' libraries that the system loads by name for the
// operator profile text and the handset's user-agent text:
//   "Kavlib.dll":                       KavDOMESTICGetPROFILEURI, KavRSIMGetIRM
//   "htcWIPIRIL.dll", "lws_mp_ril.dll": OEM_GetUAString
// Each writes its text with a terminating zero into the caller's buffer and
// returns the text's length, or -1 when the buffer is null or too small.
#pragma once

extern "C" {
typedef int (*KavDOMESTICGetPROFILEURI_t)(char* buffer, int size);
typedef int (*KavRSIMGetIRM_t)(char* buffer, int size);
typedef int (*OEM_GetUAString_t)(char* buffer, int size);

int KavDOMESTICGetPROFILEURI(char* buffer, int size);
// The four roaming bytes, without a terminating zero: 4, or -1 when the
// buffer is null or smaller than 4 bytes.
int KavRSIMGetIRM(char* buffer, int size);
int OEM_GetUAString(char* buffer, int size);
}
