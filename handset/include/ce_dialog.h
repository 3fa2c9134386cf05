// Dialogs made from templates and the controls they hold: the "BUTTON" and "EDIT" window classes, their
// styles, notifications and messages.
#pragma once
#include "ce_gdi.h"
#include "ce_winuser.h"

// Answers TRUE for a message it handled (for WM_CTLCOLOREDIT: the brush), FALSE for the default handling.
typedef intptr_t (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// The template's fixed header and item header, 2-byte packed as the resource has them. After the header:
// menu, class and caption (each a 0xFFFF-prefixed number or a NUL-ended UTF-16 string), with DS_SETFONT the
// font's point size and face; then each item, on a 4-byte boundary: the item header, its class, its text
// and a WORD count of extra bytes that follow.
#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x, y, cx, cy;
} DLGTEMPLATE, *LPCDLGTEMPLATE;

typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x, y, cx, cy;
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)

// Window styles beyond those of ce_winuser.h.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_TABSTOP 0x00010000L
#define DS_SETFONT 0x40L
#define DS_FIXEDSYS 0x0008L

// Buttons.
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BN_CLICKED 0
#define BM_CLICK 0x00F5

// Edit controls.
#define ES_LEFT 0x0000L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_NOHIDESEL 0x0100L
#define ES_NUMBER 0x2000L
#define EN_CHANGE 0x0300
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_LINESCROLL 0x00B6
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_GETLIMITTEXT 0x00D5

// Messages of dialogs and controls.
#define WM_GETTEXTLENGTH 0x000E
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_INITDIALOG 0x0110
#define WM_CTLCOLOREDIT 0x0133

#define VK_ACTION 0x86

extern "C" {
// A modeless dialog from a template: the dialog's window (class "Dialog"), then its controls, sized in dialog
// units of the template's font, then WM_INITDIALOG (lParam: `init`) to the dialog procedure. A template that
// came from LoadResource is read within the resource's size. Null when the template is malformed or a control
// cannot be made.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM init);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
}
