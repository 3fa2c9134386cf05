// The script class XImage through the script test host on a fresh handset root: argument errors, sizes asked and
// kept, pictures from bytes and widget files, RAW0 frames saved (compared with frames python computed from
// ImageMagick's raw RGB output) and loaded back, a table of foreign, truncated and lying frames that change
// nothing, names that leave the widget's folder, saves that cannot be written whole, and the accessors other
// classes use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "js_ui_ximage.h"
#include "script_host.h"
#include "t_image.h"

namespace {

using widget_test::ScriptHost;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class XImageScript : public ScriptHost {
 protected:
  void begin(const std::string& script) {
    ASSERT_EQ(start("var done = true;"), 0);
    folder_ = sourceFolder();
    ASSERT_NE(folder_, "");
    for (const char* name : {"p3x2.png", "p5x3.png"}) {
      std::filesystem::copy_file(std::string(XIMAGE_DIR) + "/" + name, folder_ + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
      setBytes(std::string(name).substr(0, 4), fileText(std::string(XIMAGE_DIR) + "/" + name));
    }
    ASSERT_EQ(eval(script + "; 'ready'"), "ready") << error();
  }
  // A global string of the bytes, one character each.
  void setBytes(const std::string& name, const std::string& bytes) {
    JSContext* cx = instance_->context->jsContext;
    JSString* str = js_new_string_copy_n(cx, bytes.data(), bytes.size());
    ASSERT_NE(str, nullptr);
    jsval v = STRING_TO_JSVAL(str);
    ASSERT_TRUE(js_set_property(cx, instance_->context->globalObject, name.c_str(), &v));
  }
  JSObject* global(const char* name) {
    jsval v = JSVAL_VOID;
    EXPECT_TRUE(js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v));
    return JSVAL_IS_OBJECT(v) ? JSVAL_TO_OBJECT(v) : nullptr;
  }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string folder_;
};

TEST_F(XImageScript, ArgumentsSizesAndPictures) {
  begin("var x = new XImage(widget); var sized = new XImage(widget, 40, 30); var none = new XImage(null);"
        "var wide = new XImage(widget, 40, -1)");
  const struct {
    const char* script;
    const char* value;
    const char* error;
  } cases[] = {
      {"new XImage()", "<failed>", "4 XImage() invalid parameter"},
      {"new XImage(widget, 1)", "<failed>", "4 XImage() invalid parameter"},
      {"new XImage(widget, 1, '2')", "<failed>", "4 XImage() invalid parameter"},
      {"new XImage('w')", "<failed>", "4 XImage() invalid parameter"},
      {"new XImage({})", "<failed>", "2 XImage() null value"},
      {"new XImage(x)", "<failed>", "2 XImage() null value"},
      {"none.getWidth()", "<failed>", "2 Fail to get private"},
      {"none.save('a')", "<failed>", "2 Fail to get private"},
      {"x.getWidth(1)", "<failed>", "4 Not Exist Argument"},
      {"x.getHeight(1)", "<failed>", "4 Not Exist Argument"},
      {"x.setImage(p3x2)", "<failed>", "4 setImage() must have 2 arguments"},
      {"x.setImage(1, 2)", "<failed>", "4 setImage() must have 2 arguments"},
      {"x.save()", "<failed>", "4 "},
      {"x.load(1)", "<failed>", "4 "},
      // Without picture: the size asked, and nothing to save.
      {"x.getWidth() + ',' + x.getHeight()", "-1,-1", ""},
      {"sized.getWidth() + ',' + sized.getHeight()", "40,30", ""},
      {"x.save('empty.raw')", "true", ""},
      // Bytes that do not decode change nothing.
      {"x.setImage('not a picture', 13)", "false", ""},
      {"x.setImage(p3x2, p3x2.length) + ',' + x.getWidth() + ',' + x.getHeight() + ',' + x.src", "true,3,2,null", ""},
      {"x.setImage('junk', 4) + ',' + x.getWidth()", "false,3", ""},
      // A length past the string is cut to it.
      {"x.setImage(p5x3, 1000000) + ',' + x.getWidth()", "true,5", ""},
      {"sized.setImage(p5x3, p5x3.length) + ',' + sized.getWidth() + ',' + sized.getHeight()", "true,40,30", ""},
      // Width 40, height from the picture's proportions (5 x 3).
      {"wide.setImage(p5x3, p5x3.length) + ',' + wide.getWidth() + ',' + wide.getHeight()", "true,40,24", ""},
      // src loads a file of the widget and reads what was assigned until a picture replaces it.
      {"x.src = 'p3x2.png'; x.src + ',' + x.getWidth()", "p3x2.png,3", ""},
      {"x.src = 'missing.png'", "<failed>", "2 Fail to create image"},
      {"x.src + ',' + x.getWidth()", "p3x2.png,3", ""},
  };
  for (const auto& c : cases) {
    g_widgetError = WidgetError{};
    EXPECT_EQ(eval(c.script), c.value) << c.script;
    if (*c.error) EXPECT_EQ(error(), c.error) << c.script;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/empty.raw"));
}

TEST_F(XImageScript, FramesSavedAndLoaded) {
  begin("var a = new XImage(widget); a.setImage(p3x2, p3x2.length);"
        "var b = new XImage(widget); b.setImage(p5x3, p5x3.length)");
  for (const auto& c : {std::make_pair("a", "p3x2"), std::make_pair("b", "p5x3")}) {
    std::string expected = fileText(std::string(XIMAGE_DIR) + "/" + c.second + ".expected");
    ASSERT_FALSE(expected.empty());
    std::string name = std::string(c.second) + ".raw";
    EXPECT_EQ(eval(std::string(c.first) + ".save('" + name + "')"), "true");
    std::string written = fileText(folder_ + "/" + name);
    EXPECT_EQ(written.size(), expected.size()) << name;
    EXPECT_TRUE(written == expected) << name << " differs from the frame of ImageMagick's pixels";
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + name + "~"));
    // Loaded back, the picture saves into the same bytes again.
    EXPECT_EQ(eval("var l = new XImage(widget); l.src = 'p3x2.png'; l.load('" + name +
                   "') + ',' + l.getWidth() + ',' + l.getHeight() + ',' + l.src"),
              std::string("true,") + (c.second[1] == '3' ? "3,2" : "5,3") + ",null");
    EXPECT_EQ(eval("l.save('again.raw')"), "true");
    EXPECT_TRUE(fileText(folder_ + "/again.raw") == expected) << name;
  }
  EXPECT_EQ(fileText(std::string(XIMAGE_DIR) + "/p3x2.expected").size(), 28u);
  // Saving over a frame replaces it whole.
  EXPECT_EQ(eval("b.save('p3x2.raw')"), "true");
  EXPECT_EQ(fileText(folder_ + "/p3x2.raw").size(), 16u + 5 * 3 * 2);
}

