// What the skin tests share: a fresh handset with the shared folder, and the respack-made files put into it.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "object_ref.h"
#include "t_file.h"
#include "varn_kernel.h"
#include "windows.h"

namespace skin_test {

inline std::vector<unsigned char> fixture(const std::string& name) {
  std::ifstream in(std::string(SKIN_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void put(const char* name, const std::vector<unsigned char>& bytes) {
  TObjectRef<TFile> f(new TFile(name, 2));
  ASSERT_EQ(f->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
  ASSERT_EQ(f->write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  f->close();
}

// A fresh handset root with the toolkit's core started and the named fixture files in its shared folder.
inline void startWithFiles(std::initializer_list<const char*> names) {
  hs_test::makeRoot();
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  char shared[] = "";
  ASSERT_EQ(TFile::createDir(shared, 2), 0);
  for (const char* name : names) {
    std::vector<unsigned char> bytes = fixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    put(name, bytes);
  }
}

}  // namespace skin_test
