/* Platform windows: handing events to windows and posting events to them. */
#ifndef VARN_WINDOW_H
#define VARN_WINDOW_H

#include "varn_kernel.h"

VARN_BEGIN_DECLS

/* A platform window's handle is its native window handle, which fits in 32 bits. */
typedef uint32_t TWIN_Handle;

int TWIN_DispatchMessage(TKNL_Msg* event);
int TWIN_TranslateMessage(TKNL_Msg* event);
int TWIN_PostMessage(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2);

VARN_END_DECLS

#endif
