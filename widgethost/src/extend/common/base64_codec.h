// Base64 of the standard alphabet for the SEED text cipher: encoding with '=' padding and no line breaks, and a
// lenient decoder that skips every character outside the alphabet.
#ifndef WIDGETHOST_BASE64_CODEC_H
#define WIDGETHOST_BASE64_CODEC_H

#include "jeppl_memory.h"

class Base64Codec {
 public:
  JEP_TOOLKIT_ALLOCATION

  // A new zero-terminated Base64 text of the bytes in *result (release with jepFree); its length plus 1, or 0
  // (and *result null) for a negative length or when the text cannot be made.
  int encode(const unsigned char* bytes, int length, char** result) const;

  // Decodes the zero-terminated text into a new zero-filled buffer of `capacity` bytes in *result (release with
  // jepFree), writing at most `capacity` bytes; the number written. A capacity below 1 or a failed allocation
  // gives 0 and a null *result.
  int decode(const char* text, int capacity, unsigned char** result) const;
};

#endif
