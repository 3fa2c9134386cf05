// Pictures of script XImage objects end to end: on a fresh handset, the host runs a package made with zip whose
// image tag, showing a file of the package through src, is handed an XImage holding another picture of the
// package. The screen shows the XImage's picture in the tag's place; an XImage without picture changes nothing.
// The script paints a marker green when setImage answered as it should and src then read null, red otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

const char kMarkup[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget name=\"widget\" mainXML=\"page.xml\" onStart=\"go\"/>\n";
const char kPage[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"480\" height=\"800\" bgColor=\"#FFFFFF\">\n"
    "  <image name=\"pic\" x=\"40\" y=\"100\" width=\"120\" height=\"60\" src=\"green.png\"/>\n"
    "  <image name=\"kept\" x=\"40\" y=\"300\" width=\"120\" height=\"60\" src=\"green.png\"/>\n"
    "  <window name=\"marker\" x=\"300\" y=\"100\" width=\"60\" height=\"60\" bgColor=\"#808080\"/>\n"
    "</window>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Picture Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";
const char kScript[] =
    "function go() {\n"
    "  var held = new XImage(widget);\n"
    "  held.src = 'halves.png';\n"
    "  var shown = pic.setImage(held);\n"
    "  var refused = kept.setImage(new XImage(widget));\n"
    "  var right = shown === true && pic.src === null && refused === false && kept.src == 'green.png';\n"
    "  marker.bgColor = right ? 0x00FF00 : 0xFF0000;\n"
    "}\n";

// The points' colours (x, y, 0xRRGGBB) from screenshots until they all show; the points still wrong at the end.
std::string screenDiffers(const std::string& file, const std::vector<std::vector<int>>& points) {
  std::string wrong;
  hs_test::waitFor(
      [&] {
        wrong.clear();
        hs_test::RgbImage shot;
        if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) {
          wrong = "no screenshot";
          return false;
        }
        for (const auto& p : points)
          if (!hs_test::closeColours(hs_test::pixelAt(shot, p[0], p[1]), uint32_t(p[2]), 8))
            wrong += " (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")";
        return wrong.empty();
      },
      30000);
  return wrong;
}

TEST(ImagePackage, TagShowsThePictureOfAnXImage) {
  std::string root = hs_test::makeRoot();
  const std::string dir = root + "/picture-package";
  ASSERT_EQ(hs_test::run("mkdir -p '" + dir + "' && cd '" + dir +
                         "' && convert -size 120x60 'xc:#00FF00' PNG24:green.png && convert -size 120x60 'xc:#FF0000' "
                         "-fill '#0000FF' -draw 'rectangle 60,0 119,59' PNG24:halves.png"),
            0);
  ASSERT_TRUE(packWidget(dir, "W0000C1.widget",
                         {{"main.xml", kMarkup}, {"page.xml", kPage}, {"widget.manifest", kManifest},
                          {"main.js", kScript}},
                         "green.png halves.png"));

  hs_test::Programs programs;
  ASSERT_NE(programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", u"VARN_NORMAL_ /My Storage/W0000C1.widget"),
            nullptr);
  // The XImage's red and blue halves where the tag showed green; the refused tag still green; the marker green.
  EXPECT_EQ(screenDiffers(root + "/shot.png", {{70, 130, 0xFF0000},
                                               {130, 130, 0x0000FF},
                                               {20, 130, 0xFFFFFF},
                                               {100, 330, 0x00FF00},
                                               {330, 130, 0x00FF00}}),
            "");
  programs.endAll();
  endManager();
}

}  // namespace
