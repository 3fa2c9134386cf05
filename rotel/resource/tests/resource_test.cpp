// The skin resource readers over files made by respack (make_skin_fixtures.py) on a fresh handset: lookups of every
// kind in the three load modes, the format's edge cases, references into other packages, reloading in place,
// skin changes and the registry of readers; damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "class_table.h"
#include "component_ui.h"
#include "handset_testkit.h"
#include "object_ref.h"
#include "port_bootstrap.h"
#include "resource_format.h"
#include "resource_reader.h"
#include "skin_test_kit.h"
#include "style_probe_ui.h"
#include "t_background.h"
#include "t_component.h"
#include "t_file.h"
#include "t_font.h"
#include "t_image.h"
#include "t_label.h"
#include "ui_set.h"
#include "varn_kernel.h"
#include "windows.h"

namespace {

using skin_test::fixture;

// The text in CP949 (what iconv makes of the UTF-8 words).
const char kKorean[] = "\xC7\xD1\xB1\xDB \xBD\xBA\xC5\xB2";   // 한글 스킨
const char kKorean2[] = "\xBB\xF5 \xBD\xBA\xC5\xB2";            // 새 스킨
const char kSkinWord[] = "\xBD\xBA\xC5\xB2";                    // 스킨

int id(int package, int local) { return skin_format::makeId(package, local); }

}  // namespace

using TTestStyleUi = TStyleProbeUi;

namespace {

class SkinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(skin_test::startWithFiles(
        {"skin_a.res", "skin_a2.res", "skin_b.res", "skin_c.res", "skin_c2.res", "three.res"}));
    initClassTable();
    TObjectRef<TUiSet> set(new TUiSet(TString("mrxs")));
    set->addUi(TLabel::staticClass(), TTestStyleUi::staticClass(), false, id(1, 10));
    TPlugUiManager::registerUiSet(set.get());
  }
  void TearDown() override {
    TPlugUiManager::destroy();
    finalizeClassTable();
  }
  static void put(const char* name, const std::vector<unsigned char>& bytes) { skin_test::put(name, bytes); }
};

}  // namespace

