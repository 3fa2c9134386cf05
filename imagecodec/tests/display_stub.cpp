// Test stand-in for the platform's display query: a display depth the tests set.
#include "display_stub.h"

#include <atomic>

#include "tgrp_display_info.h"

namespace {
std::atomic<int> gDepth{16};
}

void setTestDisplayDepth(int depth) { gDepth = depth; }

extern "C" int TGRP_GetDisplayInfo(int screen, TGRP_DisplayInfo* info) {
    if (!info) return -1;
    if (screen != 0) return -16;
    const int depth = gDepth;
    if (depth != 16 && depth != 24 && depth != 32) return -1;
    info->bitsPerPixel = info->depth = depth;
    info->width = 480;
    info->height = 800;
    info->bytesPerLine = depth * 480 / 8;
    info->pixelFormat = depth == 16 ? 1002 : depth == 24 ? 1003 : 1004;
    return 1;
}
