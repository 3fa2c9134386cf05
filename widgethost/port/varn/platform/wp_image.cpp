// The widget port's image services over the platform's image functions.
#include "wp_image.h"

#include <cstring>

#include "varn_image.h"

int wp_get_image_info(const void* data, int length, char* mime, int capacity, int* width, int* height) {
    (void)capacity;  // the longest text fits the 10 bytes every caller gives
    static const char* const kMimeTexts[] = {"image/bmp", "image/png", "image/jpg", "image/gif", "anim/agif"};
    int type = 0;
    int frames = 0;
    int transparent = 0;
    int rc = TIMG_GetImageInfo(data, length, &type, width, height, &frames, &transparent, 0);
    if (rc == -9 || rc == -1) return rc;
    if (rc == 1) rc = 0;
    if (mime && type >= 0 && type < int(sizeof kMimeTexts / sizeof kMimeTexts[0]))
        std::memcpy(mime, kMimeTexts[type], std::strlen(kMimeTexts[type]) + 1);
    return rc;
}
