// The codec's two buffers: each encoding's bytes, its refusals (-9) and a
// read past the end that leaves the position and the field as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv_buffer.h"

namespace {

// Copies the written bytes into a string, so EXPECT_EQ compares them with their embedded zeros and
// prints both sides on a mismatch.
std::string bytesOf(const QVWriteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

TEST(WriteBuffer, EncodingsAreBigEndianFixedWidth) {
  // Each case writes one value into its own default buffer and must return the count of bytes
  // written. For example, putShort(0x12345) keeps the low 16 bits as 0x23 0x45, putInt(-2) gives
  // 0xFF 0xFF 0xFF 0xFE, and putDigit(12) writes only '1'.
  struct Case {
    const char* name;
    int (*put)(QVWriteBuffer&);
    std::string bytes;
  };
  const Case cases[] = {
      {"short", [](QVWriteBuffer& b) { return b.putShort(0x0213); }, std::string("\x02\x13", 2)},
      {"short keeps 16 bits", [](QVWriteBuffer& b) { return b.putShort(0x12345); }, std::string("\x23\x45", 2)},
      {"int", [](QVWriteBuffer& b) { return b.putInt(0x01020304); }, std::string("\x01\x02\x03\x04", 4)},
      {"negative int", [](QVWriteBuffer& b) { return b.putInt(-2); }, std::string("\xff\xff\xff\xfe", 4)},
      {"digit", [](QVWriteBuffer& b) { return b.putDigit(7); }, "7"},
      {"digit of 12 is its first character", [](QVWriteBuffer& b) { return b.putDigit(12); }, "1"},
      {"flag", [](QVWriteBuffer& b) { return b.putByte('Y'); }, "Y"},
      {"short text is zero-padded", [](QVWriteBuffer& b) { return b.putText("ab", 4); }, std::string("ab\0\0", 4)},
      {"text one shorter than its width ends in one zero", [](QVWriteBuffer& b) { return b.putText("abc", 4); },
       std::string("abc\0", 4)},
      {"text of exactly its width has no terminator", [](QVWriteBuffer& b) { return b.putText("abcd", 4); }, "abcd"},
      {"longer text is cut to its width", [](QVWriteBuffer& b) { return b.putText("abcdef", 4); }, "abcd"},
      {"raw", [](QVWriteBuffer& b) { return b.putBytes("\0x\0", 3); }, std::string("\0x\0", 3)},
  };
  for (const Case& c : cases) {
    QVWriteBuffer b;
    EXPECT_EQ(c.put(b), static_cast<int>(c.bytes.size())) << c.name;
    EXPECT_EQ(bytesOf(b), c.bytes) << c.name;
  }
}

TEST(WriteBuffer, RefusesWhatDoesNotFitAndWritesNothing) {
  // The buffer holds six bytes. After the first 4-byte int only two remain, so a second int, a
  // 3-byte text and the null, zero-width or negative arguments all return -9 and leave the size at
  // 4. The 2-byte short then fills the buffer exactly, and even one more byte is refused.
  QVWriteBuffer b(6);
  ASSERT_EQ(b.capacity(), 6);
  EXPECT_EQ(b.putInt(1), 4);
  EXPECT_EQ(b.putInt(2), -9);
  EXPECT_EQ(b.putText("abc", 3), -9);
  EXPECT_EQ(b.putText(nullptr, 1), -9);
  EXPECT_EQ(b.putText("a", 0), -9);
  EXPECT_EQ(b.putBytes(nullptr, 1), -9);
  EXPECT_EQ(b.putZeros(-1), -9);
  EXPECT_EQ(b.size(), 4);
  EXPECT_EQ(b.putShort(3), 2);
  EXPECT_EQ(b.putByte('N'), -9);
  EXPECT_EQ(QVWriteBuffer().capacity(), 1024);
}

TEST(ReadBuffer, DecodesEachEncoding) {
  // The sixteen bytes are short 0x0213, int -2, '7', 'A', 'Y', 'N', "abc", a zero and "zz".
  // getDigit on 'A' gives 0 yet still consumes it, since the next getFlag sees 'Y'. readText then
  // writes "abc" and puts its terminator over field[3].
  const std::string reply("\x02\x13\xff\xff\xff\xfe" "7AYNabc\0zz", 16);
  QVReadBuffer r(reply.data(), static_cast<int>(reply.size()));
  EXPECT_EQ(r.getShort(), 0x0213);
  EXPECT_EQ(r.getInt(), -2);
  EXPECT_EQ(r.getDigit(), 7);
  EXPECT_EQ(r.getDigit(), 0) << "a non-digit reads as 0";
  EXPECT_TRUE(r.getFlag());
  EXPECT_FALSE(r.getFlag());
  char field[4] = {'x', 'x', 'x', 'x'};
  EXPECT_TRUE(r.readText(field, 3));
  EXPECT_STREQ(field, "abc");
  EXPECT_EQ(r.skip(1), 1);
  EXPECT_EQ(r.remaining(), 2);
}

TEST(ReadBuffer, ReadPastTheEndKeepsPositionAndField) {
  const char reply[] = {'\x01', '\x02', '\x03'};
  // With only three bytes, each read that needs more fails without moving the position or touching
  // its destination. getShort then takes 0x0102, getDigit consumes 0x03 as 0, and with nothing
  // left the second getDigit gives -9.
  QVReadBuffer r(reply, 3);
  EXPECT_EQ(r.getInt(), -9);
  EXPECT_EQ(r.position(), 0);
  EXPECT_EQ(r.skip(4), -9);
  EXPECT_EQ(r.position(), 0);
  char field[8] = "keep";
  EXPECT_EQ(r.getBytes(field, 4), -9);
  EXPECT_EQ(r.getBytes(nullptr, 1), -9);
  EXPECT_EQ(r.getBytes(field, 0), -9);
  EXPECT_FALSE(r.readText(field, 4));
  EXPECT_STREQ(field, "keep");
  int value = 42;
  EXPECT_FALSE(r.readInt(&value));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(r.getShort(), 0x0102);
  EXPECT_EQ(r.getShort(), -9);
  EXPECT_EQ(r.getDigit(), 0);  // 0x03 is no digit
  EXPECT_EQ(r.getDigit(), -9);
  EXPECT_FALSE(r.getFlag());
}

// A reply text longer than its field is cut inside the field and terminated there.
TEST(ReadBuffer, TextIsTerminatedInsideItsField) {
  const std::string reply(384, 'p');
  // readText is told the source text is 384 bytes long. All 384 are consumed, but only 128
  // characters fit before the terminator at index 128 of the 129-byte field. The spare 'g' at
  // index 129 shows that nothing lands past the field.
  QVReadBuffer r(reply.data(), 384);
  std::vector<char> field(130, 'g');
  EXPECT_TRUE(r.readText(field.data(), 129, 384));
  EXPECT_EQ(std::string(field.data()), std::string(128, 'p'));
  EXPECT_EQ(field[129], 'g') << "nothing written past the field";
  EXPECT_EQ(r.remaining(), 0);
}

}  // namespace
