// The test program's launches by the manager: what each launch action asks it to do once the kernel started.
#include <string>
#include <vector>

#include "test_client.h"

namespace testclient {

void startServices(const std::vector<std::string>& words) {
  // app id, action, arguments
  if (words.size() < 2) return;
  const std::string& action = words[1];
  if (action == "SQLDATAPROXY_ACTION" && words.size() >= 4 && words[2] == "REQ_REG_DATA_PROXY") {
    dataProxyNotice(words[3].c_str());
    return;
  }
  if (action == "NOTIFICATION_ACTION") {
    std::istringstream none;
    notificationCommand("noti", none);
    return;
  }
  // A collaboration's target is started with the request id as its one argument.
  if (words.size() == 3) collaborationNotice(words[2].c_str());
}

}  // namespace testclient
