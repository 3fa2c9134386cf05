// handsetctl's shell command: what the handset showed (message boxes, questions to the message-box program)
// and opened (URLs, programs, the calendar) for the programs, the folders deleted and the restarts asked, and the
// answer the message-box program gives.
#include <cstdio>
#include <string>

#include "ctl_commands.h"
#include "handset.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: handsetctl shell shown | opened | deleted | restarts | answer Button1|Button2|Cancel|Timeout|none\n");
  return 2;
}

int printRecord(const char* name) {
  const char* root = HsRoot();
  if (!root) return 1;
  FILE* in = std::fopen((std::string(root) + "/shell/" + name).c_str(), "r");
  if (!in) return 0;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, stdout);
  std::fclose(in);
  return 0;
}

int shell(const ctl::Args& a) {
  if (a.size() == 1 && (a[0] == "shown" || a[0] == "opened" || a[0] == "deleted" || a[0] == "restarts"))
    return printRecord(a[0].c_str());
  if (a.size() == 2 && a[0] == "answer") {
    const std::string& v = a[1];
    if (v != "Button1" && v != "Button2" && v != "Cancel" && v != "Timeout" && v != "none") return usage();
    return HsProfileSet("msgbox.answer", v.c_str()) == 0 ? 0 : 1;
  }
  return usage();
}

}  // namespace

ctl::Registration r1({"shell", "shown | opened | deleted | restarts | answer BUTTON  message boxes shown, URLs and "
                               "programs opened, folders deleted, restarts asked, the message-box program's answer",
                      shell});
