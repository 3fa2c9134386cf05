// libFuzzer target over both PICTA exports. The first input byte picks the display depth and
// the requested size, the second the frame to decode; the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display_stub.h"
#include "picta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const int kDepths[3] = {16, 24, 32};
    const uint8_t select = data[0];
    const uint8_t frameSelect = data[1];
    setTestDisplayDepth(kDepths[select % 3]);
    const unsigned char* stream = data + 2;
    const int length = static_cast<int>(size - 2);

    char mime[48];
    int width = 0, height = 0, transparent = 0;
    unsigned short frames = 0;
    int r = varn_grpGetImageInfo(stream, length, mime, (select & 0x80) ? 8 : sizeof mime, &width, &height, &frames,
                                 &transparent);
    if (r != PICTA_OK && r != PICTA_ERR_MEMORY) return 0;
    // Large frames are legal but slow to draw; the fuzzer spends its time on the parsers instead.
    if (static_cast<long>(width) * height > 256 * 256) return 0;
    if (width < 1 || height < 1) width = height = 16;
    // The stream's own size (copied) or a small one (scaled).
    const int w = (select & 0x40) ? 1 + (select & 0x0F) : width;
    const int h = (select & 0x40) ? 1 + ((select >> 4) & 0x03) * 7 : height;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // Any frame of the stream, or one past the last (refused).
    const unsigned frame = frames ? frameSelect % (frames + 1u) : 0;
    int delay = 0;
    varn_grpDecodeAnimation(stream, length, &delay, w, h, pixels.data(), static_cast<unsigned short>(frame));
    return 0;
}
