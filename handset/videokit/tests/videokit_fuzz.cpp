// Arbitrary access units into both engines: the first byte picks the engine
// and the unit boundaries, the rest is cut into units decoded one by one
// (each offered twice, as the decoder filters do).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "videokit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t selector = data[0];
  ++data;
  --size;
  bool h264 = selector & 1;
  void* e = h264 ? H264Dec_Create() : Mp4vDec_Create();
  if (!e) return 0;
  DecodedPictureInfo* info = nullptr;
  uint32_t one = 1;
  if (h264) {
    H264Dec_SetOption(e, H264DEC_OPT_LOW_DELAY, &one);
    H264Dec_GetOption(e, H264DEC_OPT_PICTURE_INFO, &info);
  } else {
    Mp4vDec_Control(e, MP4VDEC_CTL_KEEP_PICTURES, &info);
  }
  // Units are separated by the byte sequence "UNIT".
  size_t start = 0;
  int index = 0;
  [[maybe_unused]] volatile uint32_t sink = 0;
  for (size_t i = 0; i <= size; ++i) {
    bool cut = i == size || (i + 4 <= size && data[i] == 'U' && data[i + 1] == 'N' &&
                             data[i + 2] == 'I' && data[i + 3] == 'T');
    if (!cut) continue;
    std::vector<uint8_t> unit(data + start, data + i);
    if (!unit.empty()) {
      AccessUnitRecord rec{nullptr, 0, unit.data(), static_cast<uint32_t>(unit.size()), 0,
                           (index == 0 || !h264) ? 1u : 0u};
      for (int call = 0; call < 2; ++call) {
        uint32_t status = h264 ? H264Dec_Decode(e, &rec) : Mp4vDec_Decode(e, &rec);
        if (info && info->presence && status < 3000) {
          // Touch the picture's first and last bytes of every plane.
          uint32_t h = info->height, ch = (h + 1) / 2;
          sink += info->y[0] + info->y[info->lumaStride * (h - 1) + info->width - 1];
          sink += info->u[info->chromaStride * (ch - 1)] + info->v[info->chromaStride * (ch - 1)];
        }
      }
      ++index;
    }
    start = i + 4;
    i += 3;
  }
  uint32_t wh[2];
  if (h264) {
    H264Dec_GetOption(e, H264DEC_OPT_PICTURE_SIZE, wh);
    H264Dec_Destroy(e);
  } else {
    Mp4vDec_Control(e, MP4VDEC_CTL_PICTURE_SIZE, wh);
    Mp4vDec_Destroy(e);
  }
  return 0;
}
