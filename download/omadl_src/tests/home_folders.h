// The folders a fresh handset root lacks for a test program that is not
// installed in it: its home folder, where relative paths lie, and "/shared/".
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "varn_fs.h"

namespace omadl_test {

inline void makeHomeFolders() {
  for (const char* path : {"probe", "/shared/probe"}) {
    char native[1024] = {};
    ASSERT_EQ(TFS_GetSystemAbsPath(path, native, sizeof native), 1) << path;
    // The native path is a path of the handset's file system.
    std::string folder = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs" + native;
    folder.erase(folder.find_last_of('/'));
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0) << folder;
  }
}

}  // namespace omadl_test
