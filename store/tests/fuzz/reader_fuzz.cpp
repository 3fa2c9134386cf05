// libFuzzer target: the store's readers of outside text, the lock file's line
// and the server's replies and URLs, each given the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qvutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QVLockRecord record;
  QVLock_parseLine(reinterpret_cast<const char*>(data), size, &record);

  std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();
  QVUtil::extractDdUrl(s);
  QVUtil::isCodeOk(s);
  QVUtil::getHttpStatusCode(s);
  int length = static_cast<int>(size);
  QVUtil::skipLeadingLineBreaks(s, &length);
  QVUtil::isHttpUrl(s);
  QVUtil::isHttpsUrl(s);
  QVUtil::getUrlHost(s);
  QVUtil::getUrlPort(s);
  char path[64];
  QVUtil::getUrlPath(s, path, sizeof path);
  char large[1024];
  QVUtil::getUrlPath(s, large, sizeof large);
  QVUtil::getRequestPath(s);
  QVUtil::getFileNameFromUrl(s);
  return 0;
}
