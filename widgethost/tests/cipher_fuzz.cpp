// Fuzz target: arbitrary bytes as Base64 text for the lenient decoder (bounded by every capacity up to the text's
// length) and for the SEED text decryption; a text of the decoded bytes' Base64 must decode back to them, and a
// deciphered text enciphered and deciphered again must come back (but for a lone trailing byte 1 that ends whole
// blocks).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base64_codec.h"
#include "cipher_settings.h"
#include "seed_cipher.h"

// The toolkit's allocation over the C library, zero-filled as the toolkit's is.
void* jepAlloc(size_t size) noexcept { return size ? std::calloc(1, size) : nullptr; }
void jepFree(void* block) noexcept { std::free(block); }
const char* cipher_default_key(void) { return "#71&kumebrasz-q9"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* z = text.c_str();
  int length = int(std::strlen(z));
  Base64Codec codec;
  for (int capacity : {length, length / 2, 1}) {
    unsigned char* bytes = nullptr;
    int n = codec.decode(z, capacity, &bytes);
    if (n < 0 || n > capacity || (capacity > 0 && !bytes)) std::abort();
    if (capacity == length && n > 0) {
      char* again = nullptr;
      codec.encode(bytes, n, &again);
      unsigned char* back = nullptr;
      int m = codec.decode(again, int(std::strlen(again)), &back);
      if (m != n || std::memcmp(back, bytes, size_t(n)) != 0) std::abort();
      jepFree(back);
      jepFree(again);
    }
    jepFree(bytes);
  }
  static SeedCipher* cipher = new SeedCipher(nullptr);
  const char* plain = cipher->decryptString(z);
  if (!plain) std::abort();
  std::string first = plain;
  const char* encrypted = cipher->encryptString(first.c_str());
  if (!encrypted) std::abort();
  const char* back = cipher->decryptString(encrypted);
  // Every byte comes back; a text one byte short of whole blocks also shows its padding's count.
  std::string expected = first;
  if (first.size() % 16 == 15) expected += '\x01';
  if (!back || expected != back) std::abort();
  return 0;
}
