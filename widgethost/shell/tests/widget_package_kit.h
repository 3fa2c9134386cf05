// What the end-to-end widget package tests share: a package made with zip and installed on the test's handset,
// and the end of the application manager their programs brought up.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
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

// Packs a test widget of widgethost/tests/widgets (its main.xml, page.xml, main.js and manifest from `source`, the
// pictures made at build time in `images` as its "images" folder) as `name`, installed as for packWidget.
inline bool packTestWidget(const std::string& root, const std::string& source, const std::string& images,
                           const std::string& name) {
  return hs_test::run("mkdir -p '" + root + "/p' && cp '" + source + "'/* '" + root + "/p/' && cp -r '" + images +
                      "' '" + root + "/p/images'") == 0 &&
         packWidget(root + "/p", name, {}, "main.xml page.xml main.js widget.manifest images");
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

// The same as startWidgetHost, under the name some tests know it by.
inline HANDLE startHostWithOutput(hs_test::Programs& programs, const std::u16string& args, const std::string& out) {
  return startWidgetHost(programs, args, out);
}

// Takes screenshots into `file` until the condition holds on one; false when the time is up, the last one then
// written to `kept`.
inline bool screenUntil(const std::string& file, const std::string& kept,
                        const std::function<bool(const hs_test::RgbImage&)>& ok) {
  hs_test::RgbImage shot;
  bool held = hs_test::waitFor([&] {
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
    return ok(shot);
  }, 20000);
  if (!held) hs_test::writePng(kept, shot);
  return held;
}

// A test of the widget host on a fresh handset: the host's output goes to "host.out" in the root, and the host and
// the manager it brought up end with the test, even when a check failed midway.
class WidgetHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    out = root + "/host.out";
  }
  void TearDown() override {
    programs.endAll();
    endManager();
  }
  HANDLE startHost(const std::u16string& args) { return startWidgetHost(programs, args, out); }
  bool printed(const std::string& line) { return hs_test::waitForLine(out, line, 20000); }
  // Takes screenshots until one matches the expected picture "<dir>/<name>.png" (a pixel in 4000 may differ, each
  // channel within 24); false when the time is up, that screen then kept as "<name>-differing.png" in the root.
  bool screenShows(const std::string& dir, const std::string& name) {
    hs_test::RgbImage expected;
    bool known = hs_test::readPng(dir + "/" + name + ".png", expected);
    const int allowed = expected.width * expected.height / 4000;
    return screenUntil(root + "/shot.png", root + "/" + name + "-differing.png", [&](const hs_test::RgbImage& s) {
      return known && hs_test::countDifferingPixels(s, expected, 24) <= allowed;
    });
  }

  std::string root;
  std::string out;
  hs_test::Programs programs;
};