// One table of lookups in modes 0, 0x1 and 0x4 (the last over the file's bytes in memory), with package 2 served by
// a second reader.
TEST_F(SkinFiles, LookupsInEveryMode) {
  TObjectRef<TResourceReader> others(new TResourceReader());
  ASSERT_TRUE(others->addFile("skin_b.res", 0, 2));
  std::vector<unsigned char> bytes = fixture("skin_a.res");
  for (int mode : {0, 0x1, 0x4}) {
    SCOPED_TRACE(mode);
    TObjectRef<TResourceReader> owner(new TResourceReader());
    TObjectRef<TResourceFileReader> file(new TResourceFileReader(owner.get()));
    if (mode == 0x4) {
      TObjectRef<TMemFile> memory(new TMemFile(bytes.data(), static_cast<int>(bytes.size())));
      ASSERT_TRUE(file->openFile(memory.get(), mode));
    } else {
      ASSERT_TRUE(file->open(TString("skin_a.res"), mode, 2));
      EXPECT_STREQ(file->getFileName().c_str(), "skin_a.res");
    }
    owner->addFileReader(file.get());
    EXPECT_EQ(file->getPackageNumber(), 1);

    TObjectRef<TImage> png(file->getImage(id(1, 1), false, -1, -1)), raw(file->getImage(id(1, 2), false, -1, -1));
    ASSERT_FALSE(png.isNull() || raw.isNull());
    EXPECT_EQ(png->getSize(), TDimension(3, 2));
    EXPECT_EQ(raw->getSize(), TDimension(2, 1));
    EXPECT_EQ(file->getImage(id(1, 3), false, -1, -1), nullptr);

    TObjectRef<TFont> byPixels(file->getFont(id(1, 4), false)), byClass(file->getFont(id(1, 5), false));
    ASSERT_FALSE(byPixels.isNull() || byClass.isNull());
    EXPECT_EQ(byClass->getFontSize(), FONT_SIZE_LARGE);

    TString s;
    EXPECT_STREQ(file->getString(s, id(1, 6), false).c_str(), kKorean);
    EXPECT_STREQ(file->getString(s, id(1, 7), false).c_str(), "Skin A");
    EXPECT_TRUE(file->getString(s, id(1, 8), false).isEmpty());
    s = "stale";
    EXPECT_TRUE(file->getString(s, id(1, 99), false).isEmpty());

    int n = -1;
    int* ints = file->getIntArray(id(1, 10), &n);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(std::vector<int>(ints, ints + n), (std::vector<int>{1, -2, 300000}));
    delete[] ints;
    TString* texts = file->getStringArray(id(1, 11), &n);
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(texts[0].c_str(), "one");
    EXPECT_TRUE(texts[1].isEmpty());
    EXPECT_STREQ(texts[2].c_str(), "three");
    delete[] texts;
    unsigned char* data = file->getData(id(1, 9), &n);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(data, data + n), (std::vector<unsigned char>{0, 1, 2, 3, 0xFF, 0xFE}));
    delete[] data;

    // The style record through the "mrxs" set's delegate of the label class: every field kind.
    auto* ui = static_cast<TTestStyleUi*>(file->getComponentUi(id(1, 10), true, nullptr));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(file->getComponentUi(id(1, 10), true, nullptr), ui);
    EXPECT_EQ(ui->byte, 200);
    EXPECT_EQ(ui->word, -3);
    EXPECT_EQ(ui->number, 123456);
    EXPECT_TRUE(ui->flag);
    EXPECT_EQ(ui->colour, 0x123456);
    EXPECT_TRUE(ui->empty.isEmpty());
    EXPECT_STREQ(ui->korean.c_str(), kSkinWord);
    EXPECT_STREQ(ui->inlineText.c_str(), "inline");
    EXPECT_STREQ(ui->localRef.c_str(), "Skin A");
    EXPECT_STREQ(ui->otherRef.c_str(), "Skin B");  // package 2, served by the other reader
    ASSERT_FALSE(ui->local.isNull() || ui->other.isNull());
    EXPECT_EQ(ui->local.get(), file->getImage(id(1, 1), true, -1, -1));  // references are cached
    EXPECT_EQ(ui->other->getSize(), TDimension(7, 1));
    EXPECT_TRUE(ui->unknown.isNull());
    EXPECT_FALSE(ui->font.isNull());
    EXPECT_TRUE(ui->noBackground.isNull());  // its 12 bytes are still consumed
    ASSERT_FALSE(ui->background.isNull());
    TMargin m = ui->background->getImageMargin();
    EXPECT_EQ((std::vector<int>{m.left, m.top, m.right, m.bottom}), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(ui->rect, TRectangle(65535, 65535, 1, 1));
    EXPECT_EQ(ui->point, CJepPoint(-5, 6));
    EXPECT_EQ(ui->size, TDimension(7, 8));
    EXPECT_EQ((std::vector<int>{ui->margin.left, ui->margin.top, ui->margin.right, ui->margin.bottom}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ui->tail, 0x7E57);

    // Reloaded from the file system: the bytes of mode 0x4 were never the reader's to free.
    ASSERT_TRUE(file->reopen(TString("skin_a2.res"), 0x300, 2));
    EXPECT_STREQ(file->getString(s, id(1, 7), false).c_str(), "Skin A2");
    EXPECT_EQ(ui->local->getSize(), TDimension(5, 4));
  }
}

// Mode 0x2 looks every text reference up in this file: package 2's text is then not found.
TEST_F(SkinFiles, TextReferencesStayInTheFileWithMode2) {
  TObjectRef<TResourceReader> others(new TResourceReader());
  ASSERT_TRUE(others->addFile("skin_b.res", 0, 2));
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("skin_a.res", 0x2, 2));
  auto* ui = static_cast<TTestStyleUi*>(owner->getComponentUi(id(1, 10), false, nullptr));
  ASSERT_NE(ui, nullptr);
  TObjectRef<TComponentUi> hold(ui);
  EXPECT_STREQ(ui->localRef.c_str(), "Skin A");
  EXPECT_TRUE(ui->otherRef.isEmpty());
  EXPECT_EQ(ui->tail, 0x7E57);
}

