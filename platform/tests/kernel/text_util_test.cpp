// Text conversions, the GLib forwards with behaviour of their own, and the numeric helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clock.h"
#include "handset_testkit.h"
#include "varn_container.h"
#include "varn_unsupported.h"
#include "varn_util.h"

namespace {

// Reads a named file from the fixture directory; an empty result fails the test with the file's
// name but is still returned, so the caller goes on with empty text.
std::string fixture(const char* name) {
  std::string text = hs_test::readFile(std::string(FIXTURE_DIR) + "/" + name);
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

// Copies the little-endian fixture bytes straight into char16_t storage, half as many units as
// bytes, so the result matches the other fixtures only on a little-endian host.
std::u16string utf16Fixture() {
  std::string bytes = fixture("korean.utf16le");
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(&text[0], bytes.data(), bytes.size());
  return text;
}

// Each buffer has one spare element beyond the limit passed, so the terminator fits; a limit one
// short of the text must be refused with -18 in both directions.
TEST(TextConversion, LocalCodePageRoundTrip) {
  std::string cp949 = fixture("korean.cp949");
  std::u16string utf16 = utf16Fixture();
  std::u16string wide(utf16.size() + 1, u'\0');
  ASSERT_EQ(TUTL_ConvertLocalCodeToUniCode(cp949.c_str(), 0, &wide[0], static_cast<int>(utf16.size())), 1);
  EXPECT_EQ(std::u16string(wide.c_str()), utf16);
  EXPECT_EQ(TUTL_ConvertLocalCodeToUniCode(cp949.c_str(), 0, &wide[0], static_cast<int>(utf16.size()) - 1), -18);

  std::string narrow(cp949.size() + 1, '\0');
  ASSERT_EQ(TUTL_ConvertUniCodeToLocalCode(utf16.c_str(), 0, &narrow[0], static_cast<int>(cp949.size())), 1);
  EXPECT_EQ(std::string(narrow.c_str()), cp949);
  EXPECT_EQ(TUTL_ConvertUniCodeToLocalCode(utf16.c_str(), 0, &narrow[0], static_cast<int>(cp949.size()) - 1), -18);
}

// Both directions are given the UTF-8 byte count as their limit; the returned counts are units or
// bytes written, without the terminator.
TEST(TextConversion, Utf8AndUcs2RoundTrip) {
  std::string utf8 = fixture("korean.utf8");
  std::u16string utf16 = utf16Fixture();
  std::u16string ucs2(utf8.size() + 1, u'\0');
  int units = TUTL_ConvertUTF8ToUCS2(utf8.data(), static_cast<int>(utf8.size()), &ucs2[0], static_cast<int>(utf8.size()));
  ASSERT_EQ(units, static_cast<int>(utf16.size()));
  EXPECT_EQ(ucs2.substr(0, units), utf16);
  EXPECT_EQ(ucs2[units], u'\0');

  // Prefilled with 0x7f so the check on back[bytes] proves the converter wrote the terminator
  // itself.
  std::string back(utf8.size() + 1, '\x7f');
  int bytes = TUTL_ConvertUCS2ToUTF8(utf16.data(), static_cast<int>(utf16.size()), &back[0], static_cast<int>(utf8.size()));
  ASSERT_EQ(bytes, static_cast<int>(utf8.size()));
  EXPECT_EQ(back.substr(0, bytes), utf8);
  EXPECT_EQ(back[bytes], '\0');
  EXPECT_EQ(TUTL_ConvertUCS2ToUTF8(utf16.data(), static_cast<int>(utf16.size()), &back[0], bytes - 1), -1);
}

TEST(TextConversion, EdgeCases) {
  char16_t units[8];
  // The limit of 3 holds "abc" exactly, while four letters, a zero length or a null source each
  // give -9.
  EXPECT_EQ(TUTL_ConvertUTF8ToUCS2("abc", 3, units, 3), 3);
  EXPECT_EQ(std::u16string(units), u"abc");
  EXPECT_EQ(TUTL_ConvertUTF8ToUCS2("abcd", 4, units, 3), -9);
  EXPECT_EQ(TUTL_ConvertUTF8ToUCS2("abc", 0, units, 3), -9);
  EXPECT_EQ(TUTL_ConvertUTF8ToUCS2(nullptr, 1, units, 3), -9);
  // A sequence cut off by the length is not read beyond it.
  EXPECT_EQ(TUTL_ConvertUTF8ToUCS2("a\xEA\xB0", 2, units, 7), 1);
  // Only the leading 'a' is converted and terminated right after it; the cut tail adds nothing.
  EXPECT_EQ(units[1], u'\0');

  char bytes[8];
  const char16_t e9[] = {0xE9}, ac00[] = {0xAC00};
  EXPECT_EQ(TUTL_ConvertUCS2ToUTF8(e9, 1, bytes, 7), 2);
  EXPECT_STREQ(bytes, "\xC3\xA9");
  EXPECT_EQ(TUTL_ConvertUCS2ToUTF8(ac00, 1, bytes, 7), 3);
  EXPECT_STREQ(bytes, "\xEA\xB0\x80");
  // A character needing three bytes with room for only two fails with -1.
  EXPECT_EQ(TUTL_ConvertUCS2ToUTF8(ac00, 1, bytes, 2), -1);
  EXPECT_EQ(TUTL_ConvertUCS2ToUTF8(ac00, 0, bytes, 7), -9);

  // An empty text counts as failure, as null does, rather than as length 0.
  EXPECT_EQ(TUTL_Utf8StrLen(""), -1);
  EXPECT_EQ(TUTL_Utf8StrLen(nullptr), -1);
  EXPECT_EQ(TUTL_Utf8StrLen("가나a"), 3);
  char copy[16] = {};
  // The count is in characters, not bytes: 2 copies the first two syllables and terminates the
  // copy; a count of 0 is -9.
  EXPECT_EQ(TUTL_Utf8StrnCpy(copy, "가나다", 2), 1);
  EXPECT_STREQ(copy, "가나");
  EXPECT_EQ(TUTL_Utf8StrnCpy(copy, "x", 0), -9);
}

TEST(GlibForwards, OwnBehaviour) {
  // These forwards differ from each other: a null single list has length -1, a null double list 0.
  EXPECT_EQ(TSList_length(nullptr), -1);
  EXPECT_EQ(TList_length(nullptr), 0u);
  GSList* list = TSList_append(nullptr, GINT_TO_POINTER(1));
  list = TSList_prepend(list, GINT_TO_POINTER(2));
  EXPECT_EQ(TSList_length(list), 2);
  EXPECT_EQ(TSList_nth_data(list, 0), GINT_TO_POINTER(2));
  TSList_free(list);

  GHashTable* table = THash_table_new(TStr_hash, reinterpret_cast<GEqualFunc>(g_str_equal));
  THash_table_insert(table, const_cast<char*>("k"), GINT_TO_POINTER(5));
  // Removal answers 1 while the key is there and 0 once it is gone.
  EXPECT_EQ(THash_table_remove(table, "k"), 1);
  EXPECT_EQ(THash_table_remove(table, "k"), 0);
  THash_table_destroy(table);

  // The character behind the first one, cut to 16 bits; a text that ends
  // within or right after its first character gives 0 and is not read beyond.
  struct CharCase {
    const char* text;
    gssize maxLength;  // -2: the unvalidated call
    gunichar code;
  } chars[] = {
      {"가나", -2, 0xB098},
      {"a\xF0\x9F\x98\x80", -2, 0xF600},
      {"가", -2, 0},
      {"", -2, 0},
      {"\xEA", -2, 0},
      {"가", 0, 0xFFFE},
      {"\xEA\xB0", 2, 0xFFFF},
      {"가나", -1, 0xB098},
      {"가나", 3, 0},
      {"가나", 6, 0xB098},
  };
  // A maxLength of -2 picks the unvalidated call; any other value is passed on as the length
  // limit. For "a" and a four-byte sequence, the second character lies above 16 bits and only
  // 0xF600 remains.
  for (const auto& c : chars) {
    gunichar code = c.maxLength == -2 ? TUtf8_get_char(c.text) : TUtf8_get_char_validated(c.text, c.maxLength);
    EXPECT_EQ(code, c.code) << c.text << " " << c.maxLength;
  }
  // The byte 0xFF never occurs in UTF-8, so validating the terminated text fails.
  EXPECT_EQ(TUtf8_validate("\xFF", -1, nullptr), 0);

  // Even an empty text gets an allocated key, which must be freed with g_free.
  gchar* key = TUtf8_collate_key("", 0);
  ASSERT_NE(key, nullptr);
  g_free(key);
  gchar* composed = TUtf8_normalize("\xE1\x84\x80\xE1\x85\xA1", -1, 99);  // jamo, default mode keeps them apart
  EXPECT_STREQ(composed, "\xE1\x84\x80\xE1\x85\xA1");
  g_free(composed);
  composed = TUtf8_normalize("\xE1\x84\x80\xE1\x85\xA1", -1, 1);  // default-compose
  EXPECT_STREQ(composed, "가");
  g_free(composed);
}

TEST(Helpers, NumbersFormattingAndTime) {
  // Halves go upward, so -2.5 becomes -2, not -3.
  EXPECT_EQ(TRoundf(2.5), 3.0);
  EXPECT_EQ(TRoundf(-2.5), -2.0);
  EXPECT_EQ(TRoundf(0.0), 0.0);
  // Zero gives -1 rather than an infinity; for 4 the answer is only required within 0.002 of 0.5.
  EXPECT_EQ(TInvsqrtf(0), -1.0);
  EXPECT_NEAR(TInvsqrtf(4.0), 0.5, 0.002);

  char small[8];
  std::memset(small, 'x', sizeof small);
  // With size 4 three characters and the terminator are kept, and the count kept, 3, is returned
  // instead of the 5 the full text needs; small[4] untouched shows nothing is written past the
  // size.
  EXPECT_EQ(TSnprintf(small, 4, "%s", "abcde"), 3);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(small[4], 'x');
  char buffer[32];
  EXPECT_EQ(TSprintf(buffer, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(buffer, "12-ab");

  // FILETIME counts 100 ns ticks; this offset is 1970 in those ticks, so 10,000,000 ticks past it,
  // one second, give 10 tenths.
  const uint64_t kUnixEpoch = 116444736000000000ull;
  struct Case {
    uint64_t fileTime;
    int64_t tenths;
  } cases[] = {
      {kUnixEpoch + 10000000ull, 10},
      {kUnixEpoch, 0},
      // 2038-01-19 and later: beyond the low 32 bits of the count.
      {kUnixEpoch + 2147483648ull * 10000000ull, 21474836480ll},
  };
  for (const auto& c : cases) {
    // The count is split into low and high DWORDs, so the last case tests the high word.
    FILETIME ft{static_cast<DWORD>(c.fileTime), static_cast<DWORD>(c.fileTime >> 32)};
    EXPECT_EQ(varn::tenthsSince1970(ft), c.tenths);
  }
  EXPECT_GT(TGetTime(), 17000000000ll);  // after 2023
}

// An unsupported call either answers -16 or hands back its first argument unchanged, as 42 and -7
// show.
TEST(Unsupported, AnswerNotSupportedOrTheirFirstArgument) {
  EXPECT_EQ(TFS_Sync(), -16);
  EXPECT_EQ(TWIN_SetProperty(1, "x", 3), -16);
  EXPECT_EQ(TTM_RegisterAlarm(nullptr), -16);
  EXPECT_EQ(TWIN_EndDrag(42), 42);
  EXPECT_EQ(TKNL_UnsetInterruptProfile(-7, 1), -7);
}

}  // namespace
