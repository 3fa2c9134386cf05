// The script class Cipher through the script test host: its argument errors with their messages, and texts
// enciphered with the host's key as OpenSSL's SEED-ECB and Python's Base64 make them (cipher_vectors.py), Korean
// text included, deciphered back whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "script_host.h"

namespace {

#include "cipher_vectors.inc"

using widget_test::ScriptHost;

class CipherScript : public ScriptHost {};

// A script string literal of the bytes, one engine character per byte.
std::string literal(const char* bytes, int length) {
  std::string out = "'";
  for (int i = 0; i < length; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(static_cast<unsigned char>(bytes[i])));
    out += hex;
  }
  return out + "'";
}

TEST_F(CipherScript, ArgumentErrors) {
  ASSERT_EQ(start("var c = new Cipher();"), 0);
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"new Cipher(widget)", "4 Cipher() invalid parameter"},
      {"new Cipher('key')", "4 Cipher() invalid parameter"},
      {"c.encrypt()", "4 encrypt() invalid parameter"},
      {"c.encrypt(5)", "4 encrypt() invalid parameter"},
      {"c.encrypt(null)", "4 encrypt() invalid parameter"},
      {"c.encrypt('a', 'b')", "4 encrypt() invalid parameter"},
      {"c.decrypt()", "4 decrypt() invalid parameter"},
      {"c.decrypt({})", "4 decrypt() invalid parameter"},
      {"c.decrypt('a', 'b')", "4 decrypt() invalid parameter"},
  };
  for (const auto& c : cases) {
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  // Nothing of the key shows on the object.
  EXPECT_EQ(eval("var k = []; for (var p in c) k.push(p); k.join()"), "");
  EXPECT_EQ(eval("typeof c.key"), "undefined");
}

TEST_F(CipherScript, TextsWithTheHostKey) {
  ASSERT_EQ(start("var c = new Cipher(); var d = new Cipher();"), 0);
  for (const CipherVector& v : kCipherVectors) {
    std::string text = literal(v.plain, v.length);
    EXPECT_EQ(eval("c.encrypt(" + text + ")"), v.base64) << v.length;
    // Another object (as another widget's would) reads it back whole.
    EXPECT_EQ(eval("d.decrypt('" + std::string(v.base64) + "') === " + literal(v.decrypted, int(std::strlen(v.decrypted)))),
              "true")
        << v.length;
  }
  // Line breaks in the Base64 text do not matter; anything that is not whole blocks reads as what blocks it has.
  EXPECT_EQ(eval("d.decrypt(c.encrypt('memo of today').replace(/(.{5})/g, '$1\\r\\n'))"), "memo of today");
  EXPECT_EQ(eval("d.decrypt('not base64 at all!')"), "");
  EXPECT_EQ(eval("c.encrypt('')"), "");
}

}  // namespace
