// The script classes over the handset's stores through the script test host on a fresh handset root, with this
// system's device service port: Phonebook and PhonebookItem over contacts added with handsetctl, Photo over JPEG
// files made by ImageMagick (decoded into XImage objects and compared with the image port's decoding), the history
// classes refused as unsupported, and USIM without a USIM device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "handset.h"
#include "handset_model.h"
#include "handset_testkit.h"
#include "pimstore.h"
#include "script_host.h"
#include "wm_photo.h"
#include "wp_image.h"
#include "wp_runtime.h"

namespace {

namespace fs = std::filesystem;
using widget_test::ScriptHost;

class StoreScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    wm_photo_reset_folders();
  }
  void TearDown() override {
    ScriptHost::TearDown();
    EXPECT_EQ(HsPimLiveObjects(), 0);
  }
  struct Case {
    std::string script;
    std::string expected;  // the value as text, or "<failed>"
    std::string error;     // the error record afterwards, "0 " for none
  };
  void check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      g_widgetError = {};
      EXPECT_EQ(eval(c.script), c.expected) << c.script;
      EXPECT_EQ(error(), c.error) << c.script;
    }
  }
  void addContact(const std::string& fields) { ASSERT_EQ(hs_test::ctl("contacts add " + fields), 0) << fields; }
  // A JPEG of the size made by ImageMagick in the camera's folder, red unless drawn otherwise.
  void jpeg(const std::string& name, const std::string& size = "8x8", const std::string& drawing = "xc:red") {
    std::string dir = root_ + "/fs/My Documents/Camera";
    fs::create_directories(dir);
    std::string command =
        std::string("'") + WIDGET_CONVERT + "' -size " + size + " " + drawing + " '" + dir + "/" + name + "'";
    ASSERT_EQ(hs_test::run(command), 0) << command;
  }
  void useAlbum() {
    widget_test::useModel(root_, "SS", "WCDMA", "M1");
    ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\System\\Pictures\\Camera\\OEM\\PictureLocation' Internal sz "
                           "'\\My Documents\\Camera'"),
              0);
  }
};

TEST_F(StoreScript, PhonebookCountsReadsAndSearches) {
  addContact("last=Kim mobile=01012345678");
  addContact("first=Kim mobile=0105550000 email=k@a.kr");
  addContact("last=Lee first=Young home=0101111 web=http://y.kr/");
  ASSERT_EQ(start("var pb = new Phonebook(widget); var none = new Phonebook(null); var done = true;"), 0);
  check({
      {"pb.getCount()", "3", "0 "},
      {"pb.getCount(1)", "<failed>", "4 Invalid Argument"},
      {"none.getCount()", "<failed>", "2 getCount() null value"},
      {"none.search('Kim', 0)", "<failed>", "2 search() null value"},
      {"pb.getItem('1')", "<failed>", "4 Invalid Parameters"},
      {"pb.search('Kim')", "<failed>", "4 Invalid Parameters"},
      {"new Phonebook()", "<failed>", "4 Phonebook() invalid parameter"},
      {"new Phonebook('w')", "<failed>", "4 Phonebook() invalid parameter"},
      {"new Phonebook({})", "<failed>", "2 Phonebook() null value"},
      {"new Phonebook(pb)", "<failed>", "2 Phonebook() null value"},
      {"pb.getItem(3)", "null", "0 "},
      {"pb.getItem(-1)", "null", "0 "},
      {"var a = pb.getItem(0); a.fullName + '|' + a.mobileNumber", "Kim|01012345678", "0 "},
      {"var b = pb.getItem(1); b.fullName + '|' + b.email + '|' + b.url + '|' + b.homeNumber", "Kim|k@a.kr||", "0 "},
      {"var c = pb.getItem(2); c.fullName + '|' + c.mobileNumber + '|' + c.homeNumber + '|' + c.url",
       "Lee Young||0101111|http://y.kr/", "0 "},
      {"c instanceof PhonebookItem", "true", "0 "},
      // Mobile numbers only: the third contact has 010 in its home number.
      {"pb.search('010', 1).join()", "0,1", "0 "},
      {"pb.search('0105550000', 0).join()", "1", "0 "},
      {"pb.search('Kim', 0).join()", "0,1", "0 "},
      {"pb.search('Ki', 0)", "null", "0 "},
      {"pb.search('oun', 1).join()", "2", "0 "},
      {"pb.search('', 0).join()", "2", "0 "},
      {"pb.search('Kim', 2)", "null", "0 "},
      {"var own = new PhonebookItem(widget); typeof own.fullName + '|' + own.email + '|' + own.url",
       "undefined||", "0 "},
      {"new PhonebookItem(null)", "<failed>", "4 PhonebookItem() invalid parameter"},
  });

  // A contact added later is counted, but the object's list does not hold it: searches leave it out.
  addContact("first=Kim mobile=0109");
  check({
      {"pb.getCount()", "4", "0 "},
      {"pb.getItem(3)", "null", "0 "},
      {"pb.search('Kim', 0).join()", "0,1", "0 "},
      {"pb.search('0109', 0)", "null", "0 "},
      {"new Phonebook(widget).getItem(3).mobileNumber", "0109", "0 "},
  });
}

