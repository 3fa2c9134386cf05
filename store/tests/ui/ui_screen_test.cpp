// The store's UI parts on a running handset: a peer program on the store's build of the toolkit (ui_peer.cpp) shows
// one part at a time; handsetctl's screenshots are compared with what ImageMagick composites from the resource
// pool's own pictures (texts by their bounding boxes). One test shows every part, one peer run after the other, on
// one handset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"

namespace {

constexpr int kW = 480, kH = 800;
constexpr int kTop = 52;          // the status strip above the windows' content
constexpr int kTolerance = 12;    // the screen keeps 5 or 6 bits a channel
constexpr int kSlowMs = 60000;    // sanitized programs start slowly on a busy machine

struct Box {
  int left = kW, top = kH, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// A picture of the pool placed at (x, y), cut to a width when one is given.
struct Layer {
  std::string picture;
  int x, y;
  int width = 0;
};

// An image label draws its picture 2 pixels in from its left edge, where its look draws a 2-pixel edge, and cuts
// it at its own width: the layer of a label's picture and the columns of its edge.
constexpr int kLabelEdge = 2;
Layer labelPicture(const std::string& picture, int x, int y, int width) {
  return {picture, x + kLabelEdge, y, width - kLabelEdge};
}

// What ImageMagick makes of the layers over a screen of one colour, with an optional filled rectangle first.
hs_test::RgbImage composite(const std::string& colour, const std::vector<Layer>& layers, const std::string& draw = "") {
  std::string out = "/tmp/store_ui_expected_" + std::to_string(getpid()) + ".rgb";
  std::string command = "convert -size 480x800 xc:'" + colour + "'" + draw;
  for (const Layer& l : layers)
    command += " '" + std::string(POOL_PICTURES) + "/" + l.picture + ".png" +
               (l.width > 0 ? "[" + std::to_string(l.width) + "x1000+0+0]" : "") + "' -geometry +" +
               std::to_string(l.x) + "+" + std::to_string(l.y) + " -composite";
  command += " -depth 8 RGB:" + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  hs_test::RgbImage image;
  std::ifstream in(out, std::ios::binary);
  image.rgb.assign(std::istreambuf_iterator<char>(in), {});
  std::remove(out.c_str());
  if (image.rgb.size() == static_cast<size_t>(kW * kH * 3)) image.width = kW, image.height = kH;
  return image;
}

// Where two pictures differ inside a rectangle (bounds included).
Box differences(const hs_test::RgbImage& a, const hs_test::RgbImage& b, int left, int top, int right, int bottom) {
  Box box;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      if (hs_test::closeColours(hs_test::pixelAt(a, x, y), hs_test::pixelAt(b, x, y), kTolerance)) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  return box;
}

// Where a picture differs from one colour inside a rectangle.
Box differencesFrom(const hs_test::RgbImage& a, uint32_t colour, int left, int top, int right, int bottom) {
  hs_test::RgbImage plain = a;
  for (size_t i = 0; i + 2 < plain.rgb.size(); i += 3)
    plain.rgb[i] = colour >> 16 & 0xFF, plain.rgb[i + 1] = colour >> 8 & 0xFF, plain.rgb[i + 2] = colour & 0xFF;
  return differences(a, plain, left, top, right, bottom);
}

// The notice's lines: y in the text container (at 410 in the window) and height.
struct NoticeLine {
  int y, height;
};

class StoreUiScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = hs_test::makeProcessRoot("store_ui_screen_test");
    ASSERT_TRUE(hs_test::install(UI_PEER, "\\tmp\\storeui.exe"));
    ASSERT_TRUE(hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"));
    ASSERT_TRUE(hs_test::install(RESOURCE_POOL, "\\tmp\\resources\\QVResourcePool.res"));
  }
  void TearDown() override { m_programs.endAll(); }