TEST_F(XImageScript, FramesThatAreNotWholeChangeNothing) {
  begin("var x = new XImage(widget); x.setImage(p5x3, p5x3.length)");
  auto header = [](const char* magic, uint32_t width, uint32_t height, uint32_t size) {
    std::string h(magic, 4);
    for (uint32_t v : {width, height, size})
      for (int i = 0; i < 4; i++) h += char(v >> (8 * i));
    return h;
  };
  const struct {
    const char* why;
    std::string bytes;
  } files[] = {
      {"a PNG", fileText(std::string(XIMAGE_DIR) + "/p3x2.png")},
      {"empty", ""},
      {"header cut short", header("RAW0", 3, 2, 28).substr(0, 12)},
      {"pixels cut short", header("RAW0", 3, 2, 28) + std::string(11, 'p')},
      {"size larger than the pixels", header("RAW0", 3, 2, 1000) + std::string(984, 'p')},
      {"size smaller than the pixels", header("RAW0", 3, 2, 20) + std::string(12, 'p')},
      {"a 4-byte frame", header("RAW0", 3, 2, 40) + std::string(24, 'p')},
      {"no width", header("RAW0", 0, 2, 16)},
      {"pixel bytes wrapping 32 bits to 16", header("RAW0", 0x80000000u, 1, 16) + std::string(16, 'p')},
      {"over the cap", header("RAW0", 4096, 4096, 16 + 4096 * 4096 * 2)},
      {"another raw kind", header("RAW1", 3, 2, 28) + std::string(12, 'p')},
      {"the magic further on", "x" + header("RAW0", 3, 2, 28) + std::string(11, 'p')},
  };
  for (const auto& f : files) {
    put("bad.raw", f.bytes);
    EXPECT_EQ(eval("x.load('bad.raw') + ',' + x.getWidth() + ',' + x.getHeight()"), "true,5,3") << f.why;
  }
  EXPECT_EQ(eval("x.load('missing.raw') + ',' + x.getWidth()"), "true,5") << "a missing file";
  // Names outside the widget's folder are refused before any file is touched.
  put("good.raw", fileText(std::string(XIMAGE_DIR) + "/p3x2.expected"));
  for (const char* name : {"../good.raw", "/good.raw", "a/../../good.raw", "..\\\\good.raw"}) {
    EXPECT_EQ(eval(std::string("x.load('") + name + "') + ',' + x.getWidth()"), "false,5") << name;
    EXPECT_EQ(eval(std::string("x.save('") + name + "')"), "false") << name;
  }
  std::string longName(200, 'n');
  EXPECT_EQ(eval("x.save('" + longName + "')"), "false");
  // A frame that cannot be written whole answers false and leaves nothing behind.
  EXPECT_EQ(eval("x.save('no/such/folder.raw')"), "false");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/no"));
  EXPECT_EQ(eval("x.load('good.raw') + ',' + x.getWidth()"), "true,3");
}

TEST_F(XImageScript, AccessorsOfOtherClasses) {
  begin("var x = new XImage(widget, 7, 9); var h = new Http(widget); var none = new XImage(null)");
  JSContext* cx = instance_->context->jsContext;
  JSObject* x = global("x");
  JSObject* http = global("h");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(http, nullptr);
  int width = 0;
  int height = 0;
  EXPECT_EQ(js_ximage_get_image(cx, x), nullptr);
  EXPECT_TRUE(js_ximage_get_requested_size(cx, x, &width, &height));
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 9);
  EXPECT_EQ(js_ximage_get_image(cx, http), nullptr);
  EXPECT_FALSE(js_ximage_get_requested_size(cx, http, &width, &height));
  EXPECT_FALSE(js_ximage_set_image(cx, http, nullptr));
  EXPECT_EQ(js_ximage_get_image(cx, global("none")), nullptr);
  EXPECT_EQ(js_ximage_get_image(cx, nullptr), nullptr);
  ASSERT_EQ(eval("x.src = 'p5x3.png'; x.getWidth()"), "5");
  TImage* image = js_ximage_get_image(cx, x);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 5);
  // Replacing the picture from outside: the script sees the new one.
  TObjectRef<TImage> other(TImage::createImage(11, 4));
  ASSERT_FALSE(other.isNull());
  EXPECT_TRUE(js_ximage_set_image(cx, x, other.get()));
  EXPECT_EQ(eval("x.getWidth() + ',' + x.getHeight()"), "11,4");
  EXPECT_TRUE(js_ximage_set_image(cx, x, nullptr));
  EXPECT_EQ(eval("x.getWidth()"), "7");
}

}  // namespace