// The directory's edge cases: a size of 36 gives three entries; a section type of 9 is ignored.
TEST_F(SkinFiles, DirectoryEdges) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("three.res", 0, 2));
  TResourceFileReader* file = owner->findFile(id(4, 0));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->hasEntry(skin_format::kComponents, id(4, 4)));
  EXPECT_TRUE(file->hasEntry(skin_format::kImages, id(4, 1)));
  EXPECT_TRUE(file->hasEntry(skin_format::kFonts, id(4, 2)));
  EXPECT_FALSE(file->hasEntry(skin_format::kTexts, id(4, 3)));
  // The components section is the first of the three read.
  TObjectRef<TComponent> window(owner->loadComponent(id(4, 4), true));
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window->getBounds().getWidth(), 10);
  // Without the cache every lookup makes a new image and the cache is left alone.
  TObjectRef<TImage> one(file->getImage(id(4, 1), false, -1, -1)), two(file->getImage(id(4, 1), false, -1, -1));
  ASSERT_FALSE(one.isNull() || two.isNull());
  EXPECT_NE(one.get(), two.get());
  TImage* kept = file->getImage(id(4, 1), true, -1, -1);
  EXPECT_NE(kept, one.get());
  EXPECT_EQ(file->getImage(id(4, 1), true, -1, -1), kept);
  // The compact-record variant opens its file on construction (here one the port keeps in memory).
  std::vector<unsigned char> three = fixture("three.res");
  addMemoryFile("mem_three.res", three.data(), static_cast<int>(three.size()));
  TObjectRef<TResourceFileReaderEx> ex(new TResourceFileReaderEx(nullptr, owner.get(), nullptr, TString("mem_three.res"), 0));
  EXPECT_EQ(ex->getPackageNumber(), 4);
  EXPECT_TRUE(ex->hasEntry(skin_format::kImages, id(4, 1)));
  ex = nullptr;
  removeMemoryFile("mem_three.res");
  ASSERT_TRUE(owner->addFile("skin_a.res", 0, 2));
  EXPECT_EQ(owner->getFileCount(), 2);
  EXPECT_TRUE(owner->addFile("skin_a.res", 0, 2));  // listed once
  EXPECT_EQ(owner->getFileCount(), 2);
}

// Damaged files: the open fails or the lookup answers null; nothing is read outside the file.
TEST_F(SkinFiles, DamagedFiles) {
  std::vector<unsigned char> good = fixture("skin_a.res");
  auto word = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  auto half = [](std::vector<unsigned char>& b, size_t at, int v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  uint32_t headerBlock = good[12] | good[13] << 8;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool opens;
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, bool opens, auto change) {
    std::vector<unsigned char> b = good;
    change(b);
    cases.push_back({what, b, opens});
  };
  with("short header", false, [](std::vector<unsigned char>& b) { b.resize(20); });
  with("header block past the end", false, [&](std::vector<unsigned char>& b) { word(b, 12, 100000); });
  with("header block below the header", false, [&](std::vector<unsigned char>& b) { word(b, 12, 10); });
  with("directory before the file", false, [&](std::vector<unsigned char>& b) { half(b, 24, -12); });
  with("directory past the header block", false, [&](std::vector<unsigned char>& b) { half(b, 24, static_cast<int>(headerBlock) - 12); });
  with("index table past the header block", false, [&](std::vector<unsigned char>& b) { word(b, 28 + 8, 0x10000); });
  with("negative directory size", true, [&](std::vector<unsigned char>& b) { half(b, 26, -24); });
  with("file cut after the header block", true, [&](std::vector<unsigned char>& b) { b.resize(headerBlock); });
  for (int mode : {0, 0x1, 0x4}) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
      TObjectRef<TResourceReader> owner(new TResourceReader());
      TObjectRef<TResourceFileReader> file(new TResourceFileReader(owner.get()));
      bool opened;
      if (mode == 0x4) {
        TObjectRef<TMemFile> memory(new TMemFile(c.bytes.data(), static_cast<int>(c.bytes.size())));
        opened = file->openFile(memory.get(), mode);
      } else {
        put("bad.res", c.bytes);
        opened = file->open(TString("bad.res"), mode, 2);
      }
      // Mode 0x1 loads the file size the header names: a file cut short cannot be loaded whole.
      bool expected = c.opens && !(mode == 0x1 && c.bytes.size() < good.size());
      EXPECT_EQ(opened, expected);
      if (!opened) continue;
      TString s;
      int n = 0;
      file->getString(s, id(1, 6), false);
      TObjectRef<TImage> image(file->getImage(id(1, 1), false, -1, -1));
      delete[] file->getIntArray(id(1, 10), &n);
      delete[] file->getStringArray(id(1, 11), &n);
      delete[] file->getData(id(1, 9), &n);
      TObjectRef<TComponentUi> ui(file->getComponentUi(id(1, 10), false, nullptr));
      if (c.bytes.size() < good.size()) {
        EXPECT_TRUE(s.isEmpty());
        EXPECT_TRUE(image.isNull());
        EXPECT_TRUE(ui.isNull());
      }
    }
  }
  // A string whose length runs past its record, and an array whose count does: null, not a read past the record.
  std::vector<unsigned char> b = good;
  TObjectRef<TResourceReader> owner(new TResourceReader());
  TObjectRef<TResourceFileReader> file(new TResourceFileReader(owner.get()));
  TObjectRef<TMemFile> memory(new TMemFile(b.data(), static_cast<int>(b.size())));
  ASSERT_TRUE(file->openFile(memory.get(), 0x4));
  TResourceFileReader::Entry text, ints;
  ASSERT_TRUE(file->findEntry(skin_format::kTexts, id(1, 6), &text));
  ASSERT_TRUE(file->findEntry(skin_format::kIntArrays, id(1, 10), &ints));
  word(b, static_cast<size_t>(text.offset), static_cast<uint32_t>(text.size));
  word(b, static_cast<size_t>(ints.offset), 0x40000000u);
  TString s = "x";
  EXPECT_TRUE(file->getString(s, id(1, 6), false).isEmpty());
  int n = 7;
  EXPECT_EQ(file->getIntArray(id(1, 10), &n), nullptr);
  EXPECT_EQ(n, 0);
}

