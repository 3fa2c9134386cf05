/* Exports that this build does not support: they take no notice of their arguments. */
#ifndef VARN_UNSUPPORTED_H
#define VARN_UNSUPPORTED_H

#include "varn_types.h"

/* Each answers VARN_ERR_NOT_SUPPORTED whatever it is given. */
#define VARN_UNSUPPORTED_EXPORTS(X)                                                                       \
  X(TFONT_FontCache) X(TFONT_SetDefaultFontName) X(TFS_Sync) X(TIMG_EncodeImageEx) X(TIMG_RotateRawImage) \
  X(TIM_GetSymbolChar) X(TIM_HWRecognize) X(TIM_HWRecognizeInit) X(TIM_HWSetInputMode)                    \
  X(TKLN_RegisterProfileEndNoti) X(TKNL_CountProcess) X(TKNL_CreateProcessWithEffect)                     \
  X(TKNL_GetMonitoringFDList) X(TKNL_GetParentProcess) X(TKNL_GetProcessList) X(TKNL_QueryProfileEvent)   \
  X(TKNL_SetInterruptProfile) X(TKNL_SetMonitoringFDChangeCB) X(TKNL_SetProcessStatus)                    \
  X(TKNL_SetSigHandler) X(TSIM_ApduPowerUp) X(TSIM_ApduTransfer) X(TSIM_PBGetCapacity)                    \
  X(TSIM_PBGetCapacityCnt) X(TSIM_PBReadRecord) X(TSIM_SMSReadMessage) X(TSS_SetSystemStatusListener)     \
  X(TTM_CancelAlarm) X(TTM_GetAlarmInfo) X(TTM_GetAlarmList) X(TTM_RegisterAlarm) X(TTM_RegisterAppAlarm) \
  X(TUTL_GetBufferSizeForEncodeConv) X(TWIN_CountProcessWindow) X(TWIN_GetAvailabeDCWindow)               \
  X(TWIN_GetColorkey) X(TWIN_GetDragData) X(TWIN_GetDragDataSize) X(TWIN_GetDragMimetype)                 \
  X(TWIN_GetProcessWindows) X(TWIN_GetProperty) X(TWIN_GetSupportedEffectCount)                           \
  X(TWIN_GetSupportedEffects) X(TWIN_GetTouchInterval) X(TWIN_GetTranstionTargetInfo) X(TWIN_GetWFelement) \
  X(TWIN_SetColorkey) X(TWIN_SetProperty) X(TWIN_SetTouchInterval) X(TWIN_SetTransitionTarget)            \
  X(TWIN_StartDrag) X(TWIN_StartLoadingAnimation) X(TWIN_StartTransitionEffect)                           \
  X(TWIN_SubscribeMulticastMessage) X(TWIN_UnsubscribeMulticastMessage) X(TWIN_UpdateFrame)

/* Each does nothing and gives back its first argument. */
#define VARN_PASSTHROUGH_EXPORTS(X)                                                                   \
  X(TIM_HWRecognizeEnd) X(TKNL_UnsetInterruptProfile) X(TWIN_DestroyTransition) X(TWIN_SetColorkeyState) \
  X(TWIN_StopTransitionEffect) X(TWIN_EndDrag)

/* Both lists are X-macros: each entry is X(name), and passing a declaring macro expands one
   declaration per name, so adding a name to a list declares it here with no further change. In C++
   the unsupported ones take (...), so any arguments compile; in C their empty parentheses declare
   no prototype (before C23), which likewise lets calls pass anything. The pass-through ones fix
   only the first parameter as intptr_t, so it can be handed back at pointer width, and the
   surrounding extern "C" block keeps every name unmangled. */
VARN_BEGIN_DECLS

#ifdef __cplusplus
#define VARN_DECLARE_UNSUPPORTED(name) int name(...);
#else
#define VARN_DECLARE_UNSUPPORTED(name) int name();
#endif
#define VARN_DECLARE_PASSTHROUGH(name) intptr_t name(intptr_t first, ...);

VARN_UNSUPPORTED_EXPORTS(VARN_DECLARE_UNSUPPORTED)
VARN_PASSTHROUGH_EXPORTS(VARN_DECLARE_PASSTHROUGH)

VARN_END_DECLS

#endif
