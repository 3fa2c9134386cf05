// The widget port's image services over the platform's image, graphics, window and font functions.
#include "wp_image.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "varn_image.h"
#include "varn_memory.h"
#include "wp_runtime.h"

namespace {

// Writes the lowest byte first, whatever the host's byte order, so frames read the same on any
// processor.
void putLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

uint32_t getLe32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Word of the display record of screen 0, or 0 when the platform cannot tell.
int displayInfo(int TGRP_DisplayInfo::*field) {
    TGRP_DisplayInfo info = {};
    // The platform's 1 is taken as success; any other answer gives 0 for every field.
    return TGRP_GetDisplayInfo(0, &info) == 1 ? info.*field : 0;
}

// The scaling table of count destination entries from source entries; null when it cannot be allocated.
int* scaleTable(int source, int destination) {
    auto* table = static_cast<int*>(wp_malloc(sizeof(int) * size_t(destination)));
    if (!table) return nullptr;
    // For source 3 and destination 6 the stretch table is 0,0,1,1,2,2; for 6 and 3 the shrink
    // table is 0,2,4.
    if (source < destination)
        wp_build_stretch_table(table, source, destination);
    else
        wp_build_shrink_table(table, source, destination);
    return table;
}

// How a column table maps a row: every source pixel in order, every step-th one, each one repeated, or by the
// table. The regular forms are the whole-number scales, copied by loops the compiler can vectorise.
struct ColumnPattern {
    enum Kind { kTable, kCopy, kStep, kRepeat } kind = kTable;
    int factor = 1;
};

// The table 0,2,4 is kStep with factor 2, and 0,0,1,1,2,2 is kRepeat with factor 2. A run of
// leading zeros sets the repeat factor, and only a width that is a whole multiple of it is tried.
// Any table that fits neither form, or the identity 0,1,2, which is kCopy, falls back to kTable.
ColumnPattern patternOf(const int* columns, int width) {
    ColumnPattern p;
    int step = width > 1 ? columns[1] - columns[0] : 1;
    bool stepped = columns[0] == 0 && step >= 1;
    for (int x = 1; stepped && x < width; x++) stepped = columns[x] == x * step;
    if (stepped) {
        p.kind = step == 1 ? ColumnPattern::kCopy : ColumnPattern::kStep;
        p.factor = step;
        return p;
    }
    int run = 1;
    while (run < width && columns[run] == 0) run++;
    bool repeated = run > 1 && width % run == 0;
    for (int x = 0; repeated && x < width; x++) repeated = columns[x] == x / run;
    if (repeated) {
        p.kind = ColumnPattern::kRepeat;
        p.factor = run;
    }
    return p;
}

template <typename Pixel>
void scaleRow(Pixel* to, const Pixel* from, const int* columns, int width, ColumnPattern p) {
    switch (p.kind) {
        case ColumnPattern::kCopy:
            std::memcpy(to, from, sizeof(Pixel) * size_t(width));
            return;
        case ColumnPattern::kStep:
            if (p.factor == 2) {
                for (int x = 0; x < width; x++) to[x] = from[2 * x];
            } else {
                for (int x = 0; x < width; x++) to[x] = from[size_t(x) * size_t(p.factor)];
            }
            return;
        case ColumnPattern::kRepeat:
            // Writing pairs over width / 2 covers every column only because patternOf accepts a
            // repeat run only when it divides the width.
            if (p.factor == 2) {
                for (int x = 0; x < width / 2; x++) to[2 * x] = to[2 * x + 1] = from[x];
            } else {
                for (int x = 0; x < width; x++) to[x] = from[x / p.factor];
            }
            return;
        case ColumnPattern::kTable:
            for (int x = 0; x < width; x++) to[x] = from[columns[x]];
            return;
    }
}

// Each output row is width pixels with no padding, as RAW0 requires. The column pattern is worked
// out once and then used for every row.
template <typename Pixel>
void scaleRows(uint8_t* out, const uint8_t* pixels, int stride, const int* columns, const int* rows, int width,
               int height) {
    ColumnPattern pattern = patternOf(columns, width);
    auto* to = reinterpret_cast<Pixel*>(out);
    for (int y = 0; y < height; y++, to += width) {
        // A row that repeats the source row of the one before is that row again.
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(to, to - width, sizeof(Pixel) * size_t(width));
            continue;
        }
        const auto* from = reinterpret_cast<const Pixel*>(pixels + size_t(rows[y]) * size_t(stride));
        scaleRow(to, from, columns, width, pattern);
    }
}

