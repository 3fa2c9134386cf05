// The application object's base behaviour.
#include "t_application.h"

#include "jeppl_system.h"

void TApplication::terminate() { JEPPL_procTerminate(); }
