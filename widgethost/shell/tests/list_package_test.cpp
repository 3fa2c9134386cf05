// A widget package with lists, made with zip and run by the host on a fresh handset: a 200-row simple list whose
// digit key 3 focuses and acts on the third row, shown with the focus bar on the screen; a tap choosing a row of a
// radio list; a swipe that flings the long list and takes the focus bar away; and a list box whose row holds a
// text and an image, the SELECT key reaching the image's click handler.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

const char kMain[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<widget name=\"widget\" mainXML=\"page.xml\" onStart=\"onStart\"/>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>List Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";
const char kScript[] =
    "function onStart() { print('lists started'); }\n"
    "function onLong(o, i) { print('long selected ' + i); }\n"
    "function onChoice(o, i) { print('choice selected ' + i + ' ' + c0.checked + c1.checked + c2.checked); }\n"
    "function onImage(o) { print('image clicked ' + o.name); return true; }\n";

// The page: the long list on top, the radio list under it, the list box at the bottom.
std::string page() {
  std::string rows;
  for (int i = 0; i < 200; ++i)
    rows += "<simplelistitem name=\"r" + std::to_string(i) + "\" text=\"row " + std::to_string(i) + "\"/>";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<window name=\"page\" x=\"0\" y=\"0\" width=\"480\" height=\"800\" bgColor=\"#FFFFFF\">"
         "<simplelistbox name=\"long\" x=\"0\" y=\"0\" width=\"480\" height=\"360\" onItemSelected=\"onLong\">" +
         rows +
         "</simplelistbox>"
         "<simplelistbox name=\"choice\" x=\"0\" y=\"400\" width=\"480\" height=\"120\" listType=\"RADIO\""
         " onItemSelected=\"onChoice\"><simplelistitem name=\"c0\" text=\"first\"/>"
         "<simplelistitem name=\"c1\" text=\"second\"/><simplelistitem name=\"c2\" text=\"third\"/></simplelistbox>"
         "<listbox name=\"box\" x=\"0\" y=\"560\" width=\"480\" height=\"200\" itemHeight=\"60\">"
         "<listitem name=\"li\"><text name=\"caption\" x=\"0\" y=\"0\" width=\"300\" height=\"60\" text=\"picture\""
         " focusable=\"false\"/><image name=\"pic\" x=\"320\" y=\"5\" width=\"50\" height=\"50\" onClick=\"onImage\"/>"
         "</listitem></listbox></window>";
}

uint32_t colourAt(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}
// The 16-bit screen keeps 5, 6 and 5 bits.
bool sameColour(uint32_t a, uint32_t b) { return ((a ^ b) & 0xF8FCF8) == 0; }

// Screenshots until the point shows (or, with `shows` false, stops showing) the colour.
bool waitForColour(const std::string& file, int x, int y, uint32_t colour, bool shows = true) {
  return hs_test::waitFor([&] {
    hs_test::RgbImage shot;
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
    return sameColour(colourAt(shot, x, y), colour) == shows;
  }, 15000);
}

constexpr uint32_t kFocusBar = 0x3A6EA5;

TEST(ListPackage, NumbersTapsSwipesAndRowsWithPictures) {
  std::string root = hs_test::makeRoot();
  ASSERT_TRUE(packWidget(root + "/list-package", "lists.widget",
                         {{"main.xml", kMain}, {"widget.manifest", kManifest}, {"page.xml", page()},
                          {"main.js", kScript}}));
  std::string out = root + "/host.out";
  hs_test::Programs programs;
  HANDLE host = startHostWithOutput(programs, u"VARN_NORMAL_ /My Storage/lists.widget", out);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(hs_test::waitForLine(out, "lists started", 30000)) << hs_test::readFile(out);
  std::string shot = root + "/shot.png";
  // Digit 3 focuses the third row (rows of 30 from the list's top) and acts on it; the focus bar shows there.
  ASSERT_EQ(hs_test::ctl("key tap 3"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "long selected 2")) << hs_test::readFile(out);
  EXPECT_TRUE(waitForColour(shot, 400, 2 * 30 + 15, kFocusBar));
  // A tap on the radio list's second row chooses it.
  ASSERT_EQ(hs_test::ctl("touch tap 200 445"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "choice selected 1 falsetruefalse")) << hs_test::readFile(out);
  // A swipe up the long list flings it; the finger takes the focus bar away.
  ASSERT_EQ(hs_test::ctl("touch swipe 240 330 240 30 150"), 0);
  EXPECT_TRUE(waitForColour(shot, 400, 2 * 30 + 15, kFocusBar, false));
  // A tap on the list box's row gives it the focus; SELECT then reaches the row's picture.
  ASSERT_EQ(hs_test::ctl("touch tap 100 590"), 0);
  ASSERT_EQ(hs_test::ctl("key tap select"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "image clicked pic")) << hs_test::readFile(out);
  programs.endAll();
  endManager();
}

}  // namespace
