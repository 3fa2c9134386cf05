// The loading animation of platform windows: an image played frame by frame
// in the middle of a window, one per process.
#pragma once
#include "window_list.h"

namespace varn {

// Loads the image as the animation (a null path changes nothing); with
// `noStartOnShow` set, showing a window does not start it.
void configureLoadingAnimation(const char* path, int noStartOnShow);
// An image is configured and showing a window starts it.
bool loadingAnimationStartsOnShow();
// Draws the current frame in the window and starts the frame timer.
void startLoadingAnimation(WindowObject* window);
// Cancels the timer and releases the image.
void stopLoadingAnimation();

}  // namespace varn
