// The command-line splitter: quoting, blanks, and the table's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

// Runs the splitter and collects its counted entries, checking that each counted entry is non-null
// and that every slot from the count up to kMaxArguments is null; it returns an empty list when no
// table comes back.
std::vector<std::string> split(const std::string& line) {
  int count = -1;
  char** table = nullptr;
  splitNarrowCommandLine(line.data(), line.size(), &count, &table);
  std::vector<std::string> out;
  EXPECT_NE(table, nullptr);
  if (!table) return out;
  for (int i = 0; i < count; ++i) {
    EXPECT_NE(table[i], nullptr) << "entry " << i << " counted but empty";
    if (table[i]) out.push_back(table[i]);
  }
  for (int i = count; i < kMaxArguments; ++i) EXPECT_EQ(table[i], nullptr) << "entry " << i << " filled, not counted";
  freeArgumentTable(table);
  return out;
}

using Words = std::vector<std::string>;

// A closing quote ends the word, so ab"cd ef"gh gives "abcd ef" then "gh"; an empty pair of quotes
// yields no entry, and an unclosed quote runs to the end of the line.
TEST(CommandLine, Splitting) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {"VARN_NORMAL_ a b c", {"VARN_NORMAL_", "a", "b", "c"}},
      {"ab\"cd ef\"gh", {"abcd ef", "gh"}},
      {"  a   b  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"a b\"  c ", {"a b", "c"}},
      {"\"\"", {}},
      {"a \"\" b", {"a", "b"}},
      {"\"x\"", {"x"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"a\"b\"c", {"ab", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.line), c.words) << c.line;
}

TEST(CommandLine, TableAndArgumentLimits) {
  std::string many;
  // Twenty-five words go in, and only the first twenty are kept.
  for (int i = 0; i < 25; ++i) many += "w" + std::to_string(i) + " ";
  Words words = split(many);
  ASSERT_EQ(words.size(), 20u);
  EXPECT_EQ(words.back(), "w19");

  // An argument buffer holds 1023 bytes plus its terminator: the 1023 x's fit whole, the 1500 y's
  // are cut to 1023, and "z" still splits after them.
  std::string exact(1023, 'x'), over(1500, 'y');
  words = split(exact + " " + over + " z");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], exact);
  EXPECT_EQ(words[1], std::string(1023, 'y'));  // cut at the buffer, the rest refused
  EXPECT_EQ(words[2], "z");

  // Double-byte text (code page 949) is cut before a character that would not fit whole.
  struct Cut {
    // The lead byte 0xB0 takes the next byte as its trail. After 1022 a's only one byte is left,
    // so the pair is dropped. After 1021 a's the pair fits exactly, and so does 0xB0 followed by
    // "b".
    std::string argument, kept;
  } cuts[] = {
      {std::string(1022, 'a') + "\xB0\xA1", std::string(1022, 'a')},
      {std::string(1021, 'a') + "\xB0\xA1" + "b", std::string(1021, 'a') + "\xB0\xA1"},
      {std::string(1021, 'a') + "\xB0\xA1\xB0\xA1", std::string(1021, 'a') + "\xB0\xA1"},
      {std::string(1022, 'a') + "\xB0" + "b", std::string(1022, 'a')},
      {std::string(1021, 'a') + "\xB0" + "bc", std::string(1021, 'a') + "\xB0" + "b"},
  };
  for (const Cut& c : cuts) {
    words = split(c.argument + " z");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], c.kept) << c.argument.size();
    EXPECT_EQ(words[1], "z");
  }
}

}  // namespace
