// Toolkit string: capacity classes, sharing and copy-on-write, Korean double-byte cutting, searching, comparing.
// The Korean cases are written in UTF-8 and turned into CP949 with iconv; results go back through iconv, which
// refuses any text with a character cut in two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korean_text.h"
#include "t_string.h"

namespace {

using korean_text::convert;

// A CP949 string from UTF-8 text.
TString K(const char* utf8) { return TString(convert(utf8, "CP949", "UTF-8").c_str()); }

// The UTF-8 form of a CP949 string; fails the test when the text holds a broken character.
std::string U(const TString& s) {
  bool ok = false;
  // The byte count is passed explicitly, so the whole buffer is checked; the converter clears ok
  // when a trailing or split double-byte character cannot be read, and that fails the calling
  // test.
  std::string out = convert(std::string(s.c_str(), static_cast<size_t>(s.length())), "UTF-8", "CP949", &ok);
  EXPECT_TRUE(ok) << "broken CP949 text";
  return out;
}

// Capacities round up to a power of two from 32 through 512; above 512 the capacity is the exact
// length, so 200 bytes get 256 but 513 bytes get 513.
TEST(TStringBuffers, CapacityClasses) {
  struct Case {
    int length, capacity;
  } cases[] = {{1, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 128}, {128, 128}, {200, 256},
               {256, 256}, {257, 512}, {512, 512}, {513, 513}, {4000, 4000}, {65535, 65535}};
  for (const Case& c : cases) {
    TString s(std::string(static_cast<size_t>(c.length), 'x').c_str());
    EXPECT_EQ(s.length(), c.length);
    EXPECT_EQ(s.capacity(), c.capacity) << c.length;
  }
}

// Sixteen bits is the length limit: a 65536-byte text leaves a new string empty, and setBytes,
// assignment and getBuffer refuse it while keeping the old text.
TEST(TStringBuffers, LengthsBeyondSixteenBitsAreRefused) {
  std::string big(65536, 'y');
  TString s(big.c_str());
  EXPECT_TRUE(s.isEmpty());
  TString t("keep");
  EXPECT_FALSE(t.setBytes(big.data(), 65536));
  t = big.c_str();
  EXPECT_STREQ(t.c_str(), "keep");
  EXPECT_EQ(t.getBuffer(65536), nullptr);

  TString full(std::string(65535, 'z').c_str());
  // Appends to a string already at 65535 bytes are dropped whole, so "x" + full keeps only the
  // 1-byte left side.
  full += 'a';
  full += "bc";
  full += TString("d");
  EXPECT_EQ(full.length(), 65535);
  EXPECT_EQ((full + "x").length(), 65535);
  EXPECT_EQ((TString("x") + full).length(), 1);
  TString many(std::string(40000, 'a').c_str());
  // Replacing 40000 single bytes with two each would need 80000 bytes, so replace hands back the
  // original buffer untouched.
  EXPECT_EQ(many.replace(TString("a"), TString("bb")).buffer(), many.buffer());  // 80000 bytes would not fit
}

TEST(TStringBuffers, EmptyStringsShareOnePermanentBuffer) {
  // Default, empty, null and NUL-character strings all take the permanent empty buffer, so no
  // allocation happens; its share count sits at the permanent mark 65535.
  unsigned long before = jepAllocationCount();
  TString a, b(""), c(static_cast<const char*>(nullptr)), d('\0');
  TString e(a);
  b = "";
  e = c;
  EXPECT_EQ(jepAllocationCount(), before);
  for (const TString* s : {&a, &b, &c, &d, &e}) {
    EXPECT_EQ(s->buffer(), a.buffer());
    EXPECT_EQ(s->shareCount(), 65535);
    EXPECT_STREQ(s->c_str(), "");
  }
}

TEST(TStringBuffers, CopiesShareAndTheBufferIsFreedOnce) {
  TString* a = new TString("abc");
  TString* b = new TString(*a);
  TString* c = new TString();
  *c = *b;
  // One buffer, three sharers; deleting two must leave count 1 so the last delete frees it exactly
  // once.
  EXPECT_EQ(a->shareCount(), 3);
  EXPECT_EQ(a->buffer(), c->buffer());
  delete a;
  delete c;
  EXPECT_EQ(b->shareCount(), 1);
  delete b;  // the sanitizer reports a second free or a leak
}

TEST(TStringBuffers, ShareCountNeverReachesThePermanentMark) {
  TString s("popular");
  // The original plus 65533 copies make 65534 sharers; one more would reach the permanent mark
  // 65535, so the next copy gets its own buffer instead.
  std::vector<TString> copies(65533, s);
  EXPECT_EQ(s.shareCount(), 65534);
  TString extra(s);
  EXPECT_NE(extra.buffer(), s.buffer());  // a buffer of its own instead of a wrapped count
  EXPECT_STREQ(extra.c_str(), "popular");
  TString assigned;
  assigned = s;
  EXPECT_EQ(s.shareCount(), 65534);
  EXPECT_STREQ(assigned.c_str(), "popular");
  // Only the vector's copies held the shared buffer; extra and assigned had their own, so clearing
  // returns the count to 1.
  copies.clear();
  EXPECT_EQ(s.shareCount(), 1);
}

TEST(TStringBuffers, AppendInPlaceOrCopyOnWrite) {
  TString a("abc");
  unsigned long before = jepAllocationCount();
  // "abc" fits in a 32-byte buffer with one sharer, so appending writes in place without
  // allocating.
  a += 'd';
  EXPECT_EQ(jepAllocationCount(), before);
  EXPECT_STREQ(a.c_str(), "abcd");

  TString shared(a);
  // The buffer is shared, so appending copies first and the other sharer keeps "abcd".
  a += "ef";
  EXPECT_STREQ(a.c_str(), "abcdef");
  EXPECT_STREQ(shared.c_str(), "abcd");
  EXPECT_NE(a.buffer(), shared.buffer());

  TString self("xy");
  // Appending a string to itself: "xy" becomes "xyxy", then its own tail from the second byte,
  // "yxy", gives "xyxyyxy"; the source must be read before the buffer is replaced.
  self += self;
  self += self.c_str() + 1;
  EXPECT_STREQ(self.c_str(), "xyxyyxy");

  TString big(std::string(513, 'q').c_str());
  big += "r";  // exact capacity above 512: a new buffer every time
  // Above 512 bytes each append allocates the exact new length, 513 plus 1.
  EXPECT_EQ(big.capacity(), 514);
}

TEST(TStringBuffers, SetCharAtChangesOnlyThisString) {
  TString a("abc");
  TString b(a);
  // Writing a byte unshares first, so a keeps "abc" and is left alone on its buffer.
  b.setCharAt(1, 'X');
  EXPECT_STREQ(a.c_str(), "abc");
  EXPECT_STREQ(b.c_str(), "aXc");
  EXPECT_EQ(a.shareCount(), 1);
  // Indexes at or past the length, or negative, are ignored by setCharAt and read back as 0 by
  // charAt.
  b.setCharAt(3, 'Z');
  b.setCharAt(-1, 'Z');
  EXPECT_STREQ(b.c_str(), "aXc");
  EXPECT_EQ(a.charAt(0), 'a');
  EXPECT_EQ(a.charAt(3), 0);
  EXPECT_EQ(a.charAt(-1), 0);
  // charAt works on bytes: index 0 of a double-byte character is its lead byte.
  EXPECT_EQ(K("가").charAt(0), static_cast<char>(0xB0));
}

TEST(TStringBuffers, CopyFromWritesIntoTheSharedBuffer) {
  TString a("short");
  TString b(a);
  std::string forty(40, 'w');
  // Unlike setCharAt, copyFrom writes into the shared buffer, so b sees the 40-byte text even
  // though it outgrew the old buffer, and then the shorter "tiny".
  ASSERT_TRUE(a.copyFrom(TString(forty.c_str())));
  EXPECT_EQ(a.length(), 40);
  EXPECT_EQ(b.length(), 40);  // every sharer sees the new text
  EXPECT_EQ(std::string(b.c_str()), forty);
  ASSERT_TRUE(a.copyFrom(TString("tiny")));
  EXPECT_STREQ(b.c_str(), "tiny");

  TString empty;
  // Copying empty into the permanent buffer leaves it untouched; copying "now" gives the string a
  // buffer of its own.
  ASSERT_TRUE(empty.copyFrom(TString()));  // the permanent empty buffer is never written
  EXPECT_EQ(empty.buffer(), TString().buffer());
  EXPECT_STREQ(TString().c_str(), "");
  ASSERT_TRUE(empty.copyFrom(TString("now")));
  EXPECT_STREQ(empty.c_str(), "now");
}

TEST(TStringBuffers, GetBufferGivesAPrivateAreaOfTheLength) {
  TString a("hello world");
  TString keep(a);
  // getBuffer unshares and sets the length to the request, cutting "hello world" to "hello";
  // writes through the area do not reach keep.
  char* area = a.getBuffer(5);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(a.length(), 5);
  EXPECT_STREQ(a.c_str(), "hello");
  area[0] = 'j';
  EXPECT_STREQ(keep.c_str(), "hello world");
  EXPECT_STREQ(a.c_str(), "jello");
  a.getBuffer(0);
  EXPECT_TRUE(a.isEmpty());
}

TEST(TStringCp949, SubstringNeverCutsACharacter) {
  struct Case {
    const char* text;
    int begin, end;
    const char* expected;
  } cases[] = {
      {"a가b", 0, 2, "a"},        {"a가b", 1, 3, "가"},      {"a가b", 2, 4, "b"},      {"a가b", 0, 9, "a가b"},
      {"가나다", 1, 5, "나"},      {"가나다", -3, 2, "가"},   {"가나다", 3, 3, ""},     {"가나다", 6, 8, ""},
      {"가나다", 2, 1, ""},        {"갂A", 1, 3, "A"},        {"한글 text", 0, 5, "한글 "}, {"abc", 1, 2, "b"},
  };
  for (const Case& c : cases) {
    // Offsets are bytes: a begin inside a double-byte character moves forward past it and an end
    // inside one moves back before it, e.g. "가나다" from 1 to 5 becomes bytes 2..4, "나"; a negative
    // begin clamps to 0 and an empty or reversed range gives "".
    TString s = K(c.text);
    EXPECT_EQ(U(s.substring(c.begin, c.end)), c.expected) << c.text << " " << c.begin << ".." << c.end;
  }
  TString whole = K("a가b");
  // A range covering the whole string returns the same buffer instead of a copy.
  EXPECT_EQ(whole.substring(0, 9).buffer(), whole.buffer());
  EXPECT_EQ(U(whole.slice(1, 3)), "가");
  EXPECT_EQ(U(K("가나다").substring(2)), "나다");
  EXPECT_EQ(U(K("가나다").substring(3)), "다");
}

TEST(TStringCp949, CharacterCount) {
  struct Case {
    const char* text;
    int chars;
  } cases[] = {{"a가b", 3}, {"", 0}, {"한글", 2}, {"갂A", 2}, {"abc", 3}};
  for (const Case& c : cases) EXPECT_EQ(K(c.text).charCount(), c.chars) << c.text;
  // A lead byte with no byte after it counts as one character, and substring keeps it.
  EXPECT_EQ(TString("a\xB0").charCount(), 2);  // a lead byte at the very end stands alone
  EXPECT_EQ(TString("a\xB0").substring(0, 2).length(), 2);
}

TEST(TStringCp949, SearchFindsWholeCharactersOnly) {
  // 갂 is 81 41: its second byte is the letter A, which must not be found inside it.
  struct Case {
    const char* text;
    const char* pattern;
    int from, index;
  } cases[] = {
      {"갂A", "A", 0, 2},   {"갂", "A", 0, -1},     {"가나다", "나", 0, 2}, {"가나다", "나", 1, 2},
      {"가나다", "나", 3, -1}, {"가나다", "", 2, 2}, {"abcabc", "bc", 2, 4}, {"abc", "c", 4, -1},
      {"abc", "z", 0, -1},  {"갵a갵", "a", 0, 2},
  };
  for (const Case& c : cases) {
    TString s = K(c.text);
    // A from inside a character moves to the next whole one, so "가나다" from 3 finds no "나"; an
    // empty pattern matches at from itself.
    EXPECT_EQ(s.indexOf(K(c.pattern), c.from), c.index) << c.text << " / " << c.pattern;
    if (std::string(c.pattern).size() == 1) {
      EXPECT_EQ(s.indexOf(c.pattern[0], c.from), c.index) << c.text << " / char " << c.pattern;
    }
  }
  // Searching for the NUL byte finds the terminator at the length; a from past the length gives
  // -1.
  EXPECT_EQ(TString("abc").indexOf('\0'), 3);
  EXPECT_EQ(TString("abc").indexOf('\0', 4), -1);
}

TEST(TStringCp949, CountAndReplace) {
  EXPECT_EQ(K("갂A갂").count('A'), 1);
  EXPECT_EQ(K("갂A갂A").count(TString("A")), 2);
  // Matches are counted without overlap, left to right; an empty pattern counts 0.
  EXPECT_EQ(TString("aaaa").count(TString("aa")), 2);
  EXPECT_EQ(TString("abc").count(TString()), 0);
  EXPECT_EQ(TString("banana").count('a'), 3);

  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"갂A", "A", "x", "갂x"}, {"가나다", "나", "ab", "가ab다"}, {"aaa", "aa", "b", "ba"},
      {"한글", "글", "", "한"}, {"abc", "z", "y", "abc"},
  };
  // Replacement also runs left to right without overlap: "aaa" with "aa" to "b" gives "ba".
  for (const Case& c : cases) EXPECT_EQ(U(K(c.text).replace(K(c.from), K(c.to))), c.expected) << c.text;
  TString s("abc");
  // With an empty pattern or no match, replace returns the same buffer.
  EXPECT_EQ(s.replace(TString(), TString("x")).buffer(), s.buffer());
  EXPECT_EQ(s.replace(TString("z"), TString("x")).buffer(), s.buffer());
  EXPECT_TRUE(TString().replace(TString("a"), TString("b")).isEmpty());
}