  // Starts the peer with a scene; true once it has shown it.
  bool start(const std::string& scene) {
    std::ofstream(events(), std::ios::trunc).close();
    if (!m_programs.start(u"\\tmp\\storeui.exe", std::u16string(scene.begin(), scene.end()))) return false;
    return sees("shown " + scene);
  }
  static std::string events() { return s_root + "/events"; }
  bool sees(const std::string& start, int ms = kSlowMs) {
    return hs_test::waitFor(
        [&] {
          std::istringstream lines(hs_test::readFile(events()));
          for (std::string line; std::getline(lines, line);)
            if (line.rfind(start, 0) == 0) return true;
          return false;
        },
        ms);
  }
  // The first line that starts so, without the start.
  std::string line(const std::string& start) {
    std::istringstream lines(hs_test::readFile(events()));
    for (std::string l; std::getline(lines, l);)
      if (l.rfind(start, 0) == 0) return l.substr(start.size());
    return "";
  }
  hs_test::RgbImage shot() {
    hs_test::RgbImage image;
    std::string file = s_root + "/shot.png";
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, image)) return {};
    return image;
  }
  // Screenshots until one passes the check; the last one.
  hs_test::RgbImage shotUntil(const std::function<bool(const hs_test::RgbImage&)>& ok, int ms = 30000) {
    hs_test::RgbImage last;
    bool passed = hs_test::waitFor(
        [&] {
          last = shot();
          return last.width == kW && last.height == kH && ok(last);
        },
        ms);
    std::string file = s_root + "/differing" + std::to_string(++m_failures) + ".png";
    if (!passed && last.width) hs_test::writePng(file, last);
    EXPECT_TRUE(passed) << "the last screen is in " << file;
    return last;
  }

  // The screen's colour under the parts, as a colour for ImageMagick: the one the peer gives its screen window
  // (the screen's fewer bits a channel lie within the tolerance). It is never read off the screen: the peer says
  // "shown" before the paint that shows the scene, which may also be the screen window's first.
  static std::string screenColour() { return "#E8ECF2"; }
  // Differing pixels of the rows but the edge columns of an image label whose left edge is at `column`.
  static int differingBesideEdge(const hs_test::RgbImage& a, const hs_test::RgbImage& b, int top, int bottom,
                                 int column) {
    int after = column + kLabelEdge;
    return hs_test::countDifferingPixels(a, b, kTolerance, 0, top, column, bottom - top + 1) +
           hs_test::countDifferingPixels(a, b, kTolerance, after, top, kW - after, bottom - top + 1);
  }

  void popupWithTwoButtons();
  void pageIndicator();
  void loadingStrip();
  void connectNotices();
  void expectNotice(const std::vector<NoticeLine>& lines, std::vector<Box>* inks);

  static std::string s_root;
  hs_test::Programs m_programs;
  int m_failures = 0;
};
std::string StoreUiScreen::s_root;

