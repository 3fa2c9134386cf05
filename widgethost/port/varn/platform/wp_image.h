// The widget port's image services: the type and size of encoded image data (for the script bindings that fill
// in a missing width or height from a picture's own proportions), the display's size and depth, screen
// captures, nearest-neighbour scaling of frame buffers and decoding of image data into RAW0 raw frames, and the
// installed font families. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct TFB;

// The RAW0 raw frame: this header, then width x height pixels of bytes-per-pixel bytes each, rows top to bottom
// with no padding. Every field is little-endian in memory and in files; read and write it only through
// wp_raw_read_header and wp_raw_write_header. The frames made here come from the runtime's zero-filling
// allocator and are freed with TMEM_Free.
struct wp_raw_frame_t {
    char magic[4];  // "RAW0", no terminator
    uint8_t width[4];
    uint8_t height[4];
    uint8_t size[4];  // header included: 16 + width x height x bytes per pixel
};
constexpr size_t kWpRawHeaderSize = 16;
static_assert(sizeof(wp_raw_frame_t) == kWpRawHeaderSize, "the RAW0 header is 16 bytes");

// The header's fields as numbers.
struct WpRawHeader {
    uint32_t width;
    uint32_t height;
    uint32_t size;
};
// Writes "RAW0" and the three fields at the start of the frame.
void wp_raw_write_header(void* frame, uint32_t width, uint32_t height, uint32_t size);
// The fields of data that begins with "RAW0" and holds a whole header; false for anything else.
bool wp_raw_read_header(const void* data, size_t length, WpRawHeader* out);
// The total size of the 16-bit (RGB565) RAW0 frame the header describes: a width and height of at least 1 and a
// size field equal to 16 + width x height x 2, no more than available bytes and cap. 0 for anything else.
size_t wp_raw_rgb565_size(const WpRawHeader& header, uint64_t available, size_t cap);
// The total size of a 16-bit (RGB565) RAW0 frame at the start of the data: "RAW0", a width and height of at least
// 1, and a size field equal to 16 + width x height x 2 that lies within the data and within cap. 0 for anything
// else (other depths included: the toolkit reads a raw frame's pixels as RGB565).
size_t wp_raw_check_rgb565(const void* data, size_t length, size_t cap, WpRawHeader* out);

// The data's picture size into width and height and its MIME text ("image/bmp", "image/png", "image/jpg",
// "image/gif", "anim/agif"; the text needs room for 10 bytes) into mime: 0. -9 for missing arguments and -1 for
// data the platform cannot read, the text untouched; other platform codes are passed on.
int wp_get_image_info(const void* data, int length, char* mime, int capacity, int* width, int* height);

// Width, height and bits per pixel of screen 0; 0 when the platform cannot tell.
int wp_get_display_width(void);
int wp_get_display_height(void);
int wp_get_display_depth(void);

// Nearest-neighbour index tables: entry j of the count destination entries names the source index that
// destination index j takes. Stretch for source < destination (runs of equal length when the destination is a
// multiple of the source, else source i fills [i d / s, (i + 1) d / s)); shrink for source >= destination (every
// s/d-th entry when s is a multiple of d, else (j + 1) s / (d + 1)). Nothing for counts below 1.
void wp_build_stretch_table(int* table, int source, int destination);
void wp_build_shrink_table(int* table, int source, int destination);

// A new off-screen frame buffer holding the picture of the platform window in front, or null; released with
// TFB_DestroyOffScreenFrameBuffer.
TFB* wp_capture_screen(void);
// A new RAW0 frame of the frame buffer's top-left source width x source height pixels scaled to the destination
// size, with its total size in *size; null for sizes below 1, a source larger than the frame buffer, a depth that
// is not whole bytes, a frame over 2 GiB or no memory.
void* wp_framebuffer_to_raw(TFB* fb, int sourceWidth, int sourceHeight, int width, int height, int* size);
// The window in front as a RAW0 frame at its own size, or scaled to the size asked; null when there is none.
void* wp_capture_screen_raw(int* size);
void* wp_capture_screen_scaled(int width, int height, int* size);
// Encoded image data decoded into a RAW0 frame of the size asked. wp_decode_to_raw takes the data (a block of
// the platform heap) and frees it in every case; wp_decode_copy_to_raw leaves the caller's data alone. Data that
// is a raw frame already ("RAW...") is not decoded: null.
void* wp_decode_to_raw(void* data, int length, int width, int height, int* size);
void* wp_decode_copy_to_raw(const void* data, int length, int width, int height, int* size);

// The installed font families, "/" between them, into text: the number of names. -16 for a null text, a
// capacity below 1 or no memory; -9 and -18 (the list does not fit) as the platform answers them.
int wp_get_font_list(char* text, int capacity);
