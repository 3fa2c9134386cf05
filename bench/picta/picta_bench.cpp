// The decoder's payload paths, each beside its format's reference library on the same bytes.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "inflater.h"
#include "mls_jpeg.h"

namespace {

using Bytes = std::vector<uint8_t>;

// These sizes and this quality drive both the libjpeg encode and the compact header written by
// mlsPayload.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kQuality = 75;

// A picture with smooth areas, edges and some noise, like the handset's artwork: RGB bytes.
Bytes picture() {
    Bytes rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    // A fixed seed makes every call produce the same picture, so the deflate case and the JPEG
    // case start from identical pixels.
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245 + 12345;
            // Only bits 16 to 19 of the generator are kept, so n ranges from 0 to 15.
            const int n = static_cast<int>((noise >> 16) & 15);
            // The disc has a radius of 80 and is centred at (160, 120), the middle of the picture.
            const bool disc = (x - 160) * (x - 160) + (y - 120) * (y - 120) < 80 * 80;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<uint8_t>(disc ? 220 : x * 255 / kWidth);
            p[1] = static_cast<uint8_t>(disc ? 90 + n : y * 255 / kHeight);
            // The sine keeps blue between 28 and 228, and adding up to 15 of noise still stays
            // below 256.
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x / 17.0) + n);
        }
    return rgb;
}

// RGB565 pixels of the picture, the form SAF objects take.
Bytes pixels565() {
    const Bytes rgb = picture();
    Bytes out(static_cast<size_t>(kWidth) * kHeight * 2);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        // Packs the pixel as 5-6-5. For example, (220, 90, 128) gives 27 << 11 | 22 << 5 | 16 =
        // 0xDAD0.
        const uint16_t v = static_cast<uint16_t>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
        // The low byte is stored first.
        out[2 * i] = static_cast<uint8_t>(v);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

// ---------------------------------------------------------------- deflate

struct DeflateCase {
    // Holds 153600 bytes, two per pixel.
    Bytes raw;
    Bytes zlibStream;
    // Reset once when the case is built, then reused by every iteration.
    Inflater inflater;
};

const DeflateCase& deflateCase() {
    // Built on the first call and shared by both inflate benchmarks.
    static DeflateCase c = [] {
        DeflateCase d;
        d.raw = pixels565();
        // Fixed codes: a payload's dynamic blocks would carry no code description of their
        // own (they use the stream's shared one), which zlib could not read.
        z_stream z;
        std::memset(&z, 0, sizeof z);
        // A window of 15 bits with no sign produces a zlib-wrapped stream, which the raw-inflate
        // benchmark strips off.
        deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_FIXED);
        // The bound lets a single Z_FINISH call hold the whole output.
        d.zlibStream.resize(deflateBound(&z, static_cast<uLong>(d.raw.size())));
        z.next_in = d.raw.data();
        z.avail_in = static_cast<uInt>(d.raw.size());
        z.next_out = d.zlibStream.data();
        z.avail_out = static_cast<uInt>(d.zlibStream.size());
        deflate(&z, Z_FINISH);
        // Shrinks the buffer to the bytes actually written.
        d.zlibStream.resize(z.total_out);
        deflateEnd(&z);
        resetInflater(&d.inflater);
        return d;
    }();
    return c;
}

void BM_PictaInflate(benchmark::State& state) {
    const DeflateCase& c = deflateCase();
    Bytes out(c.raw.size());
    for (auto _ : state) {
        size_t produced = 0;
        // Fails unless the stream finishes and produces exactly the 153600 source bytes.
        if (inflatePayload(&c.inflater, c.zlibStream.data(), c.zlibStream.size(), out.data(), out.size(), &produced) !=
                kInflateDone ||
            produced != c.raw.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Both inflaters report throughput in decompressed bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.raw.size()));
}

// zlib's raw inflate of the same deflate data (the zlib stream without its 2-byte header and
// 4-byte checksum).
void BM_ZlibRawInflate(benchmark::State& state) {
    const DeflateCase& c = deflateCase();
    Bytes out(c.raw.size());
    for (auto _ : state) {
        z_stream z;
        std::memset(&z, 0, sizeof z);
        // A window of -15 selects raw deflate, with no header and no checksum.
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(c.zlibStream.data() + 2);
        // Removes 6 bytes: the 2-byte header and the 4-byte Adler-32 trailer.
        z.avail_in = static_cast<uInt>(c.zlibStream.size() - 6);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != c.raw.size()) state.SkipWithError("zlib failed");
        // Setup and teardown happen inside the timed loop on every iteration.
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.raw.size()));
}

// ---------------------------------------------------------------- JPEG

struct JpegCase {
    Bytes jpeg;
    Bytes payload;  // the same entropy-coded data behind the compact "MLS" header
};

