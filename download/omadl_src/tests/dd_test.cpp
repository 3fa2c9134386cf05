// The descriptor parser and its check over a table of descriptors, with the
// parse library loaded by name from a fresh handset root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core_fixture.h"
#include "dd_fixture.h"
#include "dl_ddparse.h"

namespace {

using namespace omadl_test;

// parse is DDParsing's result and valid is DD_Validate_Check's. d always points at the fixture's
// single record, so the next parse overwrites what it shows.
struct Parsed {
  int parse, valid;
  OMAdl_Descriptor* d;
};

// Every parse in a test writes into the same record_, which is how the tests see whether one
// descriptor leaves traces in the next. Its products are freed before the base TearDown resets the
// sessions.
class OmadlDescriptor : public OmadlCore {
 protected:
  void TearDown() override {
    DD_FreeProducts(&record_);
    OmadlCore::TearDown();
  }
  Parsed parse(const std::string& text) {
    // The length passed is the text's size without its NUL.
    int rc = DDParsing(1, text.c_str(), static_cast<int>(text.size()), &record_);
    return Parsed{rc, DD_Validate_Check(&record_), &record_};
  }
  static OMAdl_Product* product(const OMAdl_Descriptor* d) {
    return static_cast<OMAdl_Product*>(DLlist_DataAt(d->products, 0));
  }
  static OMAdl_MediaObject* media(const OMAdl_Descriptor* d) {
    OMAdl_Product* p = product(d);
    // A null product gives a null media object instead of reading through a null pointer.
    return p ? static_cast<OMAdl_MediaObject*>(DLlist_DataAt(p->mediaObjects, 0)) : nullptr;
  }
  OMAdl_Descriptor record_{};
};

// Each placeholder is listed as often as the descriptor holds it: descriptor() replaces only the
// first match per edit, and ICON1 and ICON2 appear both in the product and in the media object, so
// each is listed twice.
const Edits kAddresses = {{"SIZE", "4096"},
                          {"SERVER", "http://127.0.0.1:8080/files/pkg/game.cab"},
                          {"INFO", "http://127.0.0.1:8080/install.dd"},
                          {"NOTIFY", "http://127.0.0.1:8081/notify"},
                          {"ICON1", "http://i/big.png"},
                          {"ICON2", "http://i/small.png"},
                          {"ICON1", "http://i/big.png"},
                          {"ICON2", "http://i/small.png"}};

Edits with(Edits more) {
  Edits all = kAddresses;
  all.insert(all.begin(), more.begin(), more.end());
  return all;
}

TEST_F(OmadlDescriptor, AFullDescriptorFillsTheRecordsInTheirFields) {
  Parsed r = parse(descriptor(kAddresses));
  EXPECT_EQ(r.parse, 0);
  EXPECT_EQ(r.valid, 1);
  EXPECT_STREQ(r.d->DDVersion, "2.0");
  EXPECT_STREQ(r.d->vendorName, "MRX");
  EXPECT_STREQ(r.d->vendorHome, "http://mrx.example/");
  EXPECT_STREQ(r.d->vendorSupport, "help");
  EXPECT_STREQ(r.d->nextURL, "http://mrx.example/next");
  OMAdl_Product* p = product(r.d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->compound, 1);
  EXPECT_STREQ(p->info.name, "Puzzle");
  EXPECT_STREQ(p->info.installNotifyURI, "http://127.0.0.1:8081/notify");
  EXPECT_EQ(p->info.iconCount, 2);
  OMAdl_MediaObject* m = media(r.d);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->info.name, "Puzzle game");
  EXPECT_STREQ(m->size, "4096");
  EXPECT_STREQ(m->objectID, "P0001");
  EXPECT_STREQ(m->objectVersion, "1.2");
  EXPECT_STREQ(m->fileName, "game.cab");  // the server's last part, no path
  EXPECT_STREQ(m->info.infoURL, "http://127.0.0.1:8080/install.dd");
  EXPECT_EQ(m->info.iconCount, 2);
  EXPECT_STREQ(m->info.iconURI1, "http://i/big.png");
  EXPECT_STREQ(m->info.iconURI2, "http://i/small.png");
  EXPECT_STREQ(m->addInfoID, "0000123");
  EXPECT_STREQ(m->addInfoPlayerProgname, "player");
  EXPECT_EQ(m->suppressUserConfirmation, 1);
  EXPECT_EQ(m->progressiveDownloadFlag, 1);
}

