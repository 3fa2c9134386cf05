// The SEED block cipher (128-bit key and blocks, 16 rounds) over texts: a text is padded to whole blocks,
// enciphered block by block without chaining and handed back as Base64; the reverse turns such Base64 back into
// the text. The results stay owned by the object until the next call of the same operation.
#ifndef WIDGETHOST_SEED_CIPHER_H
#define WIDGETHOST_SEED_CIPHER_H

#include <cstddef>
#include <cstdint>

#include "base64_codec.h"
#include "jeppl_memory.h"

class SeedCipher {
 public:
  JEP_TOOLKIT_ALLOCATION

  static constexpr int kBlockSize = 16;

  // The key text's first 16 bytes are the key (a shorter text is padded with zero bytes); null takes the class's
  // default key (cipher_settings.h).
  explicit SeedCipher(const char* key);
  // A key of 16 raw bytes, zero bytes included.
  explicit SeedCipher(const uint8_t (&key)[kBlockSize]);
  virtual ~SeedCipher();
  SeedCipher(const SeedCipher&) = delete;
  SeedCipher& operator=(const SeedCipher&) = delete;

  // Computes the 32 round-key words from the key.
  void setKey();
  // One block each way; nothing happens when the round keys or a buffer are missing.
  void encryptBlock(const uint8_t* in, uint8_t* out) const;
  void decryptBlock(const uint8_t* in, uint8_t* out) const;

  // The Base64 text of the padded, enciphered text; null for a null text or when a buffer cannot be made.
  const char* encryptString(const char* text);
  // The deciphered whole blocks of the Base64 text, as a text ending at its first zero byte; null for a null text
  // or when a buffer cannot be made.
  const char* decryptString(const char* text);

 private:
  // Takes the key's bytes (zero-filled to 16), its round keys and the codec.
  void adopt(const void* key, size_t length);

  char* key_ = nullptr;
  char* encrypted_ = nullptr;
  char* decrypted_ = nullptr;
  uint32_t* roundKeys_ = nullptr;
  Base64Codec* codec_ = nullptr;
};

#endif
