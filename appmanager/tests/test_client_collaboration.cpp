// The test program's collaborations: requests with file and memory pouches, and the target's answers.
//
// Requester command: "do collab <target|-> <uri|-> <action> <in: file|mem|memw|none> <out: file|mem|none> <text>"
// ("memw": an in-pouch of memory that the target may write).
// logs "request 1" (or the negative result) and, when done, "done result <r> out <what came back>".
// "do hold <n> <target>" sends n requests with the action "HOLD", each with a memory out-pouch.
// Target: a request is received (from a notice or the launch's argument) and logged as "received <requester>
// <action> <uri> in <count> out <count>" and "in <text>"; "HOLD" keeps it ("holding"), anything else writes
// "reply:<text>" into the first out-pouch and completes it with result 1 ("completed <answer>").
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "handset.h"
#include "test_client.h"
#include "varn_collaboration.h"

namespace testclient {

namespace {

struct Request {
  std::string outKind;
  std::string outPath;  // handset path of an out file
  std::vector<char> outMemory;
  TCLB_Pouch* in = nullptr;
  TCLB_Pouch* out = nullptr;
};

std::vector<TCLB_Record*> g_held;
int g_files = 0;

std::string readStream(TfsFileHandle* file) {
  std::string text;
  char buf[256];
  size_t n;
  while ((n = TFS_Fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  return std::string(text.c_str());  // up to the first NUL, as a memory pouch's text ends
}

std::string readHandsetFile(const std::string& path) {
  std::string text;
  if (FILE* f = HsFopen(path.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

void onDone(int, int result, void* user) {
  std::unique_ptr<Request> r(static_cast<Request*>(user));
  std::string out;
  if (r->outKind == "file") out = readHandsetFile(r->outPath);
  if (r->outKind == "mem") out = r->outMemory.data();
  logLine("done result %d out %s\n", result, out.c_str());
  if (r->in) TCLB_ClosePouch(r->in);
  if (r->out) TCLB_ClosePouch(r->out);
}

TCLB_Pouch* makePouch(const std::string& kind, bool in, const std::string& text, Request& r) {
  std::string path = "/tmp/c" + std::string(in ? "in" : "out") + "_" + std::to_string(getpid()) + "_" +
                     std::to_string(++g_files) + ".txt";
  if (kind == "file") {
    if (in) {
      FILE* f = HsFopen(path.c_str(), "wb");
      if (!f) return nullptr;
      std::fputs(text.c_str(), f);
      std::fclose(f);
    } else {
      r.outPath = path;
    }
    return TCLB_OpenFilePouch(("/abspath" + path).c_str(), in ? TCLB_MODE_READ : TCLB_MODE_WRITE);
  }
  if (kind == "mem" || kind == "memw") {
    if (in) {
      std::vector<char> data(text.begin(), text.end());
      data.push_back(0);
      return TCLB_OpenMemoryPouch(data.data(), static_cast<int>(data.size()),
                                  kind == "memw" ? TCLB_MODE_WRITE : TCLB_MODE_READ);
    }
    r.outMemory.assign(64, 0);
    return TCLB_OpenMemoryPouch(r.outMemory.data(), static_cast<int>(r.outMemory.size()), TCLB_MODE_WRITE);
  }
  return nullptr;
}

const char* orNull(const std::string& word) { return word == "-" ? nullptr : word.c_str(); }

void request(std::istringstream& words) {
  std::string target, uri, action, inKind, outKind, text;
  words >> target >> uri >> action >> inKind >> outKind;
  std::getline(words >> std::ws, text);
  auto* r = new Request;
  r->outKind = outKind;
  r->in = makePouch(inKind, true, text, *r);
  r->out = makePouch(outKind, false, text, *r);
  int rc = TCLB_RequestCollaboration(orNull(target), orNull(uri), r->in, r->out, action.c_str(), onDone, nullptr, r);
  logLine("request %d\n", rc > 0 ? 1 : rc);
  if (rc <= 0) onDone(0, rc, r);
}

void hold(std::istringstream& words) {
  int count = 0;
  std::string target;
  words >> count >> target;
  for (int i = 0; i < count; ++i) {
    // Each with memory to fill, which a target that never completes leaves as it was.
    auto* r = new Request;
    r->outKind = "mem";
    r->out = makePouch("mem", false, "", *r);
    int rc = TCLB_RequestCollaboration(target.c_str(), "hold://", nullptr, r->out, "HOLD", onDone, nullptr, r);
    logLine("request %d\n", rc > 0 ? 1 : rc);
    if (rc <= 0) {
      TCLB_ClosePouch(r->out);
      delete r;
    }
  }
}

}  // namespace

void collaborationNotice(const char* requestId) {
  TCLB_Record* r = TCLB_ReceiveCollaboration(requestId);
  if (!r) {
    logLine("receive %s failed\n", requestId ? requestId : "(none)");
    return;
  }
  logLine("received %s %s %s in %d out %d\n", TCLB_GetRequesterApp(r), TCLB_GetActionType(r), TCLB_GetRequestURI(r),
          TCLB_GetInPouchCount(r), TCLB_GetOutPouchCount(r));
  std::string in;
  if (TCLB_Pouch* p = TCLB_GetInPouch(r, 0)) {
    if (TfsFileHandle* f = TCLB_PouchOpenStream(p)) {
      in = readStream(f);
      TCLB_PouchCloseStream(p, f);
    }
    logLine("in %s\n", in.c_str());
  }
  if (std::strcmp(TCLB_GetActionType(r), "HOLD") == 0) {
    g_held.push_back(r);
    logLine("holding\n");
    return;
  }
  if (TCLB_Pouch* p = TCLB_GetOutPouch(r, 0)) {
    if (TfsFileHandle* f = TCLB_PouchOpenStream(p)) {
      std::string reply = "reply:" + in;
      TFS_Fwrite(reply.c_str(), 1, reply.size() + 1, f);
      TCLB_PouchCloseStream(p, f);
    }
  }
  logLine("completed %d\n", TCLB_CompleteCollaboration(r, 1));
}

void collaborationCommand(const std::string& what, std::istringstream& words) {
  if (what == "collab") request(words);
  if (what == "hold") hold(words);
}

}  // namespace testclient
