/* Kernel of the platform library: start-up and shut-down, platform events and the message loop. */
#ifndef VARN_KERNEL_H
#define VARN_KERNEL_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* A platform event: seven 32-bit words. */
typedef struct TKNL_Msg {
  uint32_t window; /* native handle of the window the message was for */
  uint32_t code;   /* platform event code */
  int32_t param1;
  int32_t param2;
  uint32_t time;
  int32_t x;
  int32_t y;
} TKNL_Msg;

/* Event codes the kernel itself produces. */
#define TKNL_EV_QUIT 257
#define TKNL_EV_TIMER 259
#define TKNL_EV_KEY_DOWN 1025
#define TKNL_EV_KEY_UP 1026
#define TKNL_EV_ORIENTATION 1031
#define TKNL_EV_STATE_NOTICE 2048
#define TKNL_EV_PHONE_CALL 16465
#define TKNL_EV_MANAGER_NOTICE 32769
#define TKNL_EV_CREATE 0x10001
#define TKNL_EV_CHAR 0x1000F
#define TKNL_EV_TIMER_EXPIRY 0x5FFFF
#define TKNL_EV_USER_BASE 0x60000

/* Called for the events of its code that reach the default processing. */
typedef int (*TKNL_MessageCallback)(TKNL_Msg* event, intptr_t user);

int TKNL_coreInitEx(void* instance, const char* appId);
int TKNL_coreInit(void* instance);
int TKNL_coreFinalize(void);
void TKNL_Exit(void);

int TKNL_GetMessage(TKNL_Msg* event);
int TKNL_PeekMessage(TKNL_Msg* event, int remove);
int TKNL_ProcessDefaultMessage(TKNL_Msg* event);
int TKNL_RegisterMessageCallback(TKNL_MessageCallback callback, int code, intptr_t user);

VARN_END_DECLS

#endif
