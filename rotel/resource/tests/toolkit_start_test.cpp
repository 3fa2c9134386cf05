// The toolkit's start and stop on a fresh handset: the count, the class table and UI manager built and torn down,
// "mrxs" current with the default skin (the file respack compiles from the skin's source), the input-method
// library held while the toolkit is up, and the version text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "class_table.h"
#include "component_reader.h"
#include "handset_testkit.h"
#include "jeppl_system.h"
#include "mrxs_ui_standard_dialog.h"
#include "mrxs_ui_wheel.h"
#include "mrxs_ui_window.h"
#include "object_ref.h"
#include "resource_reader.h"
#include "t_file.h"
#include "toolkit_start.h"
#include "ui_set.h"
#include "varn_kernel.h"
#include "windows.h"

TEST(ToolkitStart, StartsAndStopsCountedWithTheDefaultSkin) {
  hs_test::makeRoot();
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  // The default skin compiled from its source. A test program has no folder of its own on the handset, so the skin
  // is named by its shared path ("/shared/mrxs30.res" is "shared/mrxs30.res" in location 0).
  EXPECT_STREQ(JEPPL_getFrameworkResName(), "resources/mrxs30.res");
  std::ifstream in(DEFAULT_SKIN, std::ios::binary);
  std::vector<unsigned char> skin((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(skin.empty());
  char shared[] = "";
  TFile::createDir(shared, 2);
  {
    TObjectRef<TFile> f(new TFile("mrxs30.res", 2));
    ASSERT_EQ(f->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
    ASSERT_EQ(f->write(skin.data(), static_cast<int>(skin.size())), static_cast<int>(skin.size()));
  }
  JEPPL_setFrameworkResName("shared/mrxs30.res");

  EXPECT_EQ(TJEP_Finalize(), 0);  // no start yet: nothing happens
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(TJEP_Initialize(), 1);
    void* ime = getImeResourceModule();
    EXPECT_NE(ime, nullptr);
    // Loaded from the handset's own folder, and only once.
    WCHAR where[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(static_cast<HMODULE>(ime), where, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(where), u"\\Windows\\rotelImeRes.dll");
    EXPECT_EQ(GetModuleHandleW(u"\\Windows\\rotelImeRes.dll"), ime);
    EXPECT_NE(findClass("TComponentUi"), nullptr);
    // The reader classes that exist are registered by name, and the standard reader set finds them.
    EXPECT_EQ(findClass("StdReaderWindow"), StdReaderWindow::staticClass());
    // The standard dialog's reader is made by type code only, never by name.
    EXPECT_EQ(findClass("StdReaderStandardDialog"), nullptr);
    {
      TObjectRef<TReaderSet> standard(TReaderSet::makeStandardSet());
      EXPECT_NE(dynamic_cast<StdReaderWindow*>(standard->getReader(findClass("TWindow"))), nullptr);
    }
    EXPECT_STREQ(TPlugUiManager::getCurrentUiSetName().c_str(), "mrxs");
    TUiSet* set = TPlugUiManager::getUiSet(TString("mrxs"));
    ASSERT_NE(set, nullptr);
    auto* reader = static_cast<TResourceReader*>(set->getResourceReader());
    ASSERT_NE(reader, nullptr);
    TResourceFileReader* file = reader->findFile(0x400000);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->getFileName().c_str(), "shared/mrxs30.res");
    TString name;
    EXPECT_STREQ(reader->getString(name, 0x400001, false).c_str(), "MRX");
    // The skin's delegates are registered by name and bound, although the bindings are made first.
    EXPECT_EQ(findClass("MrxsUiWindow"), MrxsUiWindow::staticClass());
    EXPECT_NE(dynamic_cast<MrxsUiWindow*>(set->getUi(findClass("TWindow"))), nullptr);
    EXPECT_NE(dynamic_cast<MrxsUiStandardDialog*>(set->getUi(findClass("TStandardDialog"))), nullptr);
    // The wheel is registered by name, so its delegate is bound and reads its record of the default skin.
    auto* wheel = dynamic_cast<MrxsUiWheel*>(set->getUi(findClass("TWheel")));
    ASSERT_NE(wheel, nullptr);
    TMargin margin;
    ASSERT_TRUE(wheel->getPropertyValue(MrxsUiWheel::kMargin, &margin));
    EXPECT_EQ(std::vector<int>({margin.left, margin.top, margin.right, margin.bottom}), std::vector<int>({4, 4, 4, 4}));
    TObjectRef<IObject> selection;
    ASSERT_TRUE(wheel->getPropertyValue(MrxsUiWheel::kSelectionImage, &selection));
    EXPECT_FALSE(selection.isNull());
    // A skin change through the set's name: the package's file is read again; an unknown set or package refuses.
    EXPECT_TRUE(TPlugUiManager::replaceUiSetFile(TString("mrxs"), 1, TString("shared/mrxs30.res"), -1));
    EXPECT_FALSE(TPlugUiManager::replaceUiSetFile(TString("other"), 1, TString("shared/mrxs30.res"), -1));
    EXPECT_FALSE(TPlugUiManager::replaceUiSetFile(TString("mrxs"), 9, TString("shared/mrxs30.res"), -1));

    EXPECT_EQ(TJEP_Initialize(), 2);
    EXPECT_EQ(TJEP_Finalize(), 1);
    EXPECT_EQ(getImeResourceModule(), ime);  // still up
    EXPECT_NE(findClass("TComponentUi"), nullptr);
    EXPECT_EQ(TJEP_Finalize(), 0);
    EXPECT_EQ(getImeResourceModule(), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"\\Windows\\rotelImeRes.dll"), nullptr);  // freed at the last stop
    EXPECT_EQ(findClass("TComponentUi"), nullptr);
    EXPECT_EQ(findClass("StdReaderWindow"), nullptr);
    EXPECT_EQ(TPlugUiManager::getUiSet(TString("mrxs")), nullptr);
    EXPECT_EQ(TResourceReaderRegistry::get(false), nullptr);  // the skin's reader went with the set
  }
}

TEST(ToolkitStart, VersionTextFitsTheBuffer) {
  char small[8];
  std::memset(small, 'x', sizeof small);
  TJEP_getJepVersion(small, sizeof small);
  EXPECT_EQ(std::strlen(small), 7u);
  EXPECT_EQ(std::string(small, 5), "2.0 (");
  char whole[64];
  TJEP_getJepVersion(whole, sizeof whole);
  // "2.0 (Mmm dd yyyy hh:mm:ss)": the build's date and time in the compiler's form.
  EXPECT_EQ(std::strlen(whole), 26u);
  EXPECT_EQ(whole[std::strlen(whole) - 1], ')');
  TJEP_getJepVersion(small, 1);
  EXPECT_EQ(small[0], 0);
}

TEST(ReaderSet, StoresOneReaderPerComponentClass) {
  initClassTable();
  TObjectRef<TReaderSet> set(new TReaderSet(TString("std")));
  const TClass* ui = TComponentUi::staticClass();
  static const TClass component = {"TSomeComponent", nullptr};
  EXPECT_FALSE(set->addReader(&component, nullptr));
  EXPECT_FALSE(set->addReader(&component, &component));  // a record without a factory makes no reader
  EXPECT_TRUE(set->addReader(&component, ui));
  TObject* first = set->getReader(&component);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(set->addReader(&component, ui));
  EXPECT_NE(set->getReader(&component), first);
  EXPECT_EQ(set->getReader(ui), nullptr);
  TObjectRef<TReaderSet> standard(TReaderSet::makeStandardSet());
  EXPECT_STREQ(standard->getName().c_str(), "std");
  finalizeClassTable();
}
