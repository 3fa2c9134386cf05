// Header parsing for the video kit: picture sizes from H.264 sequence
// parameter sets and MPEG-4 / H.263 headers, and the conversion of H.264
// configuration records and length-prefixed samples to start-code form.
// Every read stays inside the buffer it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hs::videokit {

struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Size from one H.264 SPS NAL unit (header byte included, emulation
// prevention bytes still in). False when it does not parse.
bool ParseH264Sps(const uint8_t* nal, size_t length, PictureSize* size);

// Calls fn(nal, length) for every NAL unit of a start-code stream; returns
// the number of units found.
template <typename Fn>
size_t ForEachAnnexBNal(const uint8_t* data, size_t length, Fn fn) {
  size_t count = 0, i = 0, start = SIZE_MAX;
  while (i + 3 <= length) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      if (start != SIZE_MAX) {
        size_t end = i;
        while (end > start && data[end - 1] == 0) --end;
        if (end > start) { fn(data + start, end - start); ++count; }
      }
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  if (start != SIZE_MAX && start < length) { fn(data + start, length - start); ++count; }
  return count;
}

// Appends an 'avcC' configuration record's parameter sets to out in
// start-code form; the record's NAL length size goes to *nalLengthSize.
bool AvcConfigToAnnexB(const uint8_t* data, size_t length, std::vector<uint8_t>* out,
                       int* nalLengthSize);

// Appends a sample of length-prefixed NAL units to out in start-code form.
bool LengthPrefixedToAnnexB(const uint8_t* data, size_t length, int nalLengthSize,
                            std::vector<uint8_t>* out);

// True when the unit begins with a short-header (H.263) picture start code.
bool IsShortHeader(const uint8_t* data, size_t length);

// Size from the first MPEG-4 video object layer header or H.263 picture
// header in the unit. False when there is none or it does not parse.
bool ParseMpeg4Size(const uint8_t* data, size_t length, PictureSize* size);

// True when the unit holds a picture (a VOP start code or an H.263 picture).
bool HasMpeg4Picture(const uint8_t* data, size_t length);

}  // namespace hs::videokit
