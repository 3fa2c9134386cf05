// System parameters and metrics of the handset, from its profile.
#pragma once
#include "ce_types.h"

#define SPI_GETWORKAREA 48
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258
#define SPI_GETPLATFORMNAME 260
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

extern "C" {
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT winIni);
int GetSystemMetrics(int index);
void OutputDebugStringW(LPCWSTR text);
}