// jpeg_mem_dest allocates the output buffer; it is copied out here and then released with free.
Bytes encodeJpeg(const Bytes& rgb) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Forcing baseline keeps the quantization tables 8-bit, so the SOF marker is 0xC0, the only
    // frame marker mlsPayload looks for.
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Replaces a baseline JPEG's headers with the compact header: quality, size, and per component
// its sampling and table choices.
Bytes mlsPayload(const Bytes& jpeg) {
    // Starts after the 2-byte start-of-image marker.
    size_t pos = 2;
    const uint8_t* sof = nullptr;
    const uint8_t* sos = nullptr;
    // Each segment is FF, a marker byte and a big-endian length that counts itself, hence 2 +
    // length. The loop stops after SOS, leaving pos at the entropy-coded data.
    while (pos + 4 <= jpeg.size() && !sos) {
        const uint8_t marker = jpeg[pos + 1];
        const size_t length = static_cast<size_t>(jpeg[pos + 2] << 8 | jpeg[pos + 3]);
        // After the length, SOF holds precision, height, width and a count, then id, sampling and
        // quantization table for each component, so component c starts at offset 6 + 3c.
        if (marker == 0xC0) sof = &jpeg[pos + 4];
        // SOS holds a count, then id and a DC/AC table byte for each component.
        if (marker == 0xDA) sos = &jpeg[pos + 4];
        pos += 2 + length;
    }
    // Height and width are stored big-endian: 240 becomes 0, 240 and 320 becomes 1, 64.
    Bytes header = {'M', 'L', 'S', static_cast<uint8_t>(kQuality), kHeight >> 8, kHeight & 0xFF, kWidth >> 8,
                    kWidth & 0xFF};
    for (int c = 0; c < 3; ++c) {
        const uint8_t sampling = sof[7 + 3 * c], quant = sof[8 + 3 * c], tables = sos[2 + 2 * c];
        header.push_back(sampling);
        // Flags mark non-zero table choices: 0x10 for quantization, 0x04 for DC and 0x01 for AC. A
        // chroma component using tables 1/1/1 gives 0x15.
        header.push_back(static_cast<uint8_t>((quant ? 0x10 : 0) | ((tables >> 4) ? 0x04 : 0) | ((tables & 15) ? 0x01 : 0)));
    }
    // The 14-byte header is wrapped in an FF E1 segment whose length of 16 counts the two length
    // bytes.
    Bytes out = {0xFF, 0xE1, static_cast<uint8_t>((header.size() + 2) >> 8), static_cast<uint8_t>(header.size() + 2)};
    out.insert(out.end(), header.begin(), header.end());
    // The JPEG's table segments are not copied; only the entropy-coded data and the end marker
    // follow.
    out.insert(out.end(), jpeg.begin() + static_cast<long>(pos), jpeg.end());
    return out;
}

const JpegCase& jpegCase() {
    static JpegCase c = [] {
        JpegCase j;
        j.jpeg = encodeJpeg(picture());
        j.payload = mlsPayload(j.jpeg);
        return j;
    }();
    return c;
}

void BM_PictaJpegPayload(benchmark::State& state) {
    const JpegCase& c = jpegCase();
    Bytes out(static_cast<size_t>(kWidth) * kHeight * 2);
    MlsTables tables;
    // The tables are zeroed before the first decode and kept across all iterations.
    std::memset(&tables, 0, sizeof tables);
    for (auto _ : state) {
        if (decodeMlsPayload(&tables, c.payload.data(), c.payload.size(), out.data(), kWidth, kHeight) != 0)
            state.SkipWithError("payload failed");
        benchmark::DoNotOptimize(out.data());
    }
}

// libjpeg-turbo decoding the same picture to RGB565 with the same choices (merged upsampling,
// no dithering).
void BM_LibjpegRgb565(benchmark::State& state) {
    const JpegCase& c = jpegCase();
    Bytes out(static_cast<size_t>(kWidth) * kHeight * 2);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, c.jpeg.data(), static_cast<unsigned long>(c.jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
        // RGB565 output fills two bytes per pixel, matching rows of 640 bytes.
        cinfo.out_color_space = JCS_RGB565;
        cinfo.dither_mode = JDITHER_NONE;
        // Turning off fancy upsampling is what lets libjpeg use merged upsampling.
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &out[static_cast<size_t>(cinfo.output_scanline) * kWidth * 2];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_PictaInflate);
BENCHMARK(BM_ZlibRawInflate);
BENCHMARK(BM_PictaJpegPayload);
BENCHMARK(BM_LibjpegRgb565);

// The inflater at 0.7 of zlib's speed or better; the payload path within 1.2 times libjpeg's time.
VARN_BENCH_PAIR("BM_PictaInflate", "BM_ZlibRawInflate", 1 / 0.7);
// The JPEG payload path is held to a factor of 1.2 of libjpeg's time.
VARN_BENCH_PAIR("BM_PictaJpegPayload", "BM_LibjpegRgb565", 1.2);
