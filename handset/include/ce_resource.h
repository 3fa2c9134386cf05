// A module's resources: bitmaps, menus and dialog templates found by type and id.
// A module (a library or a program) carries them as one table that its exported function "hsResources"
// (HsResourcesFunction) answers; the table and the records are this handset's own form. Bitmap data is a device-independent bitmap without file
// header (a BITMAPINFOHEADER, then the rows); menus and dialog templates are the platform's resource layouts.
#pragma once
#include "ce_gdi.h"

typedef struct HsResource {
  WORD type;      // RT_BITMAP, RT_MENU or RT_DIALOG as a number
  WORD id;
  WORD language;  // e.g. 1042, Korean
  WORD reserved;
  DWORD size;     // bytes of data
  const void* data;
} HsResource;

typedef struct HsResourceTable {
  DWORD count;
  const HsResource* entries;
} HsResourceTable;

typedef const HsResourceTable* (*HsResourcesFunction)(void);

typedef struct HRSRC__* HRSRC;
typedef void* HGLOBAL;

#define MAKEINTRESOURCEW(i) ((LPCWSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)

// Menu resource items: a popup item has no command id; MF_END marks the last item of its level.
#define MF_POPUP 0x0010
#define MF_END 0x0080

#ifdef __cplusplus
extern "C" {
#endif
// Null (ERROR_RESOURCE_NAME_NOT_FOUND / ERROR_RESOURCE_TYPE_NOT_FOUND) when the module has no such resource;
// a null module is the program itself. Names and types are numbers (MAKEINTRESOURCEW).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
// A bitmap resource as a bitmap object; null when absent or malformed (ERROR_RESOURCE_DATA_NOT_FOUND).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
#ifdef __cplusplus
}
#endif