// The byte-wise path copies bytes-sized pixels one memcpy at a time. It serves unaligned buffers
// and depths other than 2 or 4 bytes, such as 3.
void scaleBytes(uint8_t* out, const uint8_t* pixels, int stride, int bytes, const int* columns, const int* rows,
                int width, int height) {
    for (int y = 0; y < height; y++) {
        const uint8_t* from = pixels + size_t(rows[y]) * size_t(stride);
        for (int x = 0; x < width; x++, out += bytes) std::memcpy(out, from + size_t(columns[x]) * size_t(bytes), size_t(bytes));
    }
}

}  // namespace

void wp_raw_write_header(void* frame, uint32_t width, uint32_t height, uint32_t size) {
    auto* header = static_cast<wp_raw_frame_t*>(frame);
    std::memcpy(header->magic, "RAW0", 4);
    putLe32(header->width, width);
    putLe32(header->height, height);
    putLe32(header->size, size);
}

bool wp_raw_read_header(const void* data, size_t length, WpRawHeader* out) {
    // Only the magic and the length are checked here; the numbers are taken as they are, and their
    // sense is left to the caller.
    if (!data || length < kWpRawHeaderSize || std::memcmp(data, "RAW0", 4) != 0) return false;
    const auto* header = static_cast<const wp_raw_frame_t*>(data);
    out->width = getLe32(header->width);
    out->height = getLe32(header->height);
    out->size = getLe32(header->size);
    return true;
}

size_t wp_raw_rgb565_size(const WpRawHeader& header, uint64_t available, size_t cap) {
    if (header.width < 1 || header.height < 1) return 0;
    // 64 bits hold any product of two 32-bit sides.
    uint64_t expected = kWpRawHeaderSize + uint64_t(header.width) * header.height * 2;
    // A 2 x 3 frame must carry the size 16 + 2 x 3 x 2 = 28. Any other size field, or one past the
    // data or the cap, gives 0.
    if (header.size != expected || expected > available || expected > cap) return 0;
    return size_t(expected);
}

size_t wp_raw_check_rgb565(const void* data, size_t length, size_t cap, WpRawHeader* out) {
    WpRawHeader header;
    if (!wp_raw_read_header(data, length, &header)) return 0;
    size_t total = wp_raw_rgb565_size(header, length, cap);
    if (total && out) *out = header;
    return total;
}

int wp_get_image_info(const void* data, int length, char* mime, int capacity, int* width, int* height) {
    (void)capacity;  // the longest text fits the 10 bytes every caller gives
    static const char* const kMimeTexts[] = {"image/bmp", "image/png", "image/jpg", "image/gif", "anim/agif"};
    int type = 0;
    int frames = 0;
    int transparent = 0;
    // The platform's 1 is taken as success and passed on as 0. The MIME text is written only for a
    // type index within the table; any other index leaves the text untouched.
    int rc = TIMG_GetImageInfo(data, length, &type, width, height, &frames, &transparent, 0);
    if (rc == -9 || rc == -1) return rc;
    if (rc == 1) rc = 0;
    if (mime && type >= 0 && type < int(sizeof kMimeTexts / sizeof kMimeTexts[0]))
        std::memcpy(mime, kMimeTexts[type], std::strlen(kMimeTexts[type]) + 1);
    return rc;
}

int wp_get_display_width(void) { return displayInfo(&TGRP_DisplayInfo::width); }
int wp_get_display_height(void) { return displayInfo(&TGRP_DisplayInfo::height); }
int wp_get_display_depth(void) { return displayInfo(&TGRP_DisplayInfo::bitsPerPixel); }