// Reopening with 0x300 keeps every cached image and text object while their contents become the new file's;
// 0x800 copies fresh delegates into the cached ones; without refresh bits the cached objects stay as they were.
TEST_F(SkinFiles, ReopenRefreshesCachedObjectsInPlace) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("skin_a.res", 0, 2));
  TResourceFileReader* file = owner->findFile(id(1, 0));
  TImage* image = owner->getImage(id(1, 1), true, -1, -1);
  TImage* raw = owner->getImage(id(1, 2), true, -1, -1);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getSize(), TDimension(3, 2));
  TString korean, english;
  owner->getString(korean, id(1, 6), true);
  owner->getString(english, id(1, 7), true);
  auto* ui = static_cast<TTestStyleUi*>(owner->getComponentUi(id(1, 10), true, nullptr));
  ASSERT_NE(ui, nullptr);

  ASSERT_TRUE(owner->replaceFile("skin_a2.res", 0x300 | 0x800, 1, 2));
  EXPECT_EQ(owner->findFile(id(1, 0)), file);
  EXPECT_EQ(owner->getImage(id(1, 1), true, -1, -1), image);
  EXPECT_EQ(image->getSize(), TDimension(5, 4));
  EXPECT_EQ(owner->getImage(id(1, 2), true, -1, -1), raw);
  EXPECT_STREQ(korean.c_str(), kKorean2);
  EXPECT_STREQ(english.c_str(), "Skin A2");
  TString again;
  EXPECT_EQ(owner->getString(again, id(1, 7), true).buffer(), english.buffer());
  EXPECT_EQ(owner->getComponentUi(id(1, 10), true, nullptr), ui);
  EXPECT_STREQ(ui->copied.c_str(), "Skin A2");

  // Back without refresh bits: the cache keeps what it holds.
  ASSERT_TRUE(owner->replaceFile("skin_a.res", 0, 1, 2));
  EXPECT_EQ(image->getSize(), TDimension(5, 4));
  EXPECT_STREQ(english.c_str(), "Skin A2");
  EXPECT_FALSE(owner->replaceFile("missing.res", 0, 1, 2));
}

// Files kept by another holder, listed or replaced with mode 0x8, outlive their resource reader and forget it.
TEST_F(SkinFiles, FilesKeptBeyondTheirReaderForgetIt) {
  TObjectRef<TResourceFileReader> listed, replaced;
  {
    TObjectRef<TResourceReader> owner(new TResourceReader());
    ASSERT_TRUE(owner->addFile("skin_a.res", 0, 2));
    replaced = owner->findFile(id(1, 0));
    ASSERT_TRUE(owner->replaceFile("skin_a2.res", 0x8, 1, 2));
    listed = owner->findFile(id(1, 0));
    ASSERT_NE(listed.get(), replaced.get());
  }
  for (TResourceFileReader* file : {listed.get(), replaced.get()}) {
    EXPECT_EQ(file->getOwner(), nullptr);
    EXPECT_NE(TObjectRef<TImage>(file->getImage(id(1, 1), true, -1, -1)).get(), nullptr);
  }
}