TEST(TStringCp949, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int sign;        // of compareTo
    int ignoreCase;  // sign of compareToIgnoreCase
  } cases[] = {
      {"getThis", "GETTHIS", 1, 0}, {"abc", "ab", 1, 1},     {"ab", "abc", -1, -1},   {"가", "나", -1, -1},
      {"가", "a", 1, -1},           {"갂", "갵", -1, -1},   {"{", "[", 1, 0},       {"한글", "한글", 0, 0},
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    TString a = K(c.a);
    TString b = K(c.b);
    // compareTo puts the double-byte 가 after ASCII a, so its bytes order as unsigned; the
    // ignore-case column differs there and treats "{" and "[" as equal, as each row records.
    EXPECT_EQ(sign(a.compareTo(b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(a.compareToIgnoreCase(b)), c.ignoreCase) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(TString("abc").compareToIgnoreCase("AB"), 1);
  // A null argument orders before any text.
  EXPECT_EQ(TString("abc").compareTo(static_cast<const char*>(nullptr)), 1);
  EXPECT_TRUE(TString("abc") == "abc");
  EXPECT_TRUE(TString("abc") != "abd");
  EXPECT_TRUE(K("한글").startsWith(K("한")));
  EXPECT_FALSE(TString("ab").startsWith("abc"));
  EXPECT_TRUE(TString("abc").endsWith("bc"));
  EXPECT_FALSE(TString("bc").endsWith("abc"));
  EXPECT_TRUE(TString("abc").endsWith(""));
}

TEST(TStringCp949, CaseConversionLeavesDoubleByteCharactersAlone) {
  EXPECT_EQ(U(K("갵a").toUpperCase()), "갵A");
  EXPECT_EQ(U(K("갂A").toLowerCase()), "갂a");
  TString same = K("가나 123");
  // When no single-byte letter changes, the conversions return the same buffer.
  EXPECT_EQ(same.toUpperCase().buffer(), same.buffer());
  EXPECT_EQ(same.toLowerCase().buffer(), same.buffer());
  EXPECT_STREQ(TString("MiXeD").toLowerCase().c_str(), "mixed");
}

TEST(TStringCp949, RemoveTakesWholeCharacters) {
  struct Case {
    const char* text;
    int begin, count;
    const char* expected;
  } cases[] = {
      {"가나다", 1, 1, "나다"}, {"가나다", 2, 2, "가다"}, {"가나다", 3, 2, "가"}, {"abcdef", 1, 2, "adef"},
      {"abc", -2, 1, "bc"},     {"abc", 1, 100, "a"},     {"abc", 5, 1, "abc"},   {"abc", 1, -1, "abc"},
  };
  // Here the range widens to whole characters: a begin inside one moves back to its lead byte and
  // an end inside one moves past it, so "가나다" from 3 for 2 takes bytes 2..5, "나다"; a count running
  // past the end stops there, and a begin past the end or a negative count changes nothing.
  for (const Case& c : cases) EXPECT_EQ(U(K(c.text).remove(c.begin, c.count)), c.expected) << c.text;
}

TEST(TStringOps, TrimDigitsNumbersAndConcatenation) {
  EXPECT_STREQ(TString("  a b  ").trim().c_str(), "a b");
  // Trimming takes only spaces, so the tab stays.
  EXPECT_STREQ(TString("\ta ").trim().c_str(), "\ta");
  EXPECT_STREQ(TString("  x").trimLeft().c_str(), "x");
  EXPECT_STREQ(TString("x  ").trimRight().c_str(), "x");
  EXPECT_EQ(U(K(" 한글 ").trim()), "한글");
  EXPECT_STREQ(TString("010-1234-5678").extractDigits().c_str(), "01012345678");
  EXPECT_TRUE(TString("none").extractDigits().isEmpty());
  EXPECT_STREQ(TString::valueOf(-12).c_str(), "-12");
  EXPECT_STREQ(TString::valueOf(0).c_str(), "0");
  // toInt reads the leading sign and digits and stops at the first other byte.
  EXPECT_EQ(TString("42abc").toInt(), 42);
  EXPECT_EQ(TString("-7").toInt(), -7);
  EXPECT_STREQ((TString("ab") + TString("cd")).c_str(), "abcd");
  EXPECT_STREQ(("x" + TString("y")).c_str(), "xy");
  EXPECT_STREQ((TString("y") + "z").c_str(), "yz");
  EXPECT_STREQ(('a' + TString("b")).c_str(), "ab");
  EXPECT_STREQ((TString("b") + 'c').c_str(), "bc");
  EXPECT_STREQ((TString() + TString()).c_str(), "");
}

TEST(TStringOps, ArraysUseTheToolkitHeap) {
  unsigned long before = jepAllocationCount();
  TString* many = new TString[4];
  // The array counts as a single toolkit allocation; its elements start on the permanent empty
  // buffer and allocate nothing.
  EXPECT_EQ(jepAllocationCount(), before + 1);
  many[3] = "last";
  delete[] many;
}

}  // namespace
