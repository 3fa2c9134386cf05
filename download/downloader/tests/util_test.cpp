// The font choice, shortened titles, files and the notice numbers.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "dlui_notice.h"
#include "dlui_util.h"
#include "handset_testkit.h"
#include "home_folders.h"
#include "varn_fs.h"

namespace {

// UTF-8 text in CP949, as the handset keeps it.
std::string cp949(const std::string& utf8) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  std::string out(in.size() * 2 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

TEST(DlUtil, FontChoiceFromTheList) {
  struct Case {
    std::string list;
    int result;
    std::string face;
  } cases[] = {
      {"Arial,NanumGothic", 0, "Arial"},                            // first of a comma list
      {"NanumGothic", 0, "NanumGothic"},                            // no comma: the whole list
      {"Arial,Kivo style,gothic", 0, "gothic"},                     // preference order, not list order
      {"Arial,MyGothicFace", 0, "Arial"},                           // the case of "gothic" counts
      {"Tahoma,gothicX", 0, "gothic"},                              // found anywhere, inside a name too
      {cp949("바탕,굴림체"), 0, cp949("굴림")},                      // "굴림" occurs inside "굴림체"
      {cp949("굴림,고딕"), 0, cp949("고딕")},                        // the most preferred wins
      {std::string(70, 'F'), -1, ""},                               // 70-byte name
      {std::string(63, 'F') + ",x", 0, std::string(63, 'F')},       // the longest that fits
      {std::string(64, 'F') + ",x", -1, ""},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    char out[DLUI_FACE_SIZE] = "junk";
    EXPECT_EQ(Util_PickFont(c.list.c_str(), out), c.result) << c.list;
    EXPECT_EQ(std::string(out), c.face) << c.list;
  }
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DlUtil, ShortenedTitlesEndOnACharacter) {
  const std::string ga = cp949("가");  // two bytes, both with the high bit
  const std::string gak = "\x81\x41";   // a character whose trail byte is "A"
  struct Case {
    std::string title, expected;
  } cases[] = {
      {std::string(31, 'a'), std::string(31, 'a')},
      {std::string(32, 'a'), std::string(27, 'a') + "..."},
      {std::string(40, 'a'), std::string(27, 'a') + "..."},
      // Thirteen characters fill 26 bytes; the 27th byte starts the fourteenth.
      {repeat(ga, 20), repeat(ga, 14) + "..."},
      // One ASCII byte first: the 27th byte is a trail byte with its high bit
      // set; it ends a character, so 27 bytes are kept, not 28.
      {"a" + repeat(ga, 20), "a" + repeat(ga, 13) + "..."},
      // Trail bytes in the ASCII range belong to their lead byte.
      {"a" + repeat(gak, 20), "a" + repeat(gak, 13) + "..."},
      {"ab" + repeat(gak, 20), "ab" + repeat(gak, 13) + "..."},
  };
  for (const Case& c : cases) {
    char out[DLUI_TITLE_SIZE + 4];
    ASSERT_EQ(_modifyTitle(c.title.c_str(), out), 1);
    EXPECT_EQ(std::string(out), c.expected) << c.title.size();
    EXPECT_LT(std::string(out).size(), static_cast<size_t>(DLUI_TITLE_SIZE));
  }
  char out[DLUI_TITLE_SIZE];
  EXPECT_EQ(_modifyTitle(nullptr, out), -1);
  EXPECT_EQ(_modifyTitle("x", nullptr), -1);
}

class DlUtilRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    omadl_test::makeHomeFolders();
  }
  std::string root;
};

TEST_F(DlUtilRoot, FilesAndFolders) {
  EXPECT_GE(Util_Mkdir("dltest"), 0);
  EXPECT_EQ(Util_IsDir("dltest"), 1);
  ASSERT_GE(Util_WriteFile("dltest/a.dat", "wb", "hello", 5), 0);
  char native[1024] = {};
  ASSERT_EQ(TFS_GetSystemAbsPath("dltest/a.dat", native, sizeof native), 1);
  EXPECT_EQ(hs_test::readFile(root + "/fs" + native), "hello");
  EXPECT_EQ(Util_WriteFile("missing/a.dat", "wb", "x", 1), -1);
  EXPECT_GE(Util_RemoveFile("dltest/a.dat"), 0);
  EXPECT_EQ(Util_RemoveFile("dltest/a.dat"), -1);
  char face[DLUI_FACE_SIZE];
  EXPECT_GE(Util_GetAvailFont(face), 0);
  EXPECT_STRNE(face, "");
}

TEST_F(DlUtilRoot, UnknownNoticeNumbersShowNothing) {
  g_dlui = DLUIContext{};
  for (int number : {1, 2, 6, 9}) EXPECT_EQ(DLUI_PopupOneBtn(number, nullptr), -1) << number;
  EXPECT_EQ(DLUI_PopupNoBtn(3), -1);
  EXPECT_EQ(DLUI_PopupTwoBtn(0, nullptr, nullptr, nullptr, 5), -1);
  EXPECT_EQ(g_dlui.hPopup, 0);
}

}  // namespace