// Popup 3270: its question with two buttons, the second answering 4.
void StoreUiScreen::popupWithTwoButtons() {
  ASSERT_TRUE(start("popup")) << hs_test::readFile(events());
  ASSERT_TRUE(sees("part 4 ")) << hs_test::readFile(events());
  int b3[4], b4[4];
  ASSERT_EQ(std::sscanf(line("part 3 ").c_str(), "%d %d %d %d", &b3[0], &b3[1], &b3[2], &b3[3]), 4);
  ASSERT_EQ(std::sscanf(line("part 4 ").c_str(), "%d %d %d %d", &b4[0], &b4[1], &b4[2], &b4[3]), 4);
  Box box, face3, face4, question;
  shotUntil([&](const hs_test::RgbImage& s) {
    // The dimmed screen around the box is one colour; the box stands centred in it, the buttons side by side
    // in its lower part, each with its label centred on its face.
    uint32_t dim = hs_test::pixelAt(s, 5, kH - 5);
    box = differencesFrom(s, dim, 0, kTop, kW - 1, kH - 1);
    auto label = [&](const int* b) {
      uint32_t face = hs_test::pixelAt(s, b[0] + 8, b[1] + b[3] / 2);
      return differencesFrom(s, face, b[0] + 8, b[1] + 6, b[0] + b[2] - 9, b[1] + b[3] - 7);
    };
    face3 = label(b3), face4 = label(b4);
    // The question: its dark letters on the box's light body, between the title band and the buttons.
    question = Box();
    for (int y = box.top + 30; y < b3[1]; ++y)
      for (int x = box.left; x <= box.right; ++x) {
        uint32_t p = hs_test::pixelAt(s, x, y);
        if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) >= 3 * 96) continue;
        question.left = std::min(question.left, x), question.right = std::max(question.right, x);
        question.top = std::min(question.top, y), question.bottom = std::max(question.bottom, y);
      }
    return !box.empty() && !face3.empty() && !face4.empty() && !question.empty();
  });
  EXPECT_NEAR(box.left, kW - 1 - box.right, 2);
  EXPECT_LT(box.bottom - box.top, 400);
  for (const int* b : {b3, b4}) {
    EXPECT_GE(b[0], box.left);
    EXPECT_LE(b[0] + b[2] - 1, box.right);
    EXPECT_GE(b[1], box.top + (box.bottom - box.top) / 2) << "the buttons lie under the question";
    EXPECT_LE(b[1] + b[3] - 1, box.bottom);
  }
  EXPECT_EQ(b3[1], b4[1]);
  EXPECT_LT(b3[0] + b3[2], b4[0]);
  EXPECT_NEAR(face3.left - b3[0], b3[0] + b3[2] - 1 - face3.right, 3);
  EXPECT_NEAR(face4.left - b4[0], b4[0] + b4[2] - 1 - face4.right, 3);
  EXPECT_GT(face4.right - face4.left, face3.right - face3.left) << "\"3G 전환\" is the wider label";
  // Six centred lines of the question; all but the first start with a space, which is centred with them.
  EXPECT_NEAR(question.left - box.left, box.right - question.right, 8);
  EXPECT_GT(question.bottom - question.top, 5 * 20);
  EXPECT_LT(question.bottom, b3[1]);

  std::string centre = std::to_string(b4[0] + b4[2] / 2) + " " + std::to_string(b4[1] + b4[3] / 2);
  ASSERT_EQ(hs_test::ctl("touch tap " + centre), 0);
  EXPECT_TRUE(sees("closed 4")) << hs_test::readFile(events());
}

// The page indicator: one line centred in its label.
void StoreUiScreen::pageIndicator() {
  ASSERT_TRUE(start("indicator")) << hs_test::readFile(events());
  int width = std::atoi(line("shown indicator ").c_str());
  ASSERT_GT(width, 100);
  hs_test::RgbImage expected = composite(screenColour(), {}, " -fill '#2E4A7A' -draw 'rectangle 0,332 479,411'");
  ASSERT_EQ(expected.width, kW);
  const int left = 56, top = kTop + 300, right = 56 + 368 - 1, bottom = top + 39;
  Box text;
  shotUntil([&](const hs_test::RgbImage& s) {
    // Outside the label the screen is the composite; inside it the runs stand on one line.
    text = differences(s, expected, 0, kTop, kW - 1, kH - 1);
    return !text.empty() && text.left >= left && text.right <= right && text.top >= top && text.bottom <= bottom;
  });
  // The line starts where the measured runs centre it and ends within their width.
  const int start = left + (368 - width) / 2;
  EXPECT_NEAR(text.left, start, 3);
  EXPECT_LE(text.right, start + width);
  EXPECT_GT(text.right - text.left, width * 3 / 4);
  EXPECT_LT(text.bottom - text.top, 32) << "one line of 24-pixel runs";
}

// The loading strip under the title, running through its frames.
void StoreUiScreen::loadingStrip() {
  ASSERT_TRUE(start("loading")) << hs_test::readFile(events());
  std::string colour = screenColour();
  std::vector<hs_test::RgbImage> frames;
  for (int k = 0; k < 10; ++k)
    frames.push_back(composite(colour, {labelPicture("loading_" + std::to_string(k), 0, kTop + 72, kW)}));
  // Every screen is the composite of one frame; over a few screens the strip shows several of them.
  std::set<int> seen;
  shotUntil([&](const hs_test::RgbImage& s) {
    for (int k = 0; k < 10; ++k)
      if (differingBesideEdge(s, frames[static_cast<size_t>(k)], kTop, kH - 1, 0) == 0) {
        seen.insert(k);
        break;
      }
    return seen.size() >= 2;
  });
  EXPECT_TRUE(sees("tick 20")) << "the strip keeps stepping";
}