void wp_build_stretch_table(int* table, int source, int destination) {
    if (!table || destination < 1) return;
    std::memset(table, 0, sizeof(int) * size_t(destination));
    if (source < 1) return;
    // When the destination is a whole multiple of the source, as 3 to 6, each source index fills
    // an equal run. Otherwise, as 2 to 3, source i fills [i x 3 / 2, (i + 1) x 3 / 2), which gives
    // 0,1,1.
    if (destination % source == 0) {
        int run = destination / source;
        for (int j = 0; j < destination; j++) table[j] = j / run;
        return;
    }
    for (int i = 0; i < source; i++) {
        int64_t from = int64_t(i) * destination / source;
        int64_t to = int64_t(i + 1) * destination / source;
        for (int64_t j = from; j < to && j < destination; j++) table[j] = i;
    }
}

void wp_build_shrink_table(int* table, int source, int destination) {
    if (!table || destination < 1) return;
    std::memset(table, 0, sizeof(int) * size_t(destination));
    if (source < 1) return;
    if (source % destination == 0) {
        int step = source / destination;
        for (int j = 0; j < destination; j++) table[j] = j * step;
        return;
    }
    // For 5 to 3 the entries are 5/4, 10/4 and 15/4, that is 1,2,3. The divisor d + 1 keeps (j +
    // 1) s below s for every j.
    for (int j = 0; j < destination; j++) table[j] = int(int64_t(j + 1) * source / (destination + 1));
}

void* wp_framebuffer_to_raw(TFB* fb, int sourceWidth, int sourceHeight, int width, int height, int* size) {
    if (!fb || sourceWidth < 1 || sourceHeight < 1 || width < 1 || height < 1) return nullptr;
    // The depth is whole bytes only; a 12-bit buffer gives 1 byte and a 4-bit one gives 0, which
    // is refused below.
    int bytes = TFB_GetBPP(fb) / 8;
    int stride = TFB_GetBPL(fb);
    const auto* pixels = static_cast<const uint8_t*>(TFB_GetData(fb));
    // Never read beyond the frame buffer's own pixels.
    if (!pixels || bytes < 1 || sourceWidth > TFB_GetWidth(fb) || sourceHeight > TFB_GetHeight(fb) ||
        int64_t(stride) < int64_t(sourceWidth) * bytes)
        return nullptr;
    uint64_t total = kWpRawHeaderSize + uint64_t(width) * uint64_t(height) * uint64_t(bytes);
    // The total is capped at INT_MAX because it is reported through an int. A 320 x 240 frame at 2
    // bytes per pixel is 153,600 + 16 = 153,616 bytes.
    if (total > uint64_t(INT_MAX)) return nullptr;
    auto* frame = static_cast<uint8_t*>(wp_zalloc(size_t(total)));
    if (!frame) return nullptr;
    wp_raw_write_header(frame, uint32_t(width), uint32_t(height), uint32_t(total));
    int* columns = scaleTable(sourceWidth, width);
    int* rows = scaleTable(sourceHeight, height);
    // On a failed table the frame is also freed, so nothing is returned half-made.
    if (!columns || !rows) {
        wp_free(columns);
        wp_free(rows);
        wp_free(frame);
        std::printf("Error: cannot allocate memory for resizing\n");
        return nullptr;
    }
    uint8_t* out = frame + kWpRawHeaderSize;
    // Pixels are read as whole values only where every row starts on a pixel boundary.
    bool aligned = reinterpret_cast<uintptr_t>(pixels) % size_t(bytes) == 0 && stride % bytes == 0;
    if (!aligned)
        scaleBytes(out, pixels, stride, bytes, columns, rows, width, height);
    else if (bytes == 2)
        scaleRows<uint16_t>(out, pixels, stride, columns, rows, width, height);
    else if (bytes == 4)
        scaleRows<uint32_t>(out, pixels, stride, columns, rows, width, height);
    else
        scaleBytes(out, pixels, stride, bytes, columns, rows, width, height);
    wp_free(columns);
    wp_free(rows);
    if (size) *size = int(total);
    return frame;
}

TFB* wp_capture_screen(void) {
    // The front window's frame buffer is copied through a graphics context made for that window.
    // The context is destroyed at once, and only the new off-screen buffer reaches the caller.
    int32_t top = TWIN_GetTopWindow();
    if (top == -1) return nullptr;
    TWIN_Handle window = TWIN_Handle(top);
    TWIN_Info info = {};
    if (TWIN_GetWindowInfo(window, &info) < 0) return nullptr;
    TFB* back = TWIN_GetFrameBuffer(window);
    if (!back) return nullptr;
    TFB* capture = TFB_CreateOffScreenFrameBuffer(info.width, info.height);
    if (!capture) return nullptr;
    TGC* gc = TGC_CreateGC(window);
    if (!gc) {
        TFB_DestroyOffScreenFrameBuffer(capture);
        return nullptr;
    }
    TFB_CopyFrameBuffer(capture, 0, 0, info.width, info.height, back, 0, 0, gc);
    TGC_DestroyGC(gc);
    return capture;
}

