// Serial ports as links from "COMn:" to pseudo-terminals.
#include "comm_ports.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "handset.h"

namespace hsdev {

namespace {

// Returns an empty string when HsRoot gives null, and every caller then fails or returns nothing.
// For example, a root of "/tmp/h" gives "/tmp/h/fs".
std::string fsRoot() {
  const char* root = HsRoot();
  return root ? std::string(root) + "/fs" : std::string();
}

// "COM1" or "COM1:" (any case) to "COM1:"; empty when it is no port name.
std::string portName(const std::string& port) {
  std::string p = port;
  // Only one trailing colon is dropped. For example, "com3:" becomes "com3", which passes all
  // three checks and gives "COM3:". "COM10" fails the length check.
  if (!p.empty() && p.back() == ':') p.pop_back();
  if (p.size() != 4 || strncasecmp(p.c_str(), "COM", 3) != 0 || !std::isdigit(static_cast<unsigned char>(p[3])))
    return "";
  return "COM" + p.substr(3) + ":";
}

}  // namespace

bool attachPort(const std::string& port, const std::string& device) {
  std::string name = portName(port), root = fsRoot();
  struct stat st;
  // stat follows links, so the device path must end in a character device.
  if (name.empty() || root.empty() || stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  std::string link = root + "/" + name;
  // Any old link is removed first because symlink fails when the name exists. The result is
  // ignored since there may be nothing to remove.
  unlink(link.c_str());
  return symlink(device.c_str(), link.c_str()) == 0;
}

bool detachPort(const std::string& port) {
  std::string name = portName(port), root = fsRoot();
  return !name.empty() && !root.empty() && unlink((root + "/" + name).c_str()) == 0;
}

std::set<dev_t> portDevices() {
  std::set<dev_t> out;
  std::string root = fsRoot();
  DIR* d = root.empty() ? nullptr : opendir(root.c_str());
  if (!d) return out;
  while (struct dirent* e = readdir(d)) {
    struct stat st;
    // readdir also lists ".", ".." and other files, and portName rejects them. stat follows each
    // link, so st_rdev is the target device.
    if (!portName(e->d_name).empty() && stat((root + "/" + e->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode))
      out.insert(st.st_rdev);
  }
  closedir(d);
  return out;
}

}  // namespace hsdev
