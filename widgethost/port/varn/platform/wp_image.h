// The widget port's image services: the type and size of encoded image data, for the script bindings that fill
// in a missing width or height from a picture's own proportions. Main thread only.
#pragma once

// The data's picture size into width and height and its MIME text ("image/bmp", "image/png", "image/jpg",
// "image/gif", "anim/agif"; the text needs room for 10 bytes) into mime: 0. -9 for missing arguments and -1 for
// data the platform cannot read, the text untouched; other platform codes are passed on.
int wp_get_image_info(const void* data, int length, char* mime, int capacity, int* width, int* height);
