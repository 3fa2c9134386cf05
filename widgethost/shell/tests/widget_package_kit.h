// What the end-to-end widget package tests share: a package made with zip and installed on the test's handset,
// and the end of the application manager their programs brought up.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "handset_testkit.h"
#include "windows.h"

// Writes `files` (name, text) into `dir`, zips them and whatever else `also` names there (folders whole) into
// `name`, and installs the package as "\My Storage\<name>"; whether all of it went.
inline bool packWidget(const std::string& dir, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& files, const std::string& also = "") {
  if (hs_test::run("mkdir -p '" + dir + "'") != 0) return false;
  std::string entries;
  for (const auto& [file, text] : files) {
    FILE* f = std::fopen((dir + "/" + file).c_str(), "wb");
    if (!f) return false;
    bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !whole) return false;
    entries += " '" + file + "'";
  }
  if (!also.empty()) entries += " " + also;
  return hs_test::run("cd '" + dir + "' && zip -q -X -D -r '" + name + "'" + entries) == 0 &&
         hs_test::install(dir + "/" + name, "\\My Storage\\" + name);
}

// Starts the widget host with the arguments, its standard output (where a widget's print goes) into the file.
inline HANDLE startWidgetHost(hs_test::Programs& programs, const std::u16string& args, const std::string& out) {
  std::fflush(stdout);
  int saved = dup(1);
  int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 1);
  close(file);
  HANDLE host = programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", args);
  dup2(saved, 1);
  close(saved);
  return host;
}

// Ends the application manager that a test's programs brought up on its handset, and waits until it has gone.
inline void endManager() {
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  if (manager) PostMessageW(manager, WM_CLOSE, 0, 0);
  EXPECT_TRUE(hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") == nullptr; }, 10000));
}

// Starts the host program with the arguments, its standard output (where the widget's print goes) into `out`.
inline HANDLE startHostWithOutput(hs_test::Programs& programs, const std::u16string& args, const std::string& out) {
  std::fflush(stdout);
  int saved = dup(1);
  int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 1);
  close(file);
  HANDLE host = programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", args);
  dup2(saved, 1);
  close(saved);
  return host;
}
