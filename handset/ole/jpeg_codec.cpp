// JPEG pictures over libjpeg: read as 24-bit (CMYK pictures converted), written
// from 24-bit rows at quality 90 without colour subsampling. Any warning of the library (such as data
// ending early) makes the picture unreadable.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "codecs.h"

namespace hs {
namespace ole {
namespace {

constexpr int kQuality = 90;

struct Failure {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr c) { std::longjmp(reinterpret_cast<Failure*>(c->err)->jump, 1); }

void message(j_common_ptr c, int level) {
  if (level < 0) fail(c);  // a warning: corrupt or truncated data
}

void route(jpeg_error_mgr& manager) {
  jpeg_std_error(&manager);
  manager.error_exit = fail;
  manager.emit_message = message;
}

// What a decode keeps outside the frame that longjmp returns to.
struct Reading {
  Failure failure;
  jpeg_decompress_struct info;
  std::vector<uint8_t> row;  // CMYK rows
  HRESULT result = E_FAIL;
};

// Adobe's CMYK is stored inverted: each stored value is 255 - ink.
void cmykToBgr(const uint8_t* cmyk, uint8_t* bgr, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    uint32_t k = cmyk[4 * i + 3];
    bgr[3 * i] = static_cast<uint8_t>(cmyk[4 * i + 2] * k / 255);
    bgr[3 * i + 1] = static_cast<uint8_t>(cmyk[4 * i + 1] * k / 255);
    bgr[3 * i + 2] = static_cast<uint8_t>(cmyk[4 * i] * k / 255);
  }
}

void read(Reading& r, const uint8_t* data, size_t size, Pixels& out) {
  jpeg_decompress_struct& c = r.info;
  if (setjmp(r.failure.jump)) return;
  jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
  jpeg_read_header(&c, TRUE);
  HRESULT fits = checkSize(c.image_width, c.image_height);
  if (FAILED(fits)) {
    r.result = fits == E_INVALIDARG ? E_FAIL : fits;
    return;
  }
  bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&c);
  r.result = out.allocate(c.output_width, c.output_height, PixelFormat24bppRGB);
  if (FAILED(r.result)) return;
  r.result = E_FAIL;
  if (cmyk) {
    try {
      r.row.resize(static_cast<size_t>(c.output_width) * 4);
    } catch (const std::bad_alloc&) {
      r.result = E_OUTOFMEMORY;
      return;
    }
  }
  while (c.output_scanline < c.output_height) {
    JSAMPROW line = cmyk ? r.row.data() : out.row(c.output_scanline);
    UINT y = c.output_scanline;
    if (jpeg_read_scanlines(&c, &line, 1) != 1) return;
    if (cmyk) cmykToBgr(r.row.data(), out.row(y), out.width);
  }
  jpeg_finish_decompress(&c);
  r.result = S_OK;
}

struct Writing {
  Failure failure;
  jpeg_compress_struct info;
  unsigned char* buffer = nullptr;
  unsigned long bytes = 0;
  bool done = false;
};

void write(Writing& w, const Pixels& rows) {
  jpeg_compress_struct& c = w.info;
  if (setjmp(w.failure.jump)) return;
  jpeg_mem_dest(&c, &w.buffer, &w.bytes);
  c.image_width = rows.width;
  c.image_height = rows.height;
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, kQuality, TRUE);
  // Full-resolution colour: what is encoded is mostly screen areas, whose
  // sharp coloured edges halved colour resolution would smear.
  c.comp_info[0].h_samp_factor = 1;
  c.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW line = const_cast<uint8_t*>(rows.row(c.next_scanline));
    jpeg_write_scanlines(&c, &line, 1);
  }
  jpeg_finish_compress(&c);
  w.done = true;
}

}  // namespace

HRESULT decodeJpeg(const uint8_t* data, size_t size, Pixels& out) {
  Reading r;
  r.info.err = &r.failure.manager;
  route(r.failure.manager);
  jpeg_create_decompress(&r.info);
  read(r, data, size, out);
  jpeg_destroy_decompress(&r.info);
  return r.result;
}

HRESULT encodeJpeg(const Pixels& pixels, std::vector<uint8_t>& out) {
  const Pixels* rows = &pixels;
  Pixels wide;
  if (pixels.format != PixelFormat24bppRGB) {
    HRESULT hr = convert(pixels, PixelFormat24bppRGB, wide);
    if (FAILED(hr)) return hr;
    rows = &wide;
  }
  Writing w;
  w.info.err = &w.failure.manager;
  route(w.failure.manager);
  jpeg_create_compress(&w.info);
  write(w, *rows);
  jpeg_destroy_compress(&w.info);
  HRESULT hr = w.done ? S_OK : E_FAIL;
  if (w.done) {
    try {
      out.assign(w.buffer, w.buffer + w.bytes);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  std::free(w.buffer);
  return hr;
}

}  // namespace ole
}  // namespace hs
