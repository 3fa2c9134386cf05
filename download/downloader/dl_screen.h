/* The progress screen and the install-location selector as the downloader
   calls them: library dlui draws both. */
#ifndef DL_SCREEN_H
#define DL_SCREEN_H

#include "dl_instance.h"
#include "dlui_combo.h"
#include "dlui_screen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The screen's cancel button: asks whether to stop the download. */
void OnScreenResult(HSCREEN hScreen);

#ifdef __cplusplus
}
#endif

#endif
