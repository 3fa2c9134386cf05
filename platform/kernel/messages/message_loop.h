// The platform message loop: taking, dispatching and default-processing platform events.
#pragma once
#include "varn_kernel.h"

namespace varn {

int getMessage(TKNL_Msg* event);
int peekMessage(TKNL_Msg* event, bool remove);
int dispatchMessage(TKNL_Msg* event);
int translateMessage(TKNL_Msg* event);
int processDefaultMessage(TKNL_Msg* event);

}  // namespace varn
