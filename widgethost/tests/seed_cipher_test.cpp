// The SEED text cipher and its Base64 against independent tools: the standard's known answers, OpenSSL's SEED-ECB
// over the cipher's padding with Python's Base64 (cipher_vectors.py), Python's lenient Base64 decoding; the key
// settings on a fresh handset root.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base64_codec.h"
#include "cipher_settings.h"
#include "handset_testkit.h"
#include "seed_cipher.h"

namespace {

#include "cipher_vectors.inc"

// The cipher's memory comes from the platform heap, which takes the handset's root at its first use: every test
// of the program runs on one fresh root made before any of them.
class HandsetRoot : public ::testing::Environment {
 public:
  void SetUp() override { hs_test::makeProcessRoot("seed_cipher_test"); }
};
const auto* const g_root = ::testing::AddGlobalTestEnvironment(new HandsetRoot);

std::string unhex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += char(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

TEST(SeedCipher, StandardKnownAnswers) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "000102030405060708090A0B0C0D0E0F", "5EBAC6E0054E166819AFF1CC6D346CDB"},
      {"000102030405060708090A0B0C0D0E0F", "00000000000000000000000000000000", "C11F22F20140505084483597E4370F43"},
      {"4706480851E61BE85D74BFB3FD956185", "83A2F8A288641FB9A4E9A5CC2F131C7D", "EE54D13EBCAE706D226BC3142CD40D4A"},
      {"28DBC3BC49FFD87DCFA509B11D422BE7", "B41E6BE2EBA84A148E2EED84593C5EC7", "9B9B7BFCD1813CB95D0B3618F40F5122"},
  };
  for (const Case& c : cases) {
    uint8_t key[16];
    std::memcpy(key, unhex(c.key).data(), 16);
    SeedCipher* cipher = new SeedCipher(key);
    ASSERT_NE(cipher, nullptr);
    std::string plain = unhex(c.plain), expected = unhex(c.cipher);
    uint8_t out[16], back[16];
    cipher->encryptBlock(reinterpret_cast<const uint8_t*>(plain.data()), out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), expected) << c.key;
    cipher->decryptBlock(out, back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 16), plain) << c.key;
    delete cipher;
  }
  // A key text with no zero byte is the same key as its bytes; a shorter one is padded with zero bytes.
  SeedCipher* text = new SeedCipher(unhex("4706480851E61BE85D74BFB3FD956185").c_str());
  SeedCipher* empty = new SeedCipher("");
  uint8_t out[16];
  text->encryptBlock(reinterpret_cast<const uint8_t*>(unhex("83A2F8A288641FB9A4E9A5CC2F131C7D").data()), out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), unhex("EE54D13EBCAE706D226BC3142CD40D4A"));
  empty->encryptBlock(reinterpret_cast<const uint8_t*>(unhex("000102030405060708090A0B0C0D0E0F").data()), out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), unhex("5EBAC6E0054E166819AFF1CC6D346CDB"));
  delete text;
  delete empty;
}

TEST(SeedCipher, TextsAgainstOpenssl) {
  SeedCipher* cipher = new SeedCipher("ta$mu$kronbelfix");
  for (const CipherVector& v : kCipherVectors) {
    std::string plain(v.plain, size_t(v.length));
    const char* encrypted = cipher->encryptString(plain.c_str());
    ASSERT_NE(encrypted, nullptr);
    EXPECT_STREQ(encrypted, v.base64) << v.length;
    // Every byte encrypted comes back, a last byte 1 of whole blocks included; a padding without zeros before its
    // count (one byte added) shows that count.
    const char* decrypted = cipher->decryptString(v.base64);
    ASSERT_NE(decrypted, nullptr);
    EXPECT_EQ(std::string(decrypted), v.decrypted) << v.length;
    EXPECT_EQ(std::string(decrypted, plain.size()), plain) << v.length;
  }
  EXPECT_EQ(cipher->encryptString(nullptr), nullptr);
  EXPECT_EQ(cipher->decryptString(nullptr), nullptr);
  delete cipher;
}

TEST(SeedCipher, DecryptionOfLooseAndBrokenTexts) {
  SeedCipher* cipher = new SeedCipher("ta$mu$kronbelfix");
  const CipherVector& two = kCipherVectors[4];  // 17 bytes: two blocks
  std::string broken;
  for (const char* p = two.base64; *p; ++p) {
    broken += *p;
    if ((p - two.base64) % 7 == 6) broken += "\r\n";
  }
  EXPECT_EQ(std::string(cipher->decryptString(broken.c_str())), std::string(two.plain, 17));
  // Only whole blocks are deciphered: a text cut inside the second block gives the first.
  EXPECT_EQ(std::string(cipher->decryptString(std::string(two.base64, 30).c_str())), std::string(two.plain, 16));
  const char* nothing[] = {"", "====", "QUJD", "@@@", "\x80\xff"};
  for (const char* t : nothing) EXPECT_STREQ(cipher->decryptString(t), "") << t;
  delete cipher;
}

TEST(Base64Codec, EncodesAsPythonAndDecodesLeniently) {
  Base64Codec codec;
  for (const CipherVector& v : kCipherVectors) {
    // The cipher texts' Base64 was made by Python: decoding and encoding again gives it back.
    unsigned char* bytes = nullptr;
    int n = codec.decode(v.base64, int(std::strlen(v.base64)) + 1, &bytes);
    char* text = nullptr;
    EXPECT_EQ(codec.encode(bytes, n, &text), int(std::strlen(v.base64)) + 1);
    EXPECT_STREQ(text, v.base64);
    jepFree(bytes);
    jepFree(text);
  }
  for (const Base64Vector& v : kBase64Loose) {
    unsigned char* bytes = nullptr;
    int n = codec.decode(v.text, int(std::strlen(v.text)), &bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(n)), std::string(v.bytes, size_t(v.length)))
        << v.text;
    jepFree(bytes);
  }
  // The capacity bounds the output, and a lone last character writes nothing.
  unsigned char* bytes = nullptr;
  EXPECT_EQ(codec.decode("QUJDREVG", 4, &bytes), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "ABCD");
  jepFree(bytes);
  EXPECT_EQ(codec.decode("QUJDR", 5, &bytes), 3);
  jepFree(bytes);
  EXPECT_EQ(codec.decode("QUJD", 0, &bytes), 0);
  EXPECT_EQ(bytes, nullptr);
  char* text = nullptr;
  const struct {
    const char* bytes;
    const char* base64;
  } encodings[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const auto& e : encodings) {
    EXPECT_EQ(codec.encode(reinterpret_cast<const unsigned char*>(e.bytes), int(std::strlen(e.bytes)), &text),
              int(std::strlen(e.base64)) + 1);
    EXPECT_STREQ(text, e.base64);
    jepFree(text);
  }
  EXPECT_EQ(codec.encode(nullptr, -1, &text), 0);
  EXPECT_EQ(text, nullptr);
}

// The keys are registry settings read at first use, the shipped values when absent.
TEST(CipherSettings, ShippedKeysUnlessSet) {
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' CipherKey sz 'abc'"), 0);
  EXPECT_STREQ(cipher_default_key(), "#71&kumebrasz-q9");
  EXPECT_STREQ(cipher_host_key(), "abc");
  // The default key serves a cipher made without one.
  SeedCipher* byDefault = new SeedCipher(nullptr);
  SeedCipher* given = new SeedCipher("#71&kumebrasz-q9");
  EXPECT_EQ(std::string(byDefault->encryptString("memo")), given->encryptString("memo"));
  delete byDefault;
  delete given;
}

}  // namespace