// The case table maps words to numbers. Compound "true" gives 1 and "FALSE" gives 2, while "yes"
// fails the parse and leaves 0. Confirmation "Always", "UserConfirmStepOnly" and "Never" give 1, 2
// and 3. The progressive flag is matched case-sensitively, so "true" gives 0. A name of 127
// characters fits its field with the NUL, while one of 128 stops the parse and leaves the name
// empty.
TEST_F(OmadlDescriptor, TheTableOfBrokenAndOddDescriptors) {
  const std::string n127(127, 'n'), n128(128, 'n');
  struct Case {
    const char* name;
    Edits edits;
    int parse, valid;
    void (*check)(const OMAdl_Descriptor*);
  } cases[] = {
      {"attribute on product", {{"<product>", "<product id=\"1\">"}}, -1, -1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(DLlist_Count(d->products), 0); }},
      {"bad compound", {{"<compound>true", "<compound>yes"}}, -1, -1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(product(d)->compound, 0); }},
      {"compound FALSE", {{"<compound>true", "<compound>FALSE"}}, 0, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(product(d)->compound, 2); }},
      // The parse stops at the third icon: what follows is missing.
      {"three icons", {{"<addInfo key=\"ID\"", "<iconURI>http://i/3.png</iconURI><addInfo key=\"ID\""}}, -1, -1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(media(d)->info.iconCount, 3); }},
      {"three icons after nextURL",
       {{"<nextURL>http://mrx.example/next</nextURL>", ""},
        {"<vendor>", "<nextURL>http://n/</nextURL><vendor>"},
        {"<addInfo key=\"ID\"", "<iconURI>http://i/3.png</iconURI><addInfo key=\"ID\""}}, -1, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(media(d)->info.iconCount, 3); }},
      {"name of 127", {{"Puzzle game", n127}}, 0, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(std::strlen(media(d)->info.name), 127u); }},
      {"name of 128", {{"Puzzle game", n128}}, -1, -1,
       [](const OMAdl_Descriptor* d) { EXPECT_STREQ(media(d)->info.name, ""); }},
      {"no nextURL", {{"<nextURL>http://mrx.example/next</nextURL>", ""}}, 0, -1, nullptr},
      {"no size", {{"<size>SIZE</size>", ""}}, 0, -1, nullptr},
      {"no DDVersion", {{" DDVersion=\"2.0\"", ""}}, 0, -1, nullptr},
      {"no media object", {{"<mediaObject>", "<x>"}, {"</mediaObject>", "</x>"}}, -1, -1, nullptr},
      {"server in a folder", {{"SERVER", "http://h/a/b/c/pkg_9.cab?x"}}, 0, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_STREQ(media(d)->fileName, "pkg_9.cab?x"); }},
      {"confirm step only", {{">Always<", ">UserConfirmStepOnly<"}}, 0, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(media(d)->suppressUserConfirmation, 2); }},
      {"confirm never", {{">Always<", ">Never<"}}, 0, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(media(d)->suppressUserConfirmation, 3); }},
      {"progressive lower case", {{">TRUE<", ">true<"}}, 0, 1,
       [](const OMAdl_Descriptor* d) { EXPECT_EQ(media(d)->progressiveDownloadFlag, 0); }},
      {"unknown addInfo key", {{"key=\"ID\"", "key=\"colour\""}}, -1, -1,
       [](const OMAdl_Descriptor* d) { EXPECT_STREQ(media(d)->addInfoID, ""); }},
      {"size outside the media object", {{"<compound>", "<size>1</size><compound>"}}, -1, -1, nullptr},
      {"element name of 32", {{"<vendor>", "<vendor><abcdefghijabcdefghijabcdefghij12/>"}}, -1, -1, nullptr},
      {"objectID climbing", {{">P0001<", ">../../x<"}}, 0, -1, nullptr},
      {"objectID with a slash", {{">P0001<", ">a/b<"}}, 0, -1, nullptr},
      {"objectID with a blank", {{">P0001<", ">a b<"}}, 0, -1, nullptr},
      {"objectID empty", {{"<objectID>P0001</objectID>", ""}}, 0, -1, nullptr},
      {"objectID of letters, digits, _ and -", {{">P0001<", ">Ab_9-z<"}}, 0, 1, nullptr},
  };
  // The cases run one after another into the same record_, each checked for both results before
  // its own field check runs.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Parsed r = parse(descriptor(with(k.edits)));
    EXPECT_EQ(r.parse, k.parse);
    EXPECT_EQ(r.valid, k.valid);
    if (k.check) k.check(r.d);
  }
}