TEST_F(StoreScript, PhotoAlbumThroughTheScript) {
  useAlbum();
  jpeg("pic1.jpg");
  jpeg("pic2.jpg");
  ASSERT_EQ(start("var ph = new Photo(widget); var none = new Photo(null); var done = true;"), 0);
  const std::string size1 = std::to_string(fs::file_size(root_ + "/fs/My Documents/Camera/pic1.jpg"));
  check({
      {"ph.getCount()", "2", "0 "},
      {"ph.getCount(0)", "<failed>", "4 Invalid Argument"},
      {"none.getSize(0)", "<failed>", "2 getSize() null value"},
      {"none.getUIName(0)", "<failed>", "2 getUIName() null value"},
      {"none.setData('abc', 3, 'x')", "<failed>", "2 setData() null value"},
      {"new Photo()", "<failed>", "4 Photo() invalid parameter"},
      {"new Photo({})", "<failed>", "2 Photo() null value"},
      {"[ph.getUIName(0), ph.getUIName(1)].sort().join()", "pic1,pic2", "0 "},
      {"ph.getUIName(2)", "null", "0 "},
      {"ph.getSize(2)", "-1", "0 "},
      {"ph.getSize(ph.getUIName(0) == 'pic1' ? 0 : 1)", size1, "0 "},
      {"ph.getSize('0')", "<failed>", "4 Invalid Parameters"},
      {"ph.search('pic', 1).sort().join()", "0,1", "0 "},
      {"ph.search('pic2', 0).join() == (ph.getUIName(0) == 'pic2' ? '0' : '1')", "true", "0 "},
      {"ph.search('pic', 0)", "null", "0 "},
      {"ph.search('pic', 5)", "null", "0 "},
      // No object of another class gives up its picture.
      {"ph.getData(0, {})", "<failed>", "2 Fail to get private"},
      {"ph.getData(0, new Http(widget))", "<failed>", "2 Fail to get private"},
      {"ph.getData(0)", "<failed>", "4 Invalid Parameters"},
      {"var data = new Array(1001).join('j'); ph.setData(data, 0, 'new')", "<failed>", "4 Invalid Parameters"},
      {"ph.setData(data, 1001, 'new')", "<failed>", "4 Invalid Parameters"},
      {"ph.setData(data, 1000)", "<failed>", "4 Invalid Parameters"},
      {"var at = ph.setData(data, 1000, 'new'); ph.getUIName(at)", "new", "0 "},
      {"ph.getCount() + ' ' + ph.getSize(at)", "3 1000", "0 "},
      {"ph.setData(data, 10, 'new')", "-1", "0 "},
  });
  EXPECT_EQ(hs_test::readFile(root_ + "/fs/My Documents/Camera/new.jpg"), std::string(1000, 'j'));

  // A photo added by other means is counted, but searches of this object leave it out.
  jpeg("pic3.jpg");
  check({
      {"ph.getCount()", "4", "0 "},
      {"ph.search('pic', 1).length", "2", "0 "},
      {"ph.search('pic3', 0)", "null", "0 "},
      {"new Photo(widget).search('pic', 1).length", "3", "0 "},
  });
}

