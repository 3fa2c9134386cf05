// The audio port as the package layer sees it: prepared by the first acquisition and
// released by the last. Audio playback is not part of the host yet, so there is
// nothing to prepare or release.
#include "widget_package.h"

void audioport_init(void) {}
void audioport_init_hook(void) {}
void audioport_release(void) {}
void audioport_release_hook(void) {}
void audioport_suspend(int) {}
