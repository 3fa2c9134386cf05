// What an H.264 sequence parameter set says of the order its pictures come out of a decoder in.
#pragma once
#include <cstddef>
#include <cstdint>

// Whether pictures of the stream the set describes may be shown in another order than they are
// decoded in, so that a decoder has to hold pictures back: the set's own count of pictures that
// may come before a picture in decoding order and after it in output order when it gives one;
// otherwise what the stream's coding allows (no B pictures in the Baseline profile, output order
// read from the decoding order alone, intra-only profiles). `nal` is one sequence parameter set,
// its header byte included and its emulation prevention bytes still in. A set that cannot be read
// whole answers false: it cannot tell.
bool AvcSequenceReordersPictures(const uint8_t* nal, size_t length);
