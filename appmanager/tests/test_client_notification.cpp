// The test program's notifications: it subscribes (at a launch for a notification, or on "do noti subscribe")
// and logs each delivery: "noti <producer> <channel> time <time> size <n> body <the body as its data file holds it>",
// then "released <result>".
#include <cstdio>
#include <string>

#include "test_client.h"
#include "varn_notification.h"

namespace testclient {

namespace {

void onNotification(TNTF_Noti* noti, int, int, int) {
  std::string body;
  if (TfsFileHandle* f = TNTF_GetDataStream(noti)) {
    TFS_Fseek(f, 0, SEEK_SET);
    char buf[256];
    size_t n;
    while ((n = TFS_Fread(buf, 1, sizeof buf, f)) > 0) body.append(buf, n);
  }
  char time[32] = {};
  TNTF_GetDataInfo(noti, "TIME", time, sizeof time);
  logLine("noti %s %s time %s size %d body %s\n", TNTF_GetProducer(noti), TNTF_GetChannel(noti), time,
          TNTF_GetDataSize(noti), body.c_str());
  logLine("released %d\n", TNTF_ReleaseNoti(noti));
}

}  // namespace

void notificationCommand(const std::string& what, std::istringstream&) {
  if (what != "subscribe" && what != "noti") return;
  int id = TNTF_Subscribe("push.smsc.morvane.co.kr", "PID_425c", onNotification);
  logLine("noti subscribe %d\n", id > 0 ? 1 : id);
}

}  // namespace testclient
