// Fuzz target: arbitrary bytes as a RAW0 frame to load and as image data to decode into a RAW0 frame. A frame
// the checker accepts lies within the data; a decoded frame is whole and says its own size.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "varn_memory.h"
#include "wp_image.h"

// The run-time services the image port uses, over the platform heap.
void* wp_zalloc(size_t n) { return TMEM_Calloc(1, n ? n : 1); }
void* wp_malloc(size_t n) { return TMEM_Calloc(1, n ? n : 1); }
void wp_free(void* block) { TMEM_Free(block); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WpRawHeader header{};
  size_t total = wp_raw_check_rgb565(data, size, 1 << 20, &header);
  if (total) {
    if (total > size || total != 16 + size_t(header.width) * header.height * 2) std::abort();
    volatile uint8_t last = data[total - 1];
    (void)last;
  }
  if (size < 2 || size > (1 << 16)) return 0;
  // The first two bytes choose the size asked (1 to 64 each way).
  int width = data[0] % 64 + 1;
  int height = data[1] % 64 + 1;
  int frameSize = 0;
  void* frame = wp_decode_copy_to_raw(data + 2, int(size - 2), width, height, &frameSize);
  if (frame) {
    WpRawHeader out{};
    if (!wp_raw_read_header(frame, size_t(frameSize), &out) || out.size != uint32_t(frameSize) ||
        out.width != uint32_t(width) || out.height != uint32_t(height))
      std::abort();
    TMEM_Free(frame);
  }
  return 0;
}