// getData decodes the photo into an XImage at the size that object was asked for: the frame it then saves is the
// image port's decoding of the same file at that size. A photo that does not decode empties the XImage; a photo
// gone since the list was taken fails the call without an error record.
TEST_F(StoreScript, PhotoDecodedIntoAnXImage) {
  useAlbum();
  jpeg("big.jpg", "200x160",
       "xc:white -fill red -draw 'rectangle 0,0 99,79' -fill blue -draw 'rectangle 100,80 199,159' "
       "-fill lime -draw 'circle 150,40 170,60' -quality 90");
  jpeg("gone.jpg");
  ASSERT_EQ(start("var ph = new Photo(widget); var none = new Photo(null); var done = true;"
                  "var big = ph.search('big', 0)[0]; var gone = ph.search('gone', 0)[0];"
                  "var xi = new XImage(widget, 100, 80); var natural = new XImage(widget);"
                  "var wide = new XImage(widget, 50, -1); var empty = new XImage(null);"),
            0);
  const std::string folder = sourceFolder();
  ASSERT_NE(folder, "");
  check({
      {"ph.getData(big, xi)", "undefined", "0 "},
      {"xi.getWidth() + 'x' + xi.getHeight()", "100x80", "0 "},
      {"xi.save('photo.raw')", "true", "0 "},
      {"ph.getData(big, natural); natural.getWidth() + 'x' + natural.getHeight()", "200x160", "0 "},
      {"ph.getData(big, wide); wide.getWidth() + 'x' + wide.getHeight()", "50x40", "0 "},
      {"ph.getData(big, empty)", "<failed>", "2 Fail to get private"},
      {"none.getData(big, {})", "<failed>", "2 Fail to get private"},
      {"none.getData(big, xi)", "<failed>", "2 getData() null value"},
      {"ph.getData(big, xi, 1)", "<failed>", "4 Invalid Parameters"},
      {"ph.getData('0', xi)", "<failed>", "4 Invalid Parameters"},
      {"ph.getData(big, null)", "<failed>", "2 Fail to get private"},
      {"ph.getData(2, xi)", "null", "0 "},
      {"ph.getData(-1, xi)", "null", "0 "},
      // Nothing above changed the picture held.
      {"xi.getWidth() + 'x' + xi.getHeight()", "100x80", "0 "},
  });
  const std::string jpegBytes = hs_test::readFile(root_ + "/fs/My Documents/Camera/big.jpg");
  int size = 0;
  void* expected = wp_decode_copy_to_raw(jpegBytes.data(), int(jpegBytes.size()), 100, 80, &size);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(size, 16 + 100 * 80 * 2);
  const std::string saved = hs_test::readFile(folder + "/photo.raw");
  const bool same = saved == std::string(static_cast<const char*>(expected), size_t(size));
  wp_free(expected);
  EXPECT_TRUE(same) << "the saved frame has " << saved.size() << " bytes";

  // The photo removed since the list was taken: the call fails with nothing recorded and the picture stays.
  fs::remove(root_ + "/fs/My Documents/Camera/gone.jpg");
  check({
      {"ph.getData(gone, natural)", "<failed>", "0 "},
      {"natural.getWidth()", "200", "0 "},
  });
  // Bytes that are no picture empty the XImage: it answers the size it was asked for and saves nothing.
  check({
      {"var at = ph.setData(new Array(101).join('j'), 100, 'junk'); ph.getData(at, natural)", "undefined", "0 "},
      {"natural.getWidth() + ' ' + natural.save('none.raw')", "-1 true", "0 "},
  });
  EXPECT_FALSE(fs::exists(folder + "/none.raw"));
}

TEST_F(StoreScript, HistoriesAreNotServedHere) {
  ASSERT_EQ(start("var done = true;"), 0);
  check({
      {"var sms = new SmsHistory(widget); typeof sms", "object", "6 Not supported SMS history or invalid parameter"},
      {"sms.getCount()", "<failed>", "2 getCount() null value"},
      {"sms.search('0101', 'NUMBER')", "<failed>", "2 search() null value"},
      {"new CallHistory(widget, 'ALL') instanceof CallHistory", "true",
       "6 Not supported Call history or invalid parameter"},
      {"new CallHistory(widget, 'RECV').getItem(0)", "<failed>", "2 getItem() null value"},
      {"new SmsHistory(widget, 5)", "<failed>", "4 SmsHistory() invalid parameter"},
      {"new SmsHistory()", "<failed>", "4 SmsHistory() invalid parameter"},
      {"new CallHistory({})", "<failed>", "2 CallHistory() null value"},
      {"new CallHistory(null).sort('DATE')", "<failed>", "2 sort() null value"},
      {"var hi = new HistroyItem(widget); [hi.isSent, hi.number, hi.recvKind, hi.date, hi.talkingTime].join('|')",
       "||||", "0 "},
      {"new HistroyItem(null)", "<failed>", "4 Histroyitem() invalid parameter"},
  });
}

TEST_F(StoreScript, UsimWithoutAUsimDevice) {
  ASSERT_EQ(start("var u = new USIM(null); var done = true;"), 0);
  check({
      {"u.getState() + ' ' + u.getErrorCode()", "0 0", "0 "},
      {"u.read(16)", "0", "0 "},
      {"u.getState() + ' ' + u.getErrorCode() + ' ' + u.getData()", "4 -14 null", "0 "},
      {"u.open()", "false", "0 "},
      {"u.getState() + ' ' + u.getErrorCode()", "0 -16", "0 "},
      {"u.write('abc', 3)", "0", "0 "},
      {"u.getState()", "4", "0 "},
      {"u.write(5, 1)", "<failed>", "4 USIM() invalid parameter"},
      {"u.read('16')", "<failed>", "4 USIM() invalid parameter"},
      {"u.getState(1)", "<failed>", "4 Not Exist Argument"},
      {"u.getData(1)", "<failed>", "4 Not Exist Argument"},
      {"u.open(1)", "<failed>", "4 Not Exist Argument"},
      {"u.close()", "false", "1 USIM() closing failed"},
      {"new USIM()", "<failed>", "4 USIM() invalid parameter"},
      {"new USIM(widget) instanceof USIM", "true", "0 "},
  });
}

}  // namespace