// Skin changes: package -1 reads the package from the new file's byte 8; mode 0x8 to B and back to A lists A's very
// reader again, and a new file that cannot be opened leaves the old one listed; removePackage counts 10 bits.
TEST_F(SkinFiles, ReplaceAndRemove) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("skin_c.res", 0, 2));
  ASSERT_TRUE(owner->addFile("skin_a.res", 0, 2));
  TString s;
  ASSERT_TRUE(owner->replaceFile("skin_c2.res", -1, -1, 2));
  EXPECT_STREQ(owner->getString(s, id(3, 1), false).c_str(), "C two");
  EXPECT_FALSE(owner->replaceFile("skin_b.res", -1, -1, 2));  // no listed file of package 2
  EXPECT_FALSE(owner->replaceFile("missing.res", -1, -1, 2));

  TResourceFileReader* a = owner->findFile(id(1, 0));
  ASSERT_TRUE(owner->replaceFile("skin_a2.res", 0x8, 1, 2));
  TResourceFileReader* a2 = owner->findFile(id(1, 0));
  ASSERT_NE(a2, nullptr);
  EXPECT_NE(a2, a);
  EXPECT_STREQ(owner->getString(s, id(1, 7), false).c_str(), "Skin A2");
  ASSERT_TRUE(owner->replaceFile("skin_a.res", 0x8, 1, 2));
  EXPECT_EQ(owner->findFile(id(1, 0)), a);
  EXPECT_FALSE(owner->replaceFile("missing.res", 0x8, 1, 2));
  EXPECT_EQ(owner->findFile(id(1, 0)), a);

  EXPECT_FALSE(owner->removePackage(2));
  EXPECT_TRUE(owner->removePackage(1025));
  EXPECT_EQ(owner->findFile(id(1, 0)), nullptr);
  EXPECT_TRUE(owner->removeFileByPackage(3));
  EXPECT_EQ(owner->getFileCount(), 0);
}

// Of two readers with files of one package, a third reader's lookup is served by the one made first; a reader
// without the package serves its images and texts through the others but not its components.
TEST_F(SkinFiles, TheRegistryServesOtherReaders) {
  TObjectRef<TResourceReader> first(new TResourceReader()), second(new TResourceReader()), third(new TResourceReader());
  ASSERT_TRUE(second->addFile("skin_a2.res", 0, 2));
  ASSERT_TRUE(first->addFile("skin_a.res", 0, 2));
  TString s;
  EXPECT_STREQ(third->getString(s, id(1, 7), false).c_str(), "Skin A");
  EXPECT_EQ(TResourceReader::findReaderForPackage(id(1, 7)), first.get());
  TObjectRef<TImage> image(third->getImage(id(1, 1), false, -1, -1));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image->getSize(), TDimension(3, 2));
  EXPECT_EQ(third->getComponent(id(1, 1), false), nullptr);
  first = nullptr;
  EXPECT_STREQ(third->getString(s, id(1, 7), false).c_str(), "Skin A2");
  EXPECT_TRUE(third->getString(s, id(5, 1), false).isEmpty());
  TResourceReaderRegistry* registry = TResourceReaderRegistry::get(false);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->size(), 2);
}

// The registry's array: 5 to start, doubling, insertion anywhere up to the end, removal moving later ones down.
TEST(ResourceReaderRegistry, GrowsAndKeepsOrder) {
  TObjectRef<TResourceReaderRegistry> r(new TResourceReaderRegistry());
  std::vector<TResourceReader*> fake(7);
  for (size_t i = 0; i < fake.size(); ++i) fake[i] = reinterpret_cast<TResourceReader*>(0x1000 + 16 * i);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(r->insertAt(r->size(), fake[static_cast<size_t>(i)]));
  EXPECT_EQ(r->capacity(), 10);
  EXPECT_TRUE(r->insertAt(0, fake[6]));
  EXPECT_FALSE(r->insertAt(9, fake[6]));
  EXPECT_EQ(r->at(0), fake[6]);
  EXPECT_EQ(r->indexOf(fake[5]), 6);
  r->removeAt(0);
  EXPECT_EQ(r->at(0), fake[0]);
  EXPECT_EQ(r->at(6), nullptr);
  EXPECT_EQ(r->indexOf(fake[6]), -1);
}