// The screen of the notice: one of its five animation frames over its background above the texts, every line's
// text inside its own row.
void StoreUiScreen::expectNotice(const std::vector<NoticeLine>& lines, std::vector<Box>* inks) {
  const int frames[5][3] = {{117, 125, 231}, {74, 77, 330}, {0, 36, 480}, {117, 200, 220}, {117, 144, 223}};
  std::vector<hs_test::RgbImage> expected;
  for (int k = 0; k < 5; ++k)
    expected.push_back(composite("#1E3250", {{"notice_bg", 0, 0}, labelPicture("notice_" + std::to_string(k), frames[k][0],
                                                                               frames[k][1], frames[k][2])}));
  std::set<int> seen;
  shotUntil([&](const hs_test::RgbImage& s) {
    for (int k = 0; k < 5; ++k) {
      const hs_test::RgbImage& e = expected[static_cast<size_t>(k)];
      if (differingBesideEdge(s, e, kTop, 409, frames[k][0]) > 0) continue;
      inks->clear();
      bool placed = true;
      for (size_t i = 0; i < lines.size(); ++i) {
        int top = 410 + lines[i].y, bottom = top + lines[i].height - 1;
        int next = i + 1 < lines.size() ? 410 + lines[i + 1].y : kH;
        Box ink = differences(s, e, 0, top, frames[k][0] - 1, next - 1),
            right = differences(s, e, frames[k][0] + kLabelEdge, top, kW - 1, next - 1);
        if (!right.empty()) {
          ink.left = std::min(ink.left, right.left), ink.right = std::max(ink.right, right.right);
          ink.top = std::min(ink.top, right.top), ink.bottom = std::max(ink.bottom, right.bottom);
        }
        placed = placed && !ink.empty() && ink.top >= top && ink.bottom <= bottom;
        inks->push_back(ink);
      }
      if (!placed) continue;
      seen.insert(k);
    }
    return seen.size() >= 2;
  });
}

// The Wi-Fi and the cellular notice, animating over their lines.
void StoreUiScreen::connectNotices() {
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  ASSERT_TRUE(start("notice")) << hs_test::readFile(events());
  EXPECT_EQ(line("shown notice "), "2") << "shown twice, pushed once";
  std::vector<Box> wifi;
  expectNotice({{50, 30}, {100, 28}, {150, 28}, {180, 28}, {210, 28}, {240, 28}}, &wifi);
  m_programs.endAll();

  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  ASSERT_TRUE(start("notice")) << hs_test::readFile(events());
  std::vector<Box> cellular;
  expectNotice({{0, 30}, {50, 28}, {80, 28}, {110, 28}, {140, 28}, {190, 28}, {220, 28}, {250, 28}}, &cellular);
  ASSERT_EQ(cellular.size(), 8u);
  // The title is the widest-lettered line: taller ink than the text lines.
  EXPECT_GT(cellular[0].bottom - cellular[0].top, cellular[4].bottom - cellular[4].top);
}

// One handset for every part, one peer run after the other.
// Two titles in touch mode, the lower one disabled: each is its title bar (the skin's blue with its dark bottom
// line) with the skin's title button at its right margin of 10 pixels, the disabled one too.
TEST_F(StoreUiScreen, ADisabledTitleShowsItsButton) {
  ASSERT_TRUE(start("titles")) << hs_test::readFile(events());
  const std::string button = std::string(SKIN_PICTURES) + "/title_button.png";
  std::string draw;
  for (int top : {kTop + 100, kTop + 250}) {
    std::string first = std::to_string(top), last = std::to_string(top + 59);
    draw += " -fill '#3A6EA5' -draw 'rectangle 0," + first + " 479," + last + "'" + " -fill '#1F3F66' -draw 'line 0," +
            last + " 479," + last + "' '" + button + "' -geometry +440+" + std::to_string(top + 20) + " -composite";
  }
  hs_test::RgbImage expected = composite(screenColour(), {}, draw);
  ASSERT_EQ(expected.width, kW);
  shotUntil([&](const hs_test::RgbImage& s) { return differences(s, expected, 0, kTop, kW - 1, kH - 1).empty(); });
}

TEST_F(StoreUiScreen, PartsOnTheScreen) {
  popupWithTwoButtons();
  m_programs.endAll();
  pageIndicator();
  m_programs.endAll();
  loadingStrip();
  m_programs.endAll();
  connectNotices();
}

}  // namespace