void* wp_capture_screen_scaled(int width, int height, int* size) {
    TFB* capture = wp_capture_screen();
    if (!capture) return nullptr;
    // Rows are copied by the capture's own line length, so rows padded past the width never shift the picture.
    void* frame = wp_framebuffer_to_raw(capture, TFB_GetWidth(capture), TFB_GetHeight(capture), width, height, size);
    TFB_DestroyOffScreenFrameBuffer(capture);
    return frame;
}

void* wp_capture_screen_raw(int* size) {
    TFB* capture = wp_capture_screen();
    if (!capture) return nullptr;
    int width = TFB_GetWidth(capture);
    int height = TFB_GetHeight(capture);
    // Source and destination sizes are the same here, so both tables are identities and each row
    // takes the plain copy.
    void* frame = wp_framebuffer_to_raw(capture, width, height, width, height, size);
    TFB_DestroyOffScreenFrameBuffer(capture);
    return frame;
}

void* wp_decode_to_raw(void* data, int length, int width, int height, int* size) {
    if (!data) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Data that is empty or already begins "RAW", and any request for a size below 1, is freed and
    // refused before decoding.
    if (length < 1 || width < 1 || height < 1 || (length >= 3 && std::memcmp(bytes, "RAW", 3) == 0)) {
        wp_free(data);
        return nullptr;
    }
    // PNG and BMP data keep their decoded size and reach the asked size only through the
    // nearest-neighbour copy. Every other format is first resized by the platform, after which the
    // copy is one to one.
    bool ownSize = (length >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) ||
                   (length >= 2 && bytes[0] == 'B' && bytes[1] == 'M');
    TIMG* image = TIMG_CreateImageFromBuffer(data, length);
    // The caller's block is freed here whether or not an image was made, so no later path frees it
    // again.
    wp_free(data);
    if (image && !ownSize) {
        TIMG* scaled = TIMG_ResizeImage(image, width, height);
        TIMG_DestroyImage(image);
        image = scaled;
    }
    if (!image) return nullptr;
    TFB* fb = TIMG_GetFrameBuffer(image);
    void* frame = fb ? wp_framebuffer_to_raw(fb, TIMG_GetWidth(image), TIMG_GetHeight(image), width, height, size)
                     : nullptr;
    TIMG_DestroyImage(image);
    return frame;
}

void* wp_decode_copy_to_raw(const void* data, int length, int width, int height, int* size) {
    if (!data || length < 1) return nullptr;
    // The copy goes to the platform heap because wp_decode_to_raw frees whatever block it is
    // given.
    void* copy = TMEM_Calloc(size_t(length), 1);
    if (!copy) return nullptr;
    std::memcpy(copy, data, size_t(length));
    return wp_decode_to_raw(copy, length, width, height, size);
}

int wp_get_font_list(char* text, int capacity) {
    if (!text || capacity < 1) return -16;
    auto* list = static_cast<char*>(TMEM_Calloc(size_t(capacity), 1));
    if (!list) {
        std::printf("Error: not enough memory for allocation\n");
        return -16;
    }
    // The platform answers the number of families it wrote.
    int rc = TFONT_GetFontList(list, capacity);
    if (rc >= 0) {
        // Reading at most capacity - 1 bytes leaves room for the terminator in text, which has the
        // same capacity as the list.
        size_t length = strnlen(list, size_t(capacity) - 1);
        for (size_t i = 0; i < length; i++) text[i] = list[i] == ',' ? '/' : list[i];
        text[length] = '\0';
    }
    TMEM_Free(list);
    // The list is freed before any return. A negative answer other than -9 and -18 is reported as
    // 0 names, with text left unwritten.
    if (rc == -9 || rc == -18) return rc;
    return rc > 0 ? rc : 0;
}