// The test descriptor with its media object repeated `objects` times in its
// product, and that product repeated `products` times.
std::string repeated(int products, int objects) {
  // repeat copies the span from the first match of open to the end of the first match of close,
  // then puts `times` copies back in its place. Media objects are repeated first so every product
  // copy carries them all: repeated(2, 3) gives two products of three media objects, six in all.
  std::string text = descriptor(kAddresses);
  auto repeat = [&text](const std::string& open, const std::string& close, int times) {
    size_t from = text.find(open), to = text.find(close) + close.size();
    std::string one = text.substr(from, to - from), many;
    for (int i = 0; i < times; ++i) many += one;
    text.replace(from, to - from, many);
  };
  repeat("    <mediaObject>", "</mediaObject>\n", objects);
  repeat("  <product>", "</product>\n", products);
  return text;
}

// How many media objects the record holds over all its products.
int mediaObjects(const OMAdl_Descriptor* d) {
  int n = 0;
  for (DLNode* p = DLlist_Head(d->products); p; p = p->next)
    n += DLlist_Count(static_cast<OMAdl_Product*>(p->data)->mediaObjects);
  return n;
}

// A descriptor is bounded before its records are made: its body, its
// products and its media objects; past a bound the parse stops with its own
// answer and the records made stay within the bounds.
TEST_F(OmadlDescriptor, DescriptorsBeyondTheBoundsAreRefused) {
  struct Case {
    int products, objects, parse;
  } cases[] = {
      {kDDMaxProducts, 1, 0},
      {kDDMaxProducts + 1, 1, kDDTooLarge},
      {1, kDDMaxMediaObjects, 0},
      {1, kDDMaxMediaObjects + 1, kDDTooLarge},
      {2, kDDMaxMediaObjects / 2, 0},
      {2, kDDMaxMediaObjects / 2 + 1, kDDTooLarge},  // the bound is over all products
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.products) + " products of " + std::to_string(k.objects));
    Parsed r = parse(repeated(k.products, k.objects));
    EXPECT_EQ(r.parse, k.parse);
    EXPECT_EQ(r.valid, k.parse == 0 ? 1 : -1);  // what follows the bound (nextURL) is not read
    EXPECT_LE(DLlist_Count(r.d->products), kDDMaxProducts);
    EXPECT_LE(mediaObjects(r.d), kDDMaxMediaObjects);
    EXPECT_EQ(mediaObjects(r.d), std::min(std::min(k.products, kDDMaxProducts) * k.objects, kDDMaxMediaObjects));
  }
  // The body: up to the limit it is read; one byte more and nothing is made.
  std::string text = descriptor(kAddresses);
  // Spaces are inserted before vendor until the text is exactly kDDBodyLimit bytes; the single
  // space inserted afterwards is the one byte past the limit.
  text.insert(text.find("  <vendor>"), std::string(kDDBodyLimit - text.size(), ' '));
  ASSERT_EQ(text.size(), static_cast<size_t>(kDDBodyLimit));
  EXPECT_EQ(parse(text).parse, 0);
  text.insert(text.find("  <vendor>"), " ");
  Parsed r = parse(text);
  EXPECT_EQ(r.parse, kDDTooLarge);
  // The refused body leaves no products and an empty DDVersion, even though the parse just before
  // had filled both.
  EXPECT_EQ(r.d->products, nullptr);
  EXPECT_STREQ(r.d->DDVersion, "") << "nothing of the earlier descriptor stays";
}

TEST_F(OmadlDescriptor, NothingOfOneDescriptorReachesTheNext) {
  // The first ends inside vendor; in the second a name outside any element
  // that takes one stops the parse instead of renaming the vendor.
  parse("<media DDVersion=\"2.0\"><vendor><name>first</name>");
  EXPECT_STREQ(record_.vendorName, "first");
  Parsed r = parse("<media DDVersion=\"2.1\"><name>second</name></media>");
  EXPECT_EQ(r.parse, -1);
  EXPECT_STREQ(record_.vendorName, "");
  EXPECT_STREQ(record_.DDVersion, "2.1");
  // The same descriptor twice: one product, not two.
  parse(descriptor(kAddresses));
  parse(descriptor(kAddresses));
  EXPECT_EQ(DLlist_Count(record_.products), 1);
  // A null text, a length of 0 and a null record are each refused with -1, as is checking a null
  // record.
  EXPECT_EQ(DDParsing(1, nullptr, 5, &record_), -1);
  EXPECT_EQ(DDParsing(1, "<media/>", 0, &record_), -1);
  EXPECT_EQ(DDParsing(1, "<media/>", 8, nullptr), -1);
  EXPECT_EQ(DD_Validate_Check(nullptr), -1);
}

}  // namespace
